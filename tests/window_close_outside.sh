#!/bin/bash
# A window destroyed by another client (xdotool windowclose) ends the editor
# as its close button does: status 0, no X error.
# Usage: window_close_outside.sh <as-editor> <project source folder>
editor=$1
source_dir=$2
title="Brisometh AS Editor"
shot_dir=${editor%/*}

source "$(dirname "$0")/support/window_session.sh"

for mode in "full screen" window; do
    start_editor
    if [ "$mode" = window ]; then
        xdotool key alt+Return
        wait_for 'read -r width height x y < <(window_geometry); [ "$width" -lt "$screen_width" ]' ||
            fail "no window after Alt+Enter"
        sleep 0.3
    fi
    xdotool windowclose "$window"
    expect_exit_zero "after the window was destroyed in $mode"
    if grep -qi "x error\|xio\|BadWindow\|BadDrawable" "$work/stderr"; then fail "an X error in $mode"; fi
done
echo "passed: a window destroyed from outside ended the editor with status 0, in full screen and in a window"
