// Upright blits, and the spans of image pixels that every blit draws.
#include "blit.h"

#include <algorithm>

// count image pixels source[0], source[step], ... onto destination[0 .. count-1];
// where keyed, the colour key's pixels are left out.
template <int step>
__attribute__((always_inline)) static inline void DrawImageSpanStepped(Pen pen, uint32_t* __restrict destination,
                                                                       const uint32_t* __restrict source,
                                                                       int64_t count, bool keyed) {
    if (pen.blending) {
        for (int64_t i = 0; i < count; i++) {
            uint32_t pixel = source[i * step];
            if (!keyed || pixel & OPAQUE_MARK) destination[i] = Blended(pixel, destination[i], pen.opacity);
        }
    } else if (keyed) {
        for (int64_t i = 0; i < count; i++) {
            uint32_t pixel = source[i * step];
            destination[i] = pixel & OPAQUE_MARK ? pixel & 0xFFFFFF : destination[i];
        }
    } else {
        for (int64_t i = 0; i < count; i++) destination[i] = source[i * step] & 0xFFFFFF;
    }
}

// The same from source[0] on, in the widest vectors the processor has.
__attribute__((target_clones("avx2", "default"))) static void DrawImageSpan(Pen pen, uint32_t* destination,
                                                                           const uint32_t* source, int64_t count,
                                                                           bool keyed) {
    DrawImageSpanStepped<1>(pen, destination, source, count, keyed);
}

void DrawImageRun(Pen pen, int64_t y, int64_t left, const uint32_t* pixels, int64_t count, bool keyed) {
    uint32_t* row = TargetRow(y, left, left + count, !keyed && !pen.blending);
    DrawImageSpan(pen, row + left, pixels, count, keyed);
}

// Rows [firstRow, lastRow) of an upright blit, columns [firstColumn, lastColumn)
// of each, onto the screen with the image's top-left at (left, top): source[0],
// source[step], ... from the first column's pixel of each row.
template <int step>
__attribute__((always_inline)) static inline void DrawUprightRowsStepped(Pen pen, const uint32_t* origin,
                                                                        size_t stride, int64_t left, int64_t top,
                                                                        int64_t firstColumn, int64_t lastColumn,
                                                                        int64_t firstRow, int64_t lastRow,
                                                                        bool keyed) {
    for (int64_t row = firstRow; row < lastRow; row++) {
        uint32_t* destination =
            TargetRow(top + row, left + firstColumn, left + lastColumn, !keyed && !pen.blending) + left + firstColumn;
        DrawImageSpanStepped<step>(pen, destination, origin + (size_t)row * stride, lastColumn - firstColumn, keyed);
    }
}

// All the rows in one call, in the widest vectors the processor has.
__attribute__((target_clones("avx2", "default"))) static void DrawUprightRows(Pen pen, const uint32_t* origin,
                                                                             size_t stride, int64_t left,
                                                                             int64_t top, int64_t firstColumn,
                                                                             int64_t lastColumn, int64_t firstRow,
                                                                             int64_t lastRow, bool reversed,
                                                                             bool keyed) {
    if (reversed)
        DrawUprightRowsStepped<-1>(pen, origin, stride, left, top, firstColumn, lastColumn, firstRow, lastRow, keyed);
    else
        DrawUprightRowsStepped<1>(pen, origin, stride, left, top, firstColumn, lastColumn, firstRow, lastRow, keyed);
}

void BlitUpright(Pen pen, const ImageView& view, int64_t left, int64_t top, bool mirror, bool keyed) {
    int64_t firstColumn = std::max<int64_t>(0, -left);
    int64_t lastColumn = std::min<int64_t>(view.width, SCREEN_WIDTH - left);
    int64_t firstRow = std::max<int64_t>(0, -top);
    int64_t lastRow = std::min<int64_t>(view.height, SCREEN_HEIGHT - top);
    if (firstColumn >= lastColumn || firstRow >= lastRow) return;
    const uint32_t* origin = ImageOrigin(view);
    const uint32_t* first = mirror ? origin + view.width - 1 - firstColumn : origin + firstColumn;
    DrawUprightRows(pen, first, view.block->stride, left, top, firstColumn, lastColumn, firstRow, lastRow, mirror,
                    keyed);
}

void BlitNow(Pen pen, int x, int y, int image, int colourKeyOn) {
    const ImageView* view = FindImage(image);
    if (!view) return;
    BlitUpright(pen, *view, x, y, false, colourKeyOn);
}
