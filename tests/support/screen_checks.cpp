/*
 * Compares what the editor drew, read back from saved shots, with the colours or text a test
 * expects. LoadedShot turns a file into a Shot that is always screen-sized, the pixel scans look
 * for one exact colour in it, and the menu and failure checks are those scans over fixed
 * rectangles. Text is checked by drawing it again in this process and comparing pixel by pixel.
 * RunShootingAt produces the shots by replaying a script.
 */
#include "screen_checks.h"

#include <gtest/gtest.h>

#include "editor.h"
#include "in_process.h"
#include "platform.h"
#include "renderer.h"

enum { FAILURE_BAND_LEFT = 100, FAILURE_BAND_TOP = 115, FAILURE_BAND_BOTTOM = 125, FAILURE_MESSAGE_X = 112 };
static const uint32_t Red = 0xFF0000, Blue = 0x0000FF;

Shot LoadedShot(const std::string& dir, const std::string& name) {
    Shot shot;
    bool loaded = LoadShot(dir + "/" + name, shot) && shot.width == SCREEN_WIDTH && shot.height == SCREEN_HEIGHT;
    EXPECT_TRUE(loaded) << "shot " << name;
    if (!loaded) {
        shot.width = SCREEN_WIDTH;
        shot.height = SCREEN_HEIGHT;
        shot.pixels.assign(SCREEN_WIDTH * SCREEN_HEIGHT, 0);
    }
    return shot;
}

// At checks no bounds, so the rectangle must lie within the shot.
int CountColour(const Shot& shot, int x1, int y1, int x2, int y2, uint32_t colour) {
    int count = 0;
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++)
            if (shot.At(x, y) == colour) count++;
    return count;
}

bool AnyPixel(const Shot& shot, int x1, int y1, int x2, int y2, uint32_t colour) {
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++)
            if (shot.At(x, y) == colour) return true;
    return false;
}

bool ShowsMenuTitle(const Shot& shot) { return AnyPixel(shot, 10, 10, 40, 20, Blue); }

bool ShowsFailureBand(const Shot& shot) {
    return AnyPixel(shot, FAILURE_BAND_LEFT, FAILURE_BAND_TOP, SCREEN_WIDTH, FAILURE_BAND_BOTTOM, Red);
}

bool ShowsMenuWithoutFailure(const Shot& shot) { return ShowsMenuTitle(shot) && !ShowsFailureBand(shot); }

bool ShowsText(const Shot& shot, uint32_t colour, int x, int y, const char* text, int x1, int y1, int x2, int y2) {
    StartHeadless(Script());
    if (testing::Test::HasFatalFailure()) return false;
    GfxClearTarget();
    GfxPrintAt(x, y, ImageTable[COLOUR_WHITE], "%s", text);
    const uint32_t* drawn = RendererTargetPixels(GFX_BACK_SCREEN);
    bool any = false;
    for (int row = y1; row < y2; row++)
        for (int column = x1; column < x2; column++) {
            // Printed in white on a cleared target, so a nonzero pixel is ink whatever colour the
            // shot used.
            bool inked = drawn[row * SCREEN_WIDTH + column] != 0;
            any = any || inked;
            if (inked != (shot.At(column, row) == colour)) return false;
        }
    // False when the text put no ink in the rectangle, so a blank match doesn't pass.
    return any;
}

bool ShowsFailureMessage(const Shot& shot, const char* message) {
    return ShowsText(shot, Red, FAILURE_MESSAGE_X, FAILURE_BAND_TOP, message, FAILURE_BAND_LEFT, FAILURE_BAND_TOP,
                     SCREEN_WIDTH, FAILURE_BAND_BOTTOM);
}

static std::string PointerShotName(size_t place) { return "pointer" + std::to_string(place) + ".png"; }

std::vector<Shot> RunShootingAt(const std::string& dir, Script script, const std::vector<PointerPlace>& places) {
    for (size_t place = 0; place < places.size(); place++)
        ShotWithPointerAt(script, places[place].x, places[place].y, PointerShotName(place));
    // With two places and a fresh script, the moves come at 1100 and 1200, the shots at 1200 and
    // 1300, and this key at 1400.
    script.At(100, "keydown 1");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    std::vector<Shot> shots;
    for (size_t place = 0; place < places.size(); place++) shots.push_back(LoadedShot(dir, PointerShotName(place)));
    return shots;
}
