#!/bin/bash
# One editor a display: a second one started beside the first ends with -1
# (status 255) and one line on stderr, and leaves the first running; without
# a window manager, and under openbox, which lists its clients on the root.
# Usage: window_second_instance.sh <as-editor> <project source folder>

source "$(dirname "$0")/support/window_session.sh"

second_editor_ends() {
    local status=0
    (cd "$work/run" && timeout 20 "$editor" > "$work/second.out" 2> "$work/second.err") || status=$?
    [ "$status" -eq 255 ] || fail "$1: the second editor ended with status $status: $(cat "$work/second.err")"
    local lines
    lines=$(wc -l < "$work/second.err")
    [ "$lines" -eq 1 ] || fail "$1: the second editor wrote $lines lines on stderr: $(cat "$work/second.err")"
    grep -q "$title" "$work/second.err" || fail "$1: the message names no window: $(cat "$work/second.err")"
    kill -0 "$editor_pid" 2> /dev/null || fail "$1: the first editor ended"
    xdotool keydown Escape
    sleep 0.1
    xdotool keyup Escape
    expect_exit_zero "after Escape, $1"
}

start_editor
second_editor_ends "no window manager"

if command -v openbox > /dev/null; then
    start_openbox
    start_editor
    wait_for 'xprop -root _NET_CLIENT_LIST 2> /dev/null | grep -q "window id"' || fail "openbox lists no client"
    second_editor_ends "under openbox"
    kill "$openbox_pid"
    echo "passed: the second editor ended with status 255 and \"$(cat "$work/second.err")\", also under openbox"
else
    echo "passed: the second editor ended with status 255 and \"$(cat "$work/second.err")\" (openbox not installed)"
fi
