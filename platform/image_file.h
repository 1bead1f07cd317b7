// Image files to and from plain pixel arrays (SDL2_image underneath).
#pragma once
#include <stdint.h>
#include <vector>

struct ImagePixels {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top first, 0xAARRGGBB
};

// BMP, PNG, JPEG, GIF or TGA, known by their first bytes. Refuses every other
// format, files and images too large to be a texture, files whose pixels end
// before the image does and files that would cost their decoder too much work
// (JPEGs of too many scans or coded bytes, GIFs of too many codes), before any
// pixel is decoded. The decoder then runs in a child process under the bounds
// of bounded_run.h, which a decode that runs away overruns; a PNG's text chunks
// never reach it. A CMYK JPEG comes out in its true colours. False on any failure.
bool ImageFileLoad(const char* path, ImagePixels& out);
// Decodes in the caller's process from now on, unbounded: for a fuzzer, which
// must see the decoder's every step.
void ImageFileDecodeInProcess(bool inProcess);
// Writes 0x00RRGGBB pixels as an opaque PNG.
bool ImageFileSavePng(const char* path, const uint32_t* xrgb, int width, int height);
