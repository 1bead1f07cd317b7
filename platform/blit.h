// Images drawn on the target: upright (blit.cpp) and turned and scaled
// (blit_rotated.cpp).
#pragma once
#include <stdint.h>

#include "images.h"
#include "raster.h"

void BlitNow(Pen pen, int x, int y, int image, int colourKeyOn);
void BlitRotatedNow(Pen pen, int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                    int mirror);

// The image unturned and unscaled with its top-left at (left, top), clipped to the screen.
void BlitUpright(Pen pen, const ImageView& view, int64_t left, int64_t top, bool mirror, bool keyed);
// Image pixels pixels[0 .. count-1] onto row y of the target from x = left on,
// all on the screen; where keyed, the colour key's pixels are left out.
void DrawImageRun(Pen pen, int64_t y, int64_t left, const uint32_t* pixels, int64_t count, bool keyed);
