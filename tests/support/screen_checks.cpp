#include "screen_checks.h"

#include <gtest/gtest.h>

#include "renderer.h"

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

static std::string PointerShotName(size_t place) { return "pointer" + std::to_string(place) + ".png"; }

std::vector<Shot> RunShootingAt(const std::string& dir, Script script, const std::vector<PointerPlace>& places) {
    for (size_t place = 0; place < places.size(); place++)
        ShotWithPointerAt(script, places[place].x, places[place].y, PointerShotName(place));
    script.At(100, "keydown 1");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    std::vector<Shot> shots;
    for (size_t place = 0; place < places.size(); place++) shots.push_back(LoadedShot(dir, PointerShotName(place)));
    return shots;
}
