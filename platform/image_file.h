// Image files to and from plain pixel arrays (SDL2_image underneath).
#pragma once
#include <stdint.h>
#include <vector>

struct ImagePixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top first, 0xAARRGGBB
};

// Any format SDL2_image decodes (BMP, PNG, JPEG, TGA, GIF ...). Refuses files
// and images too large to be a texture; false on any failure.
bool ImageFileLoad(const char* path, ImagePixels& out);
// Writes 0x00RRGGBB pixels as an opaque PNG.
bool ImageFileSavePng(const char* path, const uint32_t* xrgb, int width, int height);
