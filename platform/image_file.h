// Image files to and from plain pixel arrays (SDL2_image underneath).
#pragma once
#include <stdint.h>
#include <vector>

struct ImagePixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top first, 0xAARRGGBB
};

// BMP, PNG, JPEG, GIF or TGA, known by their first bytes. Refuses every other
// format, files and images too large to be a texture and JPEGs of too many
// scans, before any pixel is decoded; false on any failure.
bool ImageFileLoad(const char* path, ImagePixels& out);
// Writes 0x00RRGGBB pixels as an opaque PNG.
bool ImageFileSavePng(const char* path, const uint32_t* xrgb, int width, int height);
