/*
 * Prepares the in-process editor and its data for a test: texture files with a known colour at
 * each point, a loaded script, and sprite rectangles written straight into the definition table.
 */
#include "in_process.h"

#include <vector>

#include <gtest/gtest.h>

#include "editor.h"
#include "platform.h"
#include "replay.h"
#include "replay_harness.h"

// Shade 0x80 at (3, 5) gives 0x800305, so a wrong pixel in a result tells which texture point it
// came from.
uint32_t TexturePixel(uint32_t shade, int x, int y) { return shade << 16 | (uint32_t)x << 8 | (uint32_t)y; }

void WriteTexture(const std::string& path, uint32_t shade) {
    std::vector<uint32_t> pixels;
    // Top row first, the order WriteBmp24 takes.
    for (int y = 0; y < TEXTURE_HEIGHT; y++)
        for (int x = 0; x < TEXTURE_WIDTH; x++) pixels.push_back(TexturePixel(shade, x, y));
    WriteBmp24(path, TEXTURE_WIDTH, TEXTURE_HEIGHT, pixels);
}

void StartHeadless(const Script& script) {
    std::string error;
    EXPECT_TRUE(ReplayLoadScript(script.text, &error)) << error;
    // The script is loaded first, so the editor has its input when it starts. A failed start
    // returns here, before anything is drawn or selected.
    ASSERT_NO_FATAL_FAILURE(StartEditorInProcess());
    MakeColours(); // for the screen format now, which a case before may have switched
    GfxSelectTarget(GFX_BACK_SCREEN);
    RunFlag = 1;
}

void SetSprite(int slot, int32_t x, int32_t y, int32_t width, int32_t height) {
    int32_t* rect = DefinitionTable[SECTION_SPRITES][slot];
    rect[RECT_X] = x;
    rect[RECT_Y] = y;
    rect[RECT_WIDTH] = width;
    rect[RECT_HEIGHT] = height;
}
