#!/bin/bash
# The editor in a real window on a virtual X display: it starts in full screen,
# Alt+Enter gives a window titled "Brisometh AS Editor" at a whole-number scale,
# Escape ends it with status 0, and so does closing the window. Screenshots of
# full screen and window go beside the editor.
# Usage: window_smoke.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

# The bounding box (W H X Y) of the pure blue pixels on the display: the
# main menu's title "MENU", where imagemagick is there to find it.
title_box() {
    command -v convert > /dev/null || return 0
    convert "$shot_dir/$1.png" -fill black +opaque "rgb(0,0,255)" -format "%@" info: 2> /dev/null | tr 'x+' '  '
}

# The title's place in screen pixels, given the box on the display and the
# window's geometry; the screen is scaled by a whole number and centred.
title_place() {
    local box_w=$1 box_h=$2 box_x=$3 box_y=$4 win_w=$5 win_h=$6 win_x=$7 win_y=$8
    [ "$box_w" -gt 0 ] || return 1
    local scale=$((win_w / 320 < win_h / 240 ? win_w / 320 : win_h / 240))
    local left=$((win_x + (win_w - 320 * scale) / 2)) top=$((win_y + (win_h - 240 * scale) / 2))
    [ $(((box_x - left) % scale)) -eq 0 ] && [ $(((box_y - top) % scale)) -eq 0 ] &&
        [ $((box_w % scale)) -eq 0 ] && [ $((box_h % scale)) -eq 0 ] || return 1
    echo "$(((box_x - left) / scale)) $(((box_y - top) / scale)) $((box_w / scale)) $((box_h / scale))"
}

start_editor
read -r width height x y < <(window_geometry)
[ "$width" -eq "$screen_width" ] && [ "$height" -eq "$screen_height" ] ||
    fail "full screen is ${width}x$height, the display ${screen_width}x$screen_height"
screenshot window_smoke_fullscreen
read -r -a full_box < <(title_box window_smoke_fullscreen)

xdotool keydown alt Return
sleep 0.1
xdotool keyup Return alt
wait_for 'read -r width height x y < <(window_geometry); [ "$width" -lt "$screen_width" ]' ||
    fail "no window after Alt+Enter: ${width}x$height"
[ "$width" -ge 640 ] && [ $((width % 320)) -eq 0 ] && [ $((width / 320 * 240)) -eq "$height" ] ||
    fail "the window is ${width}x$height, not 320x240 at a whole-number scale of 2 or more"
[ $((x + width / 2)) -eq $((screen_width / 2)) ] && [ $((y + height / 2)) -eq $((screen_height / 2)) ] ||
    fail "the window at $x,$y is not centred"
name=$(xdotool getwindowname "$window")
[ "$name" = "$title" ] || fail "the window's title is \"$name\""
sleep 0.5
screenshot window_smoke_window
read -r -a window_box < <(title_box window_smoke_window)

if [ ${#full_box[@]} -eq 4 ]; then
    [ ${#window_box[@]} -eq 4 ] || fail "no menu title in the window"
    full_place=$(title_place "${full_box[@]}" "$screen_width" "$screen_height" 0 0) ||
        fail "no menu title in full screen, or not scaled by a whole number: ${full_box[*]}"
    window_place=$(title_place "${window_box[@]}" "$width" "$height" "$x" "$y") ||
        fail "no menu title in the window, or not scaled by a whole number: ${window_box[*]}"
    [ "$full_place" = "$window_place" ] ||
        fail "the menu title moved: $full_place in full screen, $window_place in the window"
fi

xdotool mousemove $((x + width / 2)) $((y + height / 2))
xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_exit_zero "after Escape"

# SDL takes a termination signal as the window being closed.
start_editor
kill -TERM "$editor_pid"
expect_exit_zero "after the window was closed"

echo "passed: full screen ${screen_width}x$screen_height, window ${width}x$height at $x,$y," \
    "menu title at ${window_place:-(not checked)} in screen pixels"
