// The image table: each handle a view of a block of pixels that the images
// cut from one share.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <memory>
#include <vector>

// Pixels of a loaded image: 0xFF000000 | rgb, or the bare rgb where the colour key was matched.
static const uint32_t OPAQUE_MARK = 0xFF000000u;

struct PixelBlock {
    int width = 0, height = 0;
    size_t stride = 0; // pixels from one row to the next
    std::vector<uint32_t> pixels;
};

struct ImageView {
    std::shared_ptr<const PixelBlock> block;
    int left = 0, top = 0, width = 0, height = 0;
};

const ImageView* FindImage(int handle); // null for an unknown handle
void FreeAllImages(bool logEach);

// The first pixel of the image's top row; rows are the block's stride apart.
inline const uint32_t* ImageOrigin(const ImageView& view) {
    return &view.block->pixels[(size_t)view.top * view.block->stride + view.left];
}
