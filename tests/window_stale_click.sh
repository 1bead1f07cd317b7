#!/bin/bash
# A click counts only while a screen reads the buttons: a plain click on その他
# opens the options screen, but one made during the first second's flip
# measurement, or while a SAVE name is typed, opens nothing afterwards.
# Usage: window_stale_click.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

[ -f "$source_dir/sample/DEFAULT.csv" ] || { echo "skipped: no sample suit"; exit $SKIPPED; }
command -v convert > /dev/null || { echo "skipped: imagemagick is not installed"; exit $SKIPPED; }

options_y=75 # その他
save_y=105   # ＳＡＶＥ
# The main menu's red END, or the options screen's red EXIT.
shows_menu() { shows_colour "$1" 10 110 40 120 "rgb(255,0,0)" && ! shows_colour "$1" 10 80 40 90 "rgb(255,0,0)"; }
shows_options() { shows_colour "$1" 10 80 40 90 "rgb(255,0,0)"; }

start_editor "click_screen 20 $options_y"
screenshot stale_click_after_start
shows_menu stale_click_after_start || fail "a click during the flip measurement opened a screen"

click_screen 20 $save_y
sleep 0.3
xdotool type --delay 40 "x"
click_screen 20 $options_y
sleep 0.3
xdotool key Return
wait_for '[ -f "$work/run/DEFAULT.csvx" ]' || fail "nothing was saved as DEFAULT.csvx"
sleep 0.5
screenshot stale_click_after_save
shows_menu stale_click_after_save || fail "a click while the name was typed opened a screen after Enter"

click_screen 20 $options_y
sleep 0.5
screenshot stale_click_plain
shows_options stale_click_plain || fail "a plain click on その他 did not open the options screen"
click_screen 200 200 3
sleep 0.5

xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_exit_zero "after Escape"
echo "passed: clicks made while nothing read the buttons opened nothing; a plain click did"
