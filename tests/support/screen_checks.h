// Reading the editor's screen from its shots: a whole shot loaded for a test, and
// the pixels of one colour in a rectangle x1 <= x < x2, y1 <= y < y2.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "replay_harness.h"
#include "script_builder.h"

// The shot dir/name; a missing or odd-sized one fails the test and reads as a black screen.
Shot LoadedShot(const std::string& dir, const std::string& name);
// How many pixels of the rectangle have the colour.
int CountColour(const Shot& shot, int x1, int y1, int x2, int y2, uint32_t colour);
// Whether one of them has it.
bool AnyPixel(const Shot& shot, int x1, int y1, int x2, int y2, uint32_t colour);

// The main menu's blue title, MENU.
bool ShowsMenuTitle(const Shot& shot);
// Red anywhere on the band right of x 100 at y 115-124, where a failed load is told.
bool ShowsFailureBand(const Shot& shot);
// The main menu with no failure told on it.
bool ShowsMenuWithoutFailure(const Shot& shot);
// Whether the pixels of colour in the shot's rectangle x1 <= x < x2, y1 <= y < y2
// are exactly those that the text printed at (x, y) covers there.
bool ShowsText(const Shot& shot, uint32_t colour, int x, int y, const char* text, int x1, int y1, int x2, int y2);
// The failure band told exactly this message, in red at (112, 115).
bool ShowsFailureMessage(const Shot& shot, const char* message);

// Where the pointer is put for a shot.
struct PointerPlace {
    int x, y;
};
// Runs the script on with a shot at each pointer place in turn, then Escape; the shots in that order.
std::vector<Shot> RunShootingAt(const std::string& dir, Script script, const std::vector<PointerPlace>& places);
