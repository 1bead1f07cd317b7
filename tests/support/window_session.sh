# Shared by the real-window tests: a private Xvfb display, the editor started
# in a fresh folder with the sample suit, and small helpers to drive and check it.
# The sourcing script's arguments are the editor and the project's source folder;
# shots go beside the editor.
# A test that cannot run here exits with SKIPPED, which CTest reports as a skip.
SKIPPED=77
editor=$1
source_dir=$2
title="Brisometh AS Editor"
shot_dir=${editor%/*}

for tool in Xvfb xdotool; do
    if ! command -v "$tool" > /dev/null; then
        echo "skipped: $tool is not installed"
        exit $SKIPPED
    fi
done

fail() {
    echo "FAIL: $*"
    echo "--- editor stderr:"
    cat "$work/stderr" 2> /dev/null
    exit 1
}

# Under the sanitizer build: the desktop's own libraries (D-Bus, the GL driver)
# keep some memory until the process ends.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The sourcing script may set screen (WIDTHxHEIGHTxDEPTH) for another display.
screen=${screen:-1024x768x24}
work=$(mktemp -d)
xvfb_pid=
editor_pid=
cleanup() {
    [ -n "$editor_pid" ] && kill "$editor_pid" 2> /dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2> /dev/null
    wait 2> /dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a display number no other server holds and writes it once it is
# ready; a server that fails to start is started again. -noreset: else the server
# resets whenever its last client leaves (the size query below, a test's helper),
# and an editor connecting meanwhile finds no display.
start_xvfb() {
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3> "$work/display" > "$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 50); do
        [ -s "$work/display" ] && return 0
        kill -0 "$xvfb_pid" 2> /dev/null || break
        sleep 0.1
    done
    kill "$xvfb_pid" 2> /dev/null
    wait "$xvfb_pid" 2> /dev/null
    xvfb_pid=
    return 1
}
for _ in $(seq 5); do start_xvfb && break; done
[ -n "$xvfb_pid" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(tr -d '\n' < "$work/display")"
read -r screen_width screen_height < <(xdotool getdisplaygeometry) || fail "no display on $DISPLAY"

# Waits up to 5 s for a shell condition.
wait_for() {
    for _ in $(seq 50); do
        eval "$1" && return 0
        sleep 0.1
    done
    return 1
}

# WIDTH HEIGHT X Y of the editor's window.
window_geometry() {
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "$WIDTH $HEIGHT $X $Y"
}

screenshot() {
    if command -v import > /dev/null; then
        import -window root "$shot_dir/$1.png"
    elif command -v xwd > /dev/null; then
        xwd -root -silent -out "$shot_dir/$1.xwd"
    fi
}

find_window() {
    window=$(xdotool search --name "^$title\$" 2> /dev/null | tail -n 1)
    [ -n "$window" ]
}

# Where the screen lies on the display: SCALE LEFT TOP, the screen scaled by a
# whole number and centred in the window.
screen_place() {
    read -r width height x y < <(window_geometry)
    local scale=$((width / 320 < height / 240 ? width / 320 : height / 240))
    echo "$scale $((x + (width - 320 * scale) / 2)) $((y + (height - 240 * scale) / 2))"
}

# Moves the pointer to the middle of the screen pixel (X, Y).
point_at() {
    read -r scale left top < <(screen_place)
    xdotool mousemove $((left + $1 * scale + scale / 2)) $((top + $2 * scale + scale / 2))
}

# Clicks the screen pixel (X, Y) with a button, 1 when none is given.
click_screen() {
    point_at "$1" "$2"
    sleep 0.2
    xdotool click "${3:-1}"
}

# Whether the screen's rectangle X1 Y1 X2 Y2 (its right and bottom edges
# outside) holds the colour anywhere on the display's shot NAME.
shows_colour() {
    local shot=$1 x1=$2 y1=$3 x2=$4 y2=$5 colour=$6
    read -r scale left top < <(screen_place)
    local mean
    mean=$(convert "$shot_dir/$shot.png" -crop "$(((x2 - x1) * scale))x$(((y2 - y1) * scale))+$((left + x1 * scale))+$((top + y1 * scale))" \
        +repage -fill black +opaque "$colour" -fill white -opaque "$colour" -colorspace gray -format "%[fx:mean]" info:)
    [ "$mean" != 0 ]
}

# Starts the editor in a fresh folder with the sample suit, and waits for its
# main menu; a command given is run as soon as the window fills the display.
# The sourcing script may define prepare_run, run in the folder before the editor starts.
start_editor() {
    rm -rf "$work/run"
    mkdir "$work/run"
    if [ -f "$source_dir/sample/DEFAULT.csv" ]; then
        cp "$source_dir/sample/DEFAULT.csv" "$source_dir/sample/DEFAULT.bmp" "$work/run/"
    fi
    if declare -F prepare_run > /dev/null; then (cd "$work/run" && prepare_run); fi
    (cd "$work/run" && exec "$editor" > "$work/stdout" 2> "$work/stderr") &
    editor_pid=$!
    wait_for find_window || fail "no window titled \"$title\""
    # Until the window is mapped the editor waits inside SDL.
    wait_for 'xwininfo -id "$window" 2> /dev/null | grep -q IsViewable' || fail "the window was never mapped"
    if [ -n "${1:-}" ]; then
        wait_for 'read -r width height x y < <(window_geometry); [ "$width" -eq "$screen_width" ]' ||
            fail "the window never filled the display"
        $1
    fi
    # The renderer may make the window anew; the flip-rate measurement takes a second.
    sleep 2
    find_window || fail "the window titled \"$title\" is gone"
    if [ ! -f "$work/run/DEFAULT.csv" ]; then
        # Without the sample, the missing definition file and texture each wait for a key.
        for _ in 1 2; do
            xdotool key space
            sleep 0.5
        done
    fi
    kill -0 "$editor_pid" 2> /dev/null || fail "the editor ended at start-up"
}

# Waits for the editor to end and checks its exit status.
expect_exit_zero() {
    wait_for '! kill -0 "$editor_pid" 2> /dev/null' || fail "the editor did not end $1"
    wait "$editor_pid"
    local status=$?
    editor_pid=
    [ "$status" -eq 0 ] || fail "exit status $status $1"
}


# Starts openbox, a window manager that follows the desktop standards, and waits
# until it names itself on the root window.
start_openbox() {
    # Without the font caches openbox maps no window (a fresh machine has none yet).
    if command -v fc-cache > /dev/null; then fc-cache; fi
    openbox > "$work/openbox.log" 2>&1 &
    openbox_pid=$!
    wait_for 'xprop -root _NET_SUPPORTING_WM_CHECK 2> /dev/null | grep -q "window id"' || fail "openbox did not start"
}
