#!/bin/bash
# One editor a display: a second one started beside the first ends with -1
# (status 255) and one line on stderr, and leaves the first running.
# Usage: window_second_instance.sh <as-editor> <project source folder>
editor=$1
source_dir=$2
title="Brisometh AS Editor"
shot_dir=${editor%/*}

source "$(dirname "$0")/support/window_session.sh"

start_editor
status=0
(cd "$work/run" && timeout 20 "$editor" > "$work/second.out" 2> "$work/second.err") || status=$?
[ "$status" -eq 255 ] || fail "the second editor ended with status $status: $(cat "$work/second.err")"
lines=$(wc -l < "$work/second.err")
[ "$lines" -eq 1 ] || fail "the second editor wrote $lines lines on stderr: $(cat "$work/second.err")"
grep -q "$title" "$work/second.err" || fail "the second editor's message names no window: $(cat "$work/second.err")"
[ "$(xdotool search --name "^$title\$" | wc -l)" -eq 1 ] || fail "more than one editor window is open"
kill -0 "$editor_pid" 2> /dev/null || fail "the first editor ended"

xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_exit_zero "after Escape"
echo "passed: the second editor ended with status 255 and \"$(cat "$work/second.err")\""
