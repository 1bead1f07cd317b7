#!/bin/bash
# Alt+Enter switches the display once however long it is held: a press as
# short as xdotool's gives a window, and held for a second it gives full
# screen back and stays there, its size never changing again during the hold.
# The right Alt switches as the left one does.
# Usage: window_alt_enter.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

in_window() { read -r width height x y < <(window_geometry) && [ "$width" -lt "$screen_width" ]; }
in_full_screen() { read -r width height x y < <(window_geometry) && [ "$width" -eq "$screen_width" ]; }
# xdotool presses the left Alt with the right one; the left is let go a pass before Enter.
right_alt_enter() {
    xdotool keydown Alt_R
    xdotool keyup Alt_L
    sleep 0.1
    xdotool key Return
    xdotool keyup Alt_R
}

start_editor
in_full_screen || fail "the editor did not start in full screen"

xdotool key alt+Return
wait_for in_window || fail "a short Alt+Enter gave no window"
sleep 0.5
in_window || fail "a short Alt+Enter switched more than once"

xdotool keydown alt Return
wait_for in_full_screen || fail "Alt+Enter held gave no full screen"
sizes=()
for _ in $(seq 10); do
    read -r width height x y < <(window_geometry)
    sizes+=("${width}x$height")
    sleep 0.1
done
xdotool keyup Return alt
sleep 0.5
in_full_screen || fail "Alt+Enter held for a second left a window"
for size in "${sizes[@]}"; do
    [ "$size" = "${screen_width}x$screen_height" ] || fail "the display switched again while held: ${sizes[*]}"
done
screenshot window_alt_enter_held

right_alt_enter
wait_for in_window || fail "right Alt+Enter gave no window"
right_alt_enter
wait_for in_full_screen || fail "right Alt+Enter gave no full screen back"

xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_exit_zero "after Escape"
echo "passed: a short Alt+Enter and one held for a second each switched once, and so did right Alt+Enter"
