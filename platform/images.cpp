// Images: loaded from files into pixel blocks, cut as views of them, freed by handle.
#include "images.h"

#include <limits.h>
#include <stdio.h>
#include <algorithm>
#include <map>

#include "image_file.h"
#include "platform.h"

// Rows a multiple of 64 pixels long get a cache line more: rows a power of two
// apart share the cache's few sets, and a turned blit, walking down columns,
// would miss on every pixel.
enum { STRIDE_PERIOD = 64, STRIDE_PADDING = 16 };

static std::map<int, ImageView> Images;
static int NextImageHandle = 1;
static bool ColourKeySet;
static uint32_t ColourKey;

const ImageView* FindImage(int handle) {
    auto found = Images.find(handle);
    return found == Images.end() ? nullptr : &found->second;
}

static int AddImage(const ImageView& view) {
    if (NextImageHandle == INT_MAX) return -1;
    int handle = NextImageHandle++;
    Images[handle] = view;
    return handle;
}

// The colour key applies to the images loaded while it is set.
void GfxSetColourKey(int r, int g, int b) {
    ColourKeySet = true;
    ColourKey = (uint32_t)std::clamp(r, 0, 255) << 16 | (uint32_t)std::clamp(g, 0, 255) << 8 |
                (uint32_t)std::clamp(b, 0, 255);
}

int GfxLoadImage(const char* fileName, int) {
    ImagePixels file;
    if (!ImageFileLoad(fileName, file)) return -1;
    auto block = std::make_shared<PixelBlock>();
    block->width = file.width;
    block->height = file.height;
    block->stride = (size_t)file.width + (file.width % STRIDE_PERIOD == 0 ? STRIDE_PADDING : 0);
    if (block->stride == (size_t)file.width) {
        block->pixels = std::move(file.argb);
        for (uint32_t& pixel : block->pixels) {
            uint32_t rgb = pixel & 0xFFFFFF;
            pixel = ColourKeySet && rgb == ColourKey ? rgb : rgb | OPAQUE_MARK;
        }
    } else {
        block->pixels.resize(block->stride * (size_t)file.height);
        for (size_t y = 0; y < (size_t)file.height; y++)
            for (size_t x = 0; x < (size_t)file.width; x++) {
                uint32_t rgb = file.argb[y * file.width + x] & 0xFFFFFF;
                block->pixels[y * block->stride + x] = ColourKeySet && rgb == ColourKey ? rgb : rgb | OPAQUE_MARK;
            }
    }
    ImageView view;
    view.block = block;
    view.width = file.width;
    view.height = file.height;
    return AddImage(view);
}

int GfxCutImage(int x, int y, int width, int height, int source) {
    const ImageView* from = FindImage(source);
    if (!from || x < 0 || y < 0 || x >= from->width || y >= from->height) return -1;
    ImageView view;
    view.block = from->block;
    if (width > 0 && height > 0) {
        view.left = from->left + x;
        view.top = from->top + y;
        view.width = std::min(width, from->width - x);
        view.height = std::min(height, from->height - y);
    }
    return AddImage(view);
}

// The pixels stay while another image still shares them.
void GfxFreeImage(int handle) { Images.erase(handle); }

void FreeAllImages(bool logEach) {
    if (logEach)
        for (const auto& entry : Images) fprintf(stderr, "image %d freed\n", entry.first);
    Images.clear();
}

// Images live in memory only: there is nothing to reload.
void GfxReloadFileImages(void) {}
