// The software renderer behind every Gfx call: two 320x240 XRGB8888 screens,
// images as views of shared pixel blocks, and text in the bitmap fonts.
#include "renderer.h"

#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <limits.h>
#include <wchar.h>
#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backend.h"
#include "font.h"
#include "image_file.h"
#include "platform.h"


enum { PRINT_BUFFER_BYTES = 1024, MAX_OPACITY = 255 };

// Pixels of a loaded image: 0xFF000000 | rgb, or the bare rgb where the colour key was matched.
static const uint32_t OPAQUE_MARK = 0xFF000000u;

// Rows a multiple of 64 pixels long get a cache line more: rows a power of two
// apart share the cache's few sets, and a turned blit, walking down columns,
// would miss on every pixel.
enum { STRIDE_PERIOD = 64, STRIDE_PADDING = 16 };

struct PixelBlock {
    int width = 0, height = 0;
    size_t stride = 0; // pixels from one row to the next
    std::vector<uint32_t> pixels;
};

struct ImageView {
    std::shared_ptr<const PixelBlock> block;
    int left = 0, top = 0, width = 0, height = 0;
};

// Rows are filled with wmemset, the library's widest store of a 32-bit value;
// runs shorter than WIDE_FILL pixels (glyph rows, outlines) are not worth its call.
enum { WIDE_FILL = 16 };
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wchar_t holds a pixel");

// A present swaps the two screens, so the back screen then holds the frame
// before; and a clear writes nothing. Each back row keeps the run of pixels
// written since; its other pixels are black after a clear or the visible
// screen's after a present, and are filled in only where a drawing needs them
// or when the row is shown. So a pass writes each pixel about once.
enum RowRest { REST_BLACK, REST_SHOWN };
struct BackRow {
    int16_t left, right; // the pixels written are left <= x < right
    uint8_t rest;
};

static uint32_t Screens[2][SCREEN_WIDTH * SCREEN_HEIGHT];
static uint32_t* BackScreen = Screens[0];
static uint32_t* VisibleScreen = Screens[1];
static BackRow BackRows[SCREEN_HEIGHT]; // all black, none written
static uint32_t* Target = BackScreen;
static uint64_t VisibleVersion;
static uint64_t PresentCount;
static bool DrawEveryFrame; // no frame is taken as a repeat of the one shown

static ColourFormat CurrentColourFormat = COLOUR_RGB565;
static bool Blending;
static uint32_t Opacity = MAX_OPACITY;
static bool ColourKeySet;
static uint32_t ColourKey;
static int TextSize = 10;
static void (*RestoreRoutine)(void);

static std::map<int, ImageView> Images;
static int NextImageHandle = 1;

// The colour of the shape or text being drawn, as XRGB8888.
static uint32_t PenColour;

static void DrawWaitingCalls(void);
static void ForgetShownFrame(void);
static void SelectScreen(bool back) { Target = back ? BackScreen : VisibleScreen; }

int RendererStart(void) { return FontStart(); }

void RendererStop(void) {
    ForgetShownFrame();
    Images.clear();
    FontStop();
}

void RendererSetColourFormat(ColourFormat format) {
    ForgetShownFrame();
    CurrentColourFormat = format;
}
ColourFormat RendererColourFormat(void) { return CurrentColourFormat; }
void RendererResetTarget(void) { SelectScreen(true); }

void RendererRunRestore(void) {
    if (RestoreRoutine) RestoreRoutine();
}

const uint32_t* RendererVisiblePixels(void) { return VisibleScreen; }
uint64_t RendererVisibleVersion(void) { return VisibleVersion; }
uint64_t RendererPresentCount(void) { return PresentCount; }
void RendererDrawEveryFrame(bool on) { DrawEveryFrame = on; }

// ---- the back screen's rows ------------------------------------------------

// Fills pixels [from, to) of back row y in from the row's rest.
static void FillIn(int64_t y, int64_t from, int64_t to) {
    if (from >= to) return;
    uint32_t* pixels = &BackScreen[y * SCREEN_WIDTH + from];
    if (BackRows[y].rest == REST_BLACK)
        wmemset((wchar_t*)pixels, 0, (size_t)(to - from));
    else
        memcpy(pixels, &VisibleScreen[y * SCREEN_WIDTH + from], (size_t)(to - from) * sizeof *pixels);
}

// Makes pixels [from, to) of back row y ready to draw on, with the pixels
// between them and the written run filled in so that the run stays one; those
// in [from, to) are left alone where the drawing overwrites every one of them.
static void ReadyRow(int64_t y, int64_t from, int64_t to, bool overwritten) {
    BackRow& row = BackRows[y];
    if (row.left >= row.right) {
        if (!overwritten) FillIn(y, from, to);
        row.left = (int16_t)from;
        row.right = (int16_t)to;
        return;
    }
    if (from < row.left) FillIn(y, overwritten ? to : from, row.left);
    if (to > row.right) FillIn(y, row.right, overwritten ? from : to);
    row.left = (int16_t)std::min<int64_t>(row.left, from);
    row.right = (int16_t)std::max<int64_t>(row.right, to);
}

// Row y of the target, ready for drawing on pixels [from, to).
static inline uint32_t* TargetRow(int64_t y, int64_t from, int64_t to, bool overwritten) {
    const BackRow& row = BackRows[y];
    if (Target == BackScreen && (row.left > from || row.right < to)) ReadyRow(y, from, to, overwritten);
    return &Target[y * SCREEN_WIDTH];
}

static void KeepRow(int64_t y) { ReadyRow(y, 0, SCREEN_WIDTH, false); }

const uint32_t* RendererTargetPixels(int which) {
    DrawWaitingCalls();
    if (which == GFX_BACK_SCREEN) {
        for (int y = 0; y < SCREEN_HEIGHT; y++) KeepRow(y);
        return BackScreen;
    }
    if (which == GFX_VISIBLE_SCREEN) return VisibleScreen;
    return nullptr;
}

// ---- pixels ----------------------------------------------------------------

// Before the visible screen changes, the back rows still showing it copy it.
static void NoteDrawing(void) {
    if (Target != VisibleScreen) return;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        if (BackRows[y].rest == REST_SHOWN) KeepRow(y);
    VisibleVersion++;
}

// A colour is read by the format in force now, whatever format it was made in.
static uint32_t PenFor(int colour) {
    uint32_t packed = (uint32_t)colour;
    if (CurrentColourFormat == COLOUR_XRGB8888) return packed & 0xFFFFFF;
    uint32_t r = (packed >> 11) & 31, g = (packed >> 5) & 63, b = packed & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

static uint32_t BlendChannel(uint32_t source, uint32_t destination, int shift) {
    uint32_t s = (source >> shift) & 255, d = (destination >> shift) & 255;
    return ((s * Opacity + d * (MAX_OPACITY - Opacity)) / MAX_OPACITY) << shift;
}

// What the target pixel becomes when rgb is drawn over it.
static uint32_t Drawn(uint32_t rgb, uint32_t destination) {
    if (!Blending) return rgb & 0xFFFFFF;
    return BlendChannel(rgb, destination, 16) | BlendChannel(rgb, destination, 8) | BlendChannel(rgb, destination, 0);
}

// Pixels left <= x < right of row y in the pen colour, all on the screen.
static inline void FillPenRow(int64_t y, int64_t left, int64_t right) {
    uint32_t* row = TargetRow(y, left, right, !Blending);
    if (Blending)
        for (int64_t x = left; x < right; x++) row[x] = Drawn(PenColour, row[x]);
    else if (right - left < WIDE_FILL)
        for (int64_t x = left; x < right; x++) row[x] = PenColour;
    else
        wmemset((wchar_t*)row + left, (wchar_t)PenColour, (size_t)(right - left));
}

// Fills left <= x < right, top <= y < bottom in the pen colour, clipped.
static void FillPen(int64_t left, int64_t top, int64_t right, int64_t bottom) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, SCREEN_WIDTH);
    bottom = std::min<int64_t>(bottom, SCREEN_HEIGHT);
    if (left >= right || top >= bottom) return;
    for (int64_t y = top; y < bottom; y++) FillPenRow(y, left, right);
}

static void FillPenSpan(int64_t x, int64_t y, int64_t length) {
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + length, SCREEN_WIDTH);
    if (y >= 0 && y < SCREEN_HEIGHT && left < right) FillPenRow(y, left, right);
}

// ---- state -----------------------------------------------------------------

// The screen is always 320x240; the backend sets the colour format.
void GfxSetScreenMode(int, int, int, int) {}

void GfxSetRestoreHandler(void (*routine)(void)) { RestoreRoutine = routine; }
void GfxSetTextSize(int size) { TextSize = size; }

void GfxSetColourKey(int r, int g, int b) {
    ColourKeySet = true;
    ColourKey = (uint32_t)std::clamp(r, 0, 255) << 16 | (uint32_t)std::clamp(g, 0, 255) << 8 |
                (uint32_t)std::clamp(b, 0, 255);
}

void GfxSelectTarget(int which) {
    if (which == GFX_BACK_SCREEN || which == GFX_VISIBLE_SCREEN) SelectScreen(which == GFX_BACK_SCREEN);
}

int GfxMakeColour(int r, int g, int b) {
    uint32_t red = (uint32_t)std::clamp(r, 0, 255), green = (uint32_t)std::clamp(g, 0, 255),
             blue = (uint32_t)std::clamp(b, 0, 255);
    if (CurrentColourFormat == COLOUR_XRGB8888) return (int)(red << 16 | green << 8 | blue);
    return (int)((red >> 3) << 11 | (green >> 2) << 5 | blue >> 3);
}

void GfxSetBlending(int mode, int parameter) {
    Blending = mode == 1;
    Opacity = (uint32_t)std::clamp(parameter, 0, (int)MAX_OPACITY);
}

// A clear of the back screen writes nothing: its rows read black until drawn.
static void ClearNow(void) {
    if (Target == BackScreen) {
        std::fill(std::begin(BackRows), std::end(BackRows), BackRow{0, 0, REST_BLACK});
        return;
    }
    NoteDrawing();
    memset(VisibleScreen, 0, sizeof Screens[0]);
}

// ---- shapes ----------------------------------------------------------------

static void RectNow(int x1, int y1, int x2, int y2, int filled) {
    int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (left == right || top == bottom) return;
    if (filled) {
        FillPen(left, top, right, bottom);
        return;
    }
    // Each border pixel once, so that a blended outline is even.
    FillPen(left, top, right, top + 1);
    if (bottom - top > 1) FillPen(left, bottom - 1, right, bottom);
    if (bottom - top > 2) {
        FillPen(left, top + 1, left + 1, bottom - 1);
        if (right - left > 1) FillPen(right - 1, top + 1, right, bottom - 1);
    }
}

template <typename Integer> static int64_t FloorDivide(Integer numerator, Integer denominator) {
    Integer quotient = numerator / denominator;
    if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) quotient--;
    return (int64_t)quotient;
}

// Below this, 2 * i * delta fits in 64 bits.
static const int64_t SHORT_LINE = 1 << 30;

// Steps i = 0 .. steps-1 along the major axis; the minor coordinate is rounded half up.
static int64_t MinorAt(int64_t start, int64_t delta, int64_t steps, int64_t i) {
    if (steps < SHORT_LINE && llabs(delta) < SHORT_LINE) return start + FloorDivide(2 * i * delta + steps, 2 * steps);
    return start + FloorDivide((__int128)2 * i * delta + steps, (__int128)2 * steps);
}

// Each step's pixel is a thickness x thickness square. For every screen column
// (row, for steep lines) the squares that cover it form one span, since the
// minor coordinate moves by at most one a step; so every pixel is drawn once
// and only the screen is walked.
static void LineNow(int x1, int y1, int x2, int y2, int thickness) {
    int64_t dx = (int64_t)x2 - x1, dy = (int64_t)y2 - y1;
    if (dx == 0 && dy == 0) return;
    bool xMajor = llabs(dx) >= llabs(dy);
    int64_t majorStart = xMajor ? x1 : y1, minorStart = xMajor ? y1 : x1;
    int64_t majorDelta = xMajor ? dx : dy, minorDelta = xMajor ? dy : dx;
    int64_t majorLimit = xMajor ? SCREEN_WIDTH : SCREEN_HEIGHT, minorLimit = xMajor ? SCREEN_HEIGHT : SCREEN_WIDTH;
    int64_t steps = llabs(majorDelta);
    int64_t size = std::max(thickness, 1);
    int64_t before = (size - 1) / 2, after = size - 1 - before;
    // The majors the squares reach, from the first step's to the last step's.
    int64_t lastStepOffset = majorDelta > 0 ? steps - 1 : 1 - steps;
    int64_t firstMajor = std::max<int64_t>(majorStart + std::min<int64_t>(lastStepOffset, 0) - before, 0);
    int64_t lastMajor = std::min<int64_t>(majorStart + std::max<int64_t>(lastStepOffset, 0) + after, majorLimit - 1);
    // Along an axis every step's square has the same minors: one rectangle.
    if (minorDelta == 0) {
        if (xMajor)
            FillPen(firstMajor, minorStart - before, lastMajor + 1, minorStart + after + 1);
        else
            FillPen(minorStart - before, firstMajor, minorStart + after + 1, lastMajor + 1);
        return;
    }
    for (int64_t major = firstMajor; major <= lastMajor; major++) {
        int64_t first, last;
        if (majorDelta > 0) {
            first = major - after - majorStart;
            last = major + before - majorStart;
        } else {
            first = majorStart - major - before;
            last = majorStart - major + after;
        }
        first = std::max<int64_t>(first, 0);
        last = std::min<int64_t>(last, steps - 1);
        if (first > last) continue;
        int64_t minorA = MinorAt(minorStart, minorDelta, steps, first);
        int64_t minorB = last == first ? minorA : MinorAt(minorStart, minorDelta, steps, last);
        int64_t low = std::max<int64_t>(std::min(minorA, minorB) - before, 0);
        int64_t high = std::min<int64_t>(std::max(minorA, minorB) + after, minorLimit - 1);
        if (xMajor)
            FillPen(major, low, major + 1, high + 1);
        else
            FillPen(low, major, high + 1, major + 1);
    }
}

// ---- text ------------------------------------------------------------------

// ---- images ----------------------------------------------------------------

static const ImageView* FindImage(int handle) {
    auto found = Images.find(handle);
    return found == Images.end() ? nullptr : &found->second;
}

static int AddImage(const ImageView& view) {
    if (NextImageHandle == INT_MAX) return -1;
    int handle = NextImageHandle++;
    Images[handle] = view;
    return handle;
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

void GfxFreeAllImages(int logEach) {
    ForgetShownFrame();
    if (logEach)
        for (const auto& entry : Images) fprintf(stderr, "image %d freed\n", entry.first);
    Images.clear();
}

// Images live in memory only: there is nothing to reload.
void GfxReloadFileImages(void) {}

// The first pixel of the image's top row; rows are the block's stride apart.
static const uint32_t* ImageOrigin(const ImageView& view) {
    return &view.block->pixels[(size_t)view.top * view.block->stride + view.left];
}

// count image pixels source[0], source[step], ... onto destination[0 .. count-1];
// where keyed, the colour key's pixels are left out.
template <int step>
__attribute__((always_inline)) static inline void DrawImageSpanStepped(uint32_t* __restrict destination,
                                                                       const uint32_t* __restrict source,
                                                                       int64_t count, bool keyed) {
    if (Blending) {
        for (int64_t i = 0; i < count; i++) {
            uint32_t pixel = source[i * step];
            if (!keyed || pixel & OPAQUE_MARK) destination[i] = Drawn(pixel, destination[i]);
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

// The same, source[0], source[-1], ... when reversed; in the widest vectors the processor has.
__attribute__((target_clones("avx2", "default"))) static void DrawImageSpan(uint32_t* destination,
                                                                           const uint32_t* source, int64_t count,
                                                                           bool reversed, bool keyed) {
    if (reversed)
        DrawImageSpanStepped<-1>(destination, source, count, keyed);
    else
        DrawImageSpanStepped<1>(destination, source, count, keyed);
}

// Rows [firstRow, lastRow) of an upright blit, columns [firstColumn, lastColumn)
// of each, onto the screen with the image's top-left at (left, top): source[0],
// source[step], ... from the first column's pixel of each row.
template <int step>
__attribute__((always_inline)) static inline void DrawUprightRowsStepped(const uint32_t* origin, size_t stride,
                                                                        int64_t left, int64_t top,
                                                                        int64_t firstColumn, int64_t lastColumn,
                                                                        int64_t firstRow, int64_t lastRow,
                                                                        bool keyed) {
    for (int64_t row = firstRow; row < lastRow; row++) {
        uint32_t* destination = TargetRow(top + row, left + firstColumn, left + lastColumn, !keyed && !Blending) +
                                left + firstColumn;
        DrawImageSpanStepped<step>(destination, origin + (size_t)row * stride, lastColumn - firstColumn, keyed);
    }
}

// All the rows in one call, in the widest vectors the processor has.
__attribute__((target_clones("avx2", "default"))) static void DrawUprightRows(const uint32_t* origin, size_t stride,
                                                                             int64_t left, int64_t top,
                                                                             int64_t firstColumn, int64_t lastColumn,
                                                                             int64_t firstRow, int64_t lastRow,
                                                                             bool reversed, bool keyed) {
    if (reversed)
        DrawUprightRowsStepped<-1>(origin, stride, left, top, firstColumn, lastColumn, firstRow, lastRow, keyed);
    else
        DrawUprightRowsStepped<1>(origin, stride, left, top, firstColumn, lastColumn, firstRow, lastRow, keyed);
}

// The image unturned and unscaled with its top-left at (left, top), clipped to the screen.
static void BlitUpright(const ImageView& view, int64_t left, int64_t top, bool mirror, bool keyed) {
    int64_t firstColumn = std::max<int64_t>(0, -left);
    int64_t lastColumn = std::min<int64_t>(view.width, SCREEN_WIDTH - left);
    int64_t firstRow = std::max<int64_t>(0, -top);
    int64_t lastRow = std::min<int64_t>(view.height, SCREEN_HEIGHT - top);
    if (firstColumn >= lastColumn || firstRow >= lastRow) return;
    const uint32_t* origin = ImageOrigin(view);
    const uint32_t* first = mirror ? origin + view.width - 1 - firstColumn : origin + firstColumn;
    DrawUprightRows(first, view.block->stride, left, top, firstColumn, lastColumn, firstRow, lastRow, mirror, keyed);
}

static void BlitNow(int x, int y, int image, int colourKeyOn) {
    const ImageView* view = FindImage(image);
    if (!view) return;
    BlitUpright(*view, x, y, false, colourKeyOn);
}

// Screen pixels [first, last) whose centres lie within low..high, clipped to the screen.
static void CentreRange(double low, double high, int limit, int* first, int* last) {
    if (!(low <= high) || !isfinite(low) || !isfinite(high)) {
        *first = 0;
        *last = limit;
        return;
    }
    *first = (int)std::clamp(ceil(low - 0.5), 0.0, (double)limit);
    *last = (int)std::clamp(floor(high - 0.5) + 1, 0.0, (double)limit);
}

static const size_t OUTSIDE = SIZE_MAX;

// How the screen pixels of one row of a rotated blit map back onto the image.
struct RotatedRow {
    double cx, cy, cosine, sine, scale, width, height;
    bool mirror;
    double rowSine, rowCosine; // the row's offset from the blit's y times sine and cosine
    size_t stride;             // of the image's pixel block
};

// The index in the pixel block of the image pixel under the centre of the
// row's screen pixel offsetX from the blit's x; OUTSIDE outside the image. These
// roundings define which pixel is shown: the walk below only takes a short cut
// where it comes to the same.
static size_t MapBack(const RotatedRow& map, double offsetX) {
    double localX = offsetX * map.cosine + map.rowSine, localY = map.rowCosine - offsetX * map.sine;
    if (map.scale != 1) {
        localX /= map.scale;
        localY /= map.scale;
    }
    double column = map.mirror ? map.cx - localX : map.cx + localX, row = map.cy + localY;
    if (!((column >= 0) & (column < map.width) & (row >= 0) & (row < map.height))) return OUTSIDE;
    return (size_t)row * map.stride + (size_t)column;
}

enum { FIXED_SHIFT = 32 };
static const double FIXED_ONE = 4294967296.0;

// The image column and row along a screen row in 32.32 fixed point, from the
// exact values at its first pixel. The exact values stray from a straight line
// only by their roundings, and the fixed steps by theirs; together by less than
// `margin`, so where the walked value is further than that from a whole number
// its whole part is the exact one. Nearer, the pixel is mapped back exactly.
struct FixedWalk {
    int64_t columnStep, rowStep;
    uint32_t margin;
    bool usable;
};

// The walk for every row of a blit whose screen offsets from (x, y) stay within
// reachX and reachY, rows of length pixels.
static FixedWalk PlanWalk(const RotatedRow& map, double reachX, double reachY, double columnSlope, double rowSlope,
                          int length) {
    FixedWalk walk = {};
    const double unit = 0x1p-53; // relative rounding error of one double operation
    double scaled = (reachX + reachY) * (fabs(map.cosine) + fabs(map.sine)) / fabs(map.scale);
    double straying = 8 * unit * (scaled + fabs(map.cx) + fabs(map.cy));
    double stepError = 1 / FIXED_ONE + 2 * unit * (fabs(columnSlope) + fabs(rowSlope));
    double margin = 2 * straying + 4 / FIXED_ONE + length * stepError;
    // Mapped values within 2^30 of the image keep the walk inside 32 whole bits.
    double farthest = scaled + fabs(map.cx) + fabs(map.cy);
    if (!(margin < 0x1p-12) || !(fabs(columnSlope) < 0x1p20) || !(fabs(rowSlope) < 0x1p20) || !(farthest < 0x1p30))
        return walk;
    walk.columnStep = (int64_t)(columnSlope * FIXED_ONE);
    walk.rowStep = (int64_t)(rowSlope * FIXED_ONE);
    walk.margin = (uint32_t)(margin * FIXED_ONE) + 2;
    walk.usable = true;
    return walk;
}

// Whether a 32.32 value lies within margin of a whole number.
static bool NearWhole(int64_t value, uint32_t margin) { return (uint32_t)((uint64_t)value + margin) < 2 * margin; }

// How many steps from value on, up to count, stay within 0 <= value < limit
// whole pixels. The walk's values stay under 2^30 whole pixels.
static int StepsWithin(int64_t value, int64_t step, uint64_t limit, int count) {
    int64_t end = (int64_t)std::min<uint64_t>(limit, 1u << 30) << FIXED_SHIFT;
    if (value < 0 || value >= end) return 0;
    if (step > 0) return (int)std::min<int64_t>(count, (end - 1 - value) / step + 1);
    if (step < 0) return (int)std::min<int64_t>(count, value / -step + 1);
    return count;
}

// How many pixels from (column, row) on, up to count, the walk takes surely
// inside the image; their image pixels go to out.
static int WalkSure(const FixedWalk& walk, int64_t column, int64_t row, int count, const uint32_t* origin,
                    size_t stride, uint64_t width, uint64_t height, uint32_t* out) {
    count = StepsWithin(column, walk.columnStep, width, count);
    count = StepsWithin(row, walk.rowStep, height, count);
    // Walked a margin up, a value is near a whole number where its fraction is
    // under twice the margin; elsewhere its whole part is the value's own.
    int64_t biasedColumn = column + walk.margin, biasedRow = row + walk.margin;
    uint32_t nearBelow = 2 * walk.margin;
    int walked = 0;
    for (; walked < count; walked++, biasedColumn += walk.columnStep, biasedRow += walk.rowStep) {
        if ((uint32_t)biasedColumn < nearBelow || (uint32_t)biasedRow < nearBelow) break;
        out[walked] = origin[(size_t)(biasedRow >> FIXED_SHIFT) * stride + (size_t)(biasedColumn >> FIXED_SHIFT)];
    }
    return walked;
}

// Each screen pixel shows the image pixel its centre maps back to. Along a row
// the mapped column and row are monotonic in x, however each step rounds, so
// the pixels that map inside the image form one run.
static void BlitRotatedNow(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                           int mirror) {
    const ImageView* view = FindImage(image);
    if (!view || view->width == 0 || view->height == 0 || !isfinite(scale) || !isfinite(angle) || scale == 0) return;
    double cosine = cos(angle), sine = sin(angle);
    if (cosine == 1 && sine == 0 && scale == 1) {
        // The mapping back then comes to whole-pixel offsets exactly.
        int64_t left = mirror ? (int64_t)x + cx - view->width : (int64_t)x - cx;
        BlitUpright(*view, left, (int64_t)y - cy, mirror, transparent);
        return;
    }
    double cornersX[2] = {-(double)cx, (double)view->width - cx};
    if (mirror) {
        cornersX[0] = -cornersX[0];
        cornersX[1] = -cornersX[1];
    }
    double cornersY[2] = {-(double)cy, (double)view->height - cy};
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (double cornerX : cornersX)
        for (double cornerY : cornersY) {
            double screenX = x + scale * (cornerX * cosine - cornerY * sine);
            double screenY = y + scale * (cornerX * sine + cornerY * cosine);
            minX = std::min(minX, screenX);
            maxX = std::max(maxX, screenX);
            minY = std::min(minY, screenY);
            maxY = std::max(maxY, screenY);
        }
    int firstX, lastX, firstY, lastY;
    CentreRange(minX, maxX, SCREEN_WIDTH, &firstX, &lastX);
    CentreRange(minY, maxY, SCREEN_HEIGHT, &firstY, &lastY);
    if (firstX >= lastX) return;
    RotatedRow map = {(double)cx, (double)cy, cosine, sine, scale, (double)view->width, (double)view->height,
                      mirror != 0, 0, 0, view->block->stride};
    // How far the mapped column and row move for one screen pixel to the right,
    // and which way: never down or never up (both where it stays put).
    double columnSlope = (mirror ? -cosine : cosine) / scale, rowSlope = -sine / scale;
    bool columnUp = ((cosine > 0) != (mirror != 0)) != (scale < 0), rowUp = (sine < 0) != (scale < 0);
    bool columnNeverDown = cosine == 0 || columnUp, columnNeverUp = cosine == 0 || !columnUp;
    bool rowNeverDown = sine == 0 || rowUp, rowNeverUp = sine == 0 || !rowUp;
    double reachX = std::max(fabs(firstX + 0.5 - x), fabs(lastX - 0.5 - x));
    double reachY = std::max(fabs(firstY + 0.5 - y), fabs(lastY - 0.5 - y));
    FixedWalk walk = PlanWalk(map, reachX, reachY, columnSlope, rowSlope, lastX - firstX);
    const uint32_t* origin = ImageOrigin(*view);
    const uint64_t width = (uint64_t)view->width, height = (uint64_t)view->height;
    const size_t stride = map.stride;
    uint32_t run[SCREEN_WIDTH];
    for (int screenY = firstY; screenY < lastY; screenY++) {
        double offsetY = screenY + 0.5 - y;
        map.rowSine = offsetY * sine;
        map.rowCosine = offsetY * cosine;
        // Offsets from the blit's x are exact: half-integers under 2^33.
        double offsetX = firstX + 0.5 - x;
        int64_t column = 0, row = 0;
        int screenX = firstX;
        if (walk.usable) {
            double localX = offsetX * cosine + map.rowSine, localY = map.rowCosine - offsetX * sine;
            if (scale != 1) {
                localX /= scale;
                localY /= scale;
            }
            column = (int64_t)((mirror ? cx - localX : cx + localX) * FIXED_ONE);
            row = (int64_t)((cy + localY) * FIXED_ONE);
            // Where the walk's line enters the image, less a pixel. The pixels
            // before it are skipped when the last of them is surely outside on a
            // side the mapping only moves away from going left.
            double enter = 0;
            auto entering = [&](int64_t value, int64_t step, uint64_t limit) {
                if (step > 0) enter = std::max(enter, (double)-value / (double)step);
                if (step < 0) enter = std::max(enter, ((double)limit * FIXED_ONE - (double)value) / (double)step);
            };
            entering(column, walk.columnStep, width);
            entering(row, walk.rowStep, height);
            int skip = (int)std::min(enter - 1, (double)(lastX - firstX));
            if (skip > 0) {
                int64_t columnBefore = column + (skip - 1) * walk.columnStep;
                int64_t rowBefore = row + (skip - 1) * walk.rowStep;
                int64_t wholeColumn = columnBefore >> FIXED_SHIFT, wholeRow = rowBefore >> FIXED_SHIFT;
                bool sure = !NearWhole(columnBefore, walk.margin) && !NearWhole(rowBefore, walk.margin);
                bool outsideForGood = (columnNeverDown && wholeColumn < 0) ||
                                      (columnNeverUp && wholeColumn >= (int64_t)width) ||
                                      (rowNeverDown && wholeRow < 0) || (rowNeverUp && wholeRow >= (int64_t)height);
                if (sure && outsideForGood) {
                    screenX += skip;
                    column += skip * walk.columnStep;
                    row += skip * walk.rowStep;
                }
            }
        }
        // The image pixel under screenX's centre, or OUTSIDE.
        auto mapped = [&]() -> size_t {
            if (walk.usable && !NearWhole(column, walk.margin) && !NearWhole(row, walk.margin)) {
                uint64_t wholeColumn = (uint64_t)(column >> FIXED_SHIFT), wholeRow = (uint64_t)(row >> FIXED_SHIFT);
                if ((wholeColumn >= width) | (wholeRow >= height)) return OUTSIDE;
                return wholeRow * stride + wholeColumn;
            }
            return MapBack(map, screenX + 0.5 - x);
        };
        auto step = [&](int count) {
            screenX += count;
            column += count * walk.columnStep;
            row += count * walk.rowStep;
        };
        // The pixels before the run, then the run: walked while sure, and each
        // pixel where not decided by mapped.
        while (screenX < lastX && mapped() == OUTSIDE) step(1);
        int runStart = screenX, runLength = 0;
        while (screenX < lastX) {
            if (walk.usable) {
                int walked =
                    WalkSure(walk, column, row, lastX - screenX, origin, stride, width, height, run + runLength);
                runLength += walked;
                step(walked);
                if (screenX == lastX) break;
            }
            size_t index = mapped();
            if (index == OUTSIDE) break;
            run[runLength++] = origin[index];
            step(1);
        }
        if (!runLength) continue;
        uint32_t* destination = TargetRow(screenY, runStart, runStart + runLength, !transparent && !Blending);
        DrawImageSpan(destination + runStart, run, runLength, false, transparent);
    }
}

// ---- drawing calls -----------------------------------------------------------
//
// The calls that drew the back screen since it was last cleared whole are
// kept, so that a frame drawn by the same calls as the frame presented last
// (an idle screen redrawn every pass) is neither drawn nor compared again:
// while the calls repeat those of the frame shown, their drawing waits, the
// back screen still holding that frame; at the first call that differs, or
// when anything looks at the back screen, the waiting calls are drawn.

enum CallKind { CALL_CLEAR, CALL_RECT, CALL_LINE, CALL_TEXT, CALL_BLIT, CALL_BLIT_ROTATED };
enum { CALL_VALUE_COUNT = 7, CALL_REAL_COUNT = 2, FRAME_CALL_LIMIT = 1024 };

struct DrawCall {
    CallKind kind;
    int values[CALL_VALUE_COUNT];
    double reals[CALL_REAL_COUNT];
    std::string text;
    uint32_t pen;
    bool blending;
    uint32_t opacity;
};

static bool SameCall(const DrawCall& a, const DrawCall& b) {
    return a.kind == b.kind && memcmp(a.values, b.values, sizeof a.values) == 0 &&
           memcmp(a.reals, b.reals, sizeof a.reals) == 0 && a.text == b.text && a.pen == b.pen &&
           a.blending == b.blending && a.opacity == b.opacity;
}

static std::vector<DrawCall> FrameCalls; // since the back screen was last cleared whole
static bool FrameKnown;                  // FrameCalls hold every call since that clear
static std::vector<DrawCall> ShownCalls; // those of the frame presented last
static bool ShownKnown;                  // ShownCalls hold every call of the frame presented last
static bool BackHoldsShown;              // nothing was drawn on the back screen since that present
static uint64_t ShownVisibleVersion;     // the visible screen's version once it was presented
static bool DrawingWaits;                // FrameCalls, a start of ShownCalls, are not drawn yet

static DrawCall NewCall(CallKind kind, int colour) {
    DrawCall call = {};
    call.kind = kind;
    call.pen = PenFor(colour);
    call.blending = Blending;
    call.opacity = Opacity;
    return call;
}

static void DrawNow(const DrawCall& call) {
    NoteDrawing();
    if (Target == BackScreen) BackHoldsShown = false;
    bool blendingBefore = Blending;
    uint32_t opacityBefore = Opacity;
    PenColour = call.pen;
    Blending = call.blending;
    Opacity = call.opacity;
    const int* v = call.values;
    switch (call.kind) {
    case CALL_CLEAR: ClearNow(); break;
    case CALL_RECT: RectNow(v[0], v[1], v[2], v[3], v[4]); break;
    case CALL_LINE: LineNow(v[0], v[1], v[2], v[3], v[4]); break;
    case CALL_TEXT: FontDrawText(v[0], v[1], (const unsigned char*)call.text.data(), call.text.size(), FillPenSpan); break;
    case CALL_BLIT: BlitNow(v[0], v[1], v[2], v[3]); break;
    case CALL_BLIT_ROTATED:
        BlitRotatedNow(v[0], v[1], v[2], v[3], call.reals[0], call.reals[1], v[4], v[5], v[6]);
        break;
    }
    Blending = blendingBefore;
    Opacity = opacityBefore;
}

static void DrawWaitingCalls(void) {
    if (!DrawingWaits) return;
    DrawingWaits = false;
    uint32_t* targetBefore = Target;
    Target = BackScreen;
    for (const DrawCall& call : FrameCalls) DrawNow(call);
    Target = targetBefore;
}

static void ForgetShownFrame(void) {
    DrawWaitingCalls();
    ShownKnown = false;
}

static void Draw(const DrawCall& call) {
    if (Target != BackScreen) {
        DrawNow(call);
        return;
    }
    if (call.kind == CALL_CLEAR) {
        // Calls still waiting are cleared away unseen.
        FrameCalls.assign(1, call);
        FrameKnown = true;
        DrawingWaits = !DrawEveryFrame && BackHoldsShown && ShownKnown && !ShownCalls.empty() &&
                       SameCall(call, ShownCalls[0]);
        if (!DrawingWaits) DrawNow(call);
        return;
    }
    if (FrameKnown && FrameCalls.size() < FRAME_CALL_LIMIT) {
        FrameCalls.push_back(call);
    } else {
        DrawWaitingCalls();
        FrameKnown = false;
        FrameCalls.clear();
    }
    if (DrawingWaits && FrameCalls.size() <= ShownCalls.size() && SameCall(call, ShownCalls[FrameCalls.size() - 1]))
        return;
    if (DrawingWaits) DrawWaitingCalls();
    else DrawNow(call);
}

void GfxClearTarget(void) { Draw(NewCall(CALL_CLEAR, 0)); }

void GfxRect(int x1, int y1, int x2, int y2, int colour, int filled) {
    DrawCall call = NewCall(CALL_RECT, colour);
    int values[] = {x1, y1, x2, y2, filled};
    memcpy(call.values, values, sizeof values);
    Draw(call);
}

void GfxLine(int x1, int y1, int x2, int y2, int colour, int thickness) {
    DrawCall call = NewCall(CALL_LINE, colour);
    int values[] = {x1, y1, x2, y2, thickness};
    memcpy(call.values, values, sizeof values);
    Draw(call);
}

void GfxPrintAt(int x, int y, int colour, const char* format, ...) {
    char text[PRINT_BUFFER_BYTES];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length <= 0) return;
    DrawCall call = NewCall(CALL_TEXT, colour);
    call.values[0] = x;
    call.values[1] = y;
    call.text.assign(text, std::min<size_t>((size_t)length, sizeof text - 1));
    Draw(call);
}

void GfxBlit(int x, int y, int image, int colourKeyOn) {
    DrawCall call = NewCall(CALL_BLIT, 0);
    int values[] = {x, y, image, colourKeyOn};
    memcpy(call.values, values, sizeof values);
    Draw(call);
}

void GfxBlitRotated(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                    int mirror) {
    DrawCall call = NewCall(CALL_BLIT_ROTATED, 0);
    int values[] = {x, y, cx, cy, image, transparent, mirror};
    memcpy(call.values, values, sizeof values);
    call.reals[0] = scale;
    call.reals[1] = angle;
    Draw(call);
}

// A present swaps the two screens; the new back screen's rows read as the frame
// shown until drawn on.
void GfxPresent(void) {
    bool repeated = DrawingWaits && FrameCalls.size() == ShownCalls.size();
    if (!repeated) DrawWaitingCalls();
    DrawingWaits = false;
    // A repeated frame is on the back screen already: it is shown again only
    // where the visible screen was drawn on since.
    if (!repeated || VisibleVersion != ShownVisibleVersion) {
        for (int y = 0; y < SCREEN_HEIGHT; y++) KeepRow(y);
        bool onBack = Target == BackScreen;
        std::swap(BackScreen, VisibleScreen);
        SelectScreen(onBack);
        std::fill(std::begin(BackRows), std::end(BackRows), BackRow{0, 0, REST_SHOWN});
        VisibleVersion++;
    }
    if (!repeated) {
        ShownKnown = FrameKnown;
        if (FrameKnown) ShownCalls = FrameCalls;
    }
    BackHoldsShown = true;
    ShownVisibleVersion = VisibleVersion;
    PresentCount++;
    FinishPresent();
}
