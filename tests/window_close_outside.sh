#!/bin/bash
# A window destroyed by another client (xdotool windowclose) ends the editor
# as its close button does: status 0, no X error; in full screen and in a
# window, without a window manager and under openbox.
# Usage: window_close_outside.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

close_from_outside() {
    for mode in "full screen" window; do
        start_editor
        if [ "$mode" = window ]; then
            xdotool key alt+Return
            wait_for 'read -r width height x y < <(window_geometry); [ "$width" -lt "$screen_width" ]' ||
                fail "no window after Alt+Enter, $1"
            sleep 0.3
        fi
        xdotool windowclose "$window"
        expect_exit_zero "after the window was destroyed in $mode, $1"
        if grep -qi "x error\|xio\|BadWindow\|BadDrawable" "$work/stderr"; then fail "an X error in $mode, $1"; fi
    done
}

close_from_outside "no window manager"
managers="no window manager"
if command -v openbox > /dev/null; then
    start_openbox
    close_from_outside "under openbox"
    kill "$openbox_pid"
    managers="$managers and openbox"
fi
echo "passed: a window destroyed from outside ended the editor with status 0 ($managers)"
