#!/bin/bash
# The press that dismisses "テクスチャファイルなし" does nothing else: a click held
# 100 ms on 武器設定 or on ＬＯＡＤ leaves the menu shown, and Escape held 100 ms
# leaves the editor running. The suit's definition names a texture that is missing.
# Usage: window_dismiss_message.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

[ -f "$source_dir/sample/DEFAULT.csv" ] || { echo "skipped: no sample suit"; exit $SKIPPED; }
command -v convert > /dev/null || { echo "skipped: imagemagick is not installed"; exit $SKIPPED; }

weapons_y=55 # 武器設定
load_y=95    # ＬＯＡＤ
prepare_run() { LC_ALL=C sed -i 's/DEFAULT\.bmp/gone.bmp/' DEFAULT.csv; }
shows_message() { shows_colour "$1" 100 115 320 125 "rgb(255,0,0)"; }
# The main menu's red END, and no red EXIT of the weapons screen nor LOAD's yellow name.
shows_menu_alone() {
    shows_colour "$1" 10 110 40 120 "rgb(255,0,0)" && ! shows_colour "$1" 10 80 40 90 "rgb(255,0,0)" &&
        ! shows_colour "$1" 100 90 320 100 "rgb(255,255,0)"
}
# LOAD of DEFAULT.csv again, which names the missing texture again.
load_again() {
    click_screen 20 $load_y
    sleep 0.3
    xdotool key Return
    sleep 0.5
}
check_message() {
    screenshot "dismiss_$1_message"
    shows_message "dismiss_$1_message" || fail "no texture message before the $1 case"
}
# Dismisses the message with a press of the named kind held 100 ms.
hold_button() {
    point_at 20 "$1"
    sleep 0.2
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
}
hold_escape() {
    xdotool keydown Escape
    sleep 0.1
    xdotool keyup Escape
}
check_menu_alone() {
    sleep 0.5
    kill -0 "$editor_pid" 2> /dev/null || fail "the editor ended after $1 dismissed the message"
    screenshot "dismiss_$2_after"
    shows_menu_alone "dismiss_$2_after" || fail "$1 that dismissed the message also acted on the menu"
}

start_editor
check_message weapons
hold_button $weapons_y
check_menu_alone "a click on 武器設定" weapons

load_again
check_message load
hold_button $load_y
check_menu_alone "a click on ＬＯＡＤ" load

load_again
check_message escape
hold_escape
check_menu_alone "Escape" escape

hold_escape
expect_exit_zero "after Escape"
echo "passed: the press that dismissed the message did nothing else"
