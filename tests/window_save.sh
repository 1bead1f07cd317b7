#!/bin/bash
# SAVE in the real window: a file name typed through the keyboard (xdotool) goes
# through the line editor, and the definition lands under that name.
# Usage: window_save.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

[ -f "$source_dir/sample/DEFAULT.csv" ] || { echo "skipped: no sample suit"; exit $SKIPPED; }

start_editor
click_screen 20 105 # ＳＡＶＥ
sleep 0.5
# Backspace over "DEFAULT.csv", then a new name, then Enter.
xdotool key --delay 40 BackSpace BackSpace BackSpace BackSpace BackSpace BackSpace \
    BackSpace BackSpace BackSpace BackSpace BackSpace
xdotool type --delay 40 "typed_name.csv"
sleep 0.2
screenshot window_save_typed
xdotool key Return
wait_for '[ -f "$work/run/typed_name.csv" ]' || fail "nothing was saved as typed_name.csv"
cmp -s "$work/run/typed_name.csv" "$source_dir/sample/DEFAULT.csv" ||
    fail "typed_name.csv differs from the definition it saved"

xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_exit_zero "after Escape"
echo "passed: SAVE under a typed name"
