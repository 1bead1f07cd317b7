#!/bin/bash
# In full screen the whole display is the editor's screen: on a wide display,
# where the screen shows between bars, the pointer on the display's bottom
# edge is on the screen's bottom row and scrolls the sprites screen's sheet
# down, and on the top edge it scrolls it back.
# Usage: window_edges.sh <as-editor> <project source folder>
screen=1920x1080x24

source "$(dirname "$0")/support/window_session.sh"

[ -f "$source_dir/sample/DEFAULT.csv" ] || { echo "skipped: no sample suit"; exit $SKIPPED; }
command -v compare > /dev/null || { echo "skipped: imagemagick is not installed"; exit $SKIPPED; }

# The pixels that differ between two shots, within the sheet's rows 30-189
# and columns 0-249 of the screen (clear of the hint rows and the list).
sheet_difference() {
    read -r scale left top < <(screen_place)
    local crop="$((250 * scale))x$((160 * scale))+$left+$((top + 30 * scale))"
    convert "$shot_dir/$1.png" -crop "$crop" +repage "$work/a.png"
    convert "$shot_dir/$2.png" -crop "$crop" +repage "$work/b.png"
    compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1
}

start_editor
read -r scale left top < <(screen_place)
[ "$scale" -eq 4 ] && [ "$left" -eq 320 ] && [ "$top" -eq 60 ] ||
    fail "full screen at ${screen_width}x$screen_height shows the screen at scale $scale, $left,$top"
click_screen 20 65 # スプライト
xdotool mousemove 960 540
sleep 0.5
screenshot window_edges_start
xdotool mousemove 960 $((screen_height - 1))
sleep 1.5
screenshot window_edges_bottom
xdotool mousemove 960 540
sleep 0.3
screenshot window_edges_scrolled
xdotool mousemove 960 0
sleep 1.5
xdotool mousemove 960 540
sleep 0.3
screenshot window_edges_back
xdotool mousemove 0 0
sleep 0.3
screenshot window_edges_corner

[ "$(sheet_difference window_edges_start window_edges_scrolled)" -gt 0 ] ||
    fail "the pointer on the display's bottom edge did not scroll the sheet"
[ "$(sheet_difference window_edges_start window_edges_back)" -eq 0 ] ||
    fail "the pointer on the display's top edge did not scroll the sheet back"

xdotool keydown Escape
sleep 0.1
xdotool keyup Escape
expect_exit_zero "after Escape"
echo "passed: the display's bottom and top edges scrolled the sheet at ${screen_width}x$screen_height"
