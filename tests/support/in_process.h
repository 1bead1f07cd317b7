// The editor run inside the test program on the headless platform: its start on
// a script, a texture whose pixels tell where they lie, and sprite rectangles set.
#pragma once
#include <stdint.h>

#include <string>

#include <gtest/gtest.h>

#include "replay_harness.h"
#include "script_builder.h"

enum { TEXTURE_WIDTH = 64, TEXTURE_HEIGHT = 48 };

// The texture's pixel at (x, y): shade, x and y in its three channels, so never
// black nor the transparent green.
uint32_t TexturePixel(uint32_t shade, int x, int y);
// A TEXTURE_WIDTH x TEXTURE_HEIGHT 24-bit BMP of those pixels.
void WriteTexture(const std::string& path, uint32_t shade);

// The editor started in this program with the script as its input, drawing on
// the back screen in the colours of the screen format now, and running; a failed
// start is a fatal failure, for the caller's ASSERT_NO_FATAL_FAILURE.
void StartHeadless(const Script& script);

void SetSprite(int slot, int32_t x, int32_t y, int32_t width, int32_t height);

// Tests of the editor in this program: it is started before each body, and a
// start that fails skips the body.
class InProcess : public testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEditorInProcess()); }
};

template <typename Param>
class InProcessWithParam : public testing::TestWithParam<Param> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartEditorInProcess()); }
};
