// The two 320x240 XRGB8888 screens and their back rows; fills, rectangles,
// lines and the spans of text.
#include "raster.h"

#include <stdlib.h>
#include <string.h>
#include <wchar.h>
#include <algorithm>
#include <iterator>

#include "font.h"

// Rows are filled with wmemset, the library's widest store of a 32-bit value;
// runs shorter than WIDE_FILL pixels (glyph rows, outlines) are not worth its call.
enum { WIDE_FILL = 16 };
static_assert(sizeof(wchar_t) == sizeof(uint32_t), "wchar_t holds a pixel");

static uint32_t Screens[2][SCREEN_WIDTH * SCREEN_HEIGHT];
uint32_t* BackScreen = Screens[0];
uint32_t* VisibleScreen = Screens[1];
uint32_t* Target = BackScreen;
BackRow BackRows[SCREEN_HEIGHT]; // all black, none written
static uint64_t VisibleVersion;

uint64_t VisibleScreenVersion(void) { return VisibleVersion; }

void SelectScreen(bool back) { Target = back ? BackScreen : VisibleScreen; }
bool TargetIsBack(void) { return Target == BackScreen; }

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

void ReadyRow(int64_t y, int64_t from, int64_t to, bool overwritten) {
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

static void KeepRow(int64_t y) { ReadyRow(y, 0, SCREEN_WIDTH, false); }

void KeepAllRows(void) {
    for (int y = 0; y < SCREEN_HEIGHT; y++) KeepRow(y);
}

// Before the visible screen changes, the back rows still showing it copy it.
void NoteDrawing(void) {
    if (Target != VisibleScreen) return;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        if (BackRows[y].rest == REST_SHOWN) KeepRow(y);
    VisibleVersion++;
}

void ShowBackScreen(void) {
    KeepAllRows();
    bool onBack = Target == BackScreen;
    std::swap(BackScreen, VisibleScreen);
    SelectScreen(onBack);
    std::fill(std::begin(BackRows), std::end(BackRows), BackRow{0, 0, REST_SHOWN});
    VisibleVersion++;
}

// A clear of the back screen writes nothing: its rows read black until drawn.
void ClearNow(void) {
    if (Target == BackScreen) {
        std::fill(std::begin(BackRows), std::end(BackRows), BackRow{0, 0, REST_BLACK});
        return;
    }
    memset(VisibleScreen, 0, sizeof Screens[0]);
}

// ---- fills -----------------------------------------------------------------

// Pixels left <= x < right of row y in the pen colour, all on the screen.
static inline void FillPenRow(const Pen& pen, int64_t y, int64_t left, int64_t right) {
    uint32_t* row = TargetRow(y, left, right, !pen.blending);
    if (pen.blending)
        for (int64_t x = left; x < right; x++) row[x] = Blended(pen.colour, row[x], pen.opacity);
    else if (right - left < WIDE_FILL)
        for (int64_t x = left; x < right; x++) row[x] = pen.colour;
    else
        wmemset((wchar_t*)row + left, (wchar_t)pen.colour, (size_t)(right - left));
}

// Fills left <= x < right, top <= y < bottom in the pen colour, clipped.
static void FillPen(Pen pen, int64_t left, int64_t top, int64_t right, int64_t bottom) {
    left = std::max<int64_t>(left, 0);
    top = std::max<int64_t>(top, 0);
    right = std::min<int64_t>(right, SCREEN_WIDTH);
    bottom = std::min<int64_t>(bottom, SCREEN_HEIGHT);
    if (left >= right || top >= bottom) return;
    for (int64_t y = top; y < bottom; y++) FillPenRow(pen, y, left, right);
}

// ---- shapes ----------------------------------------------------------------

void RectNow(Pen pen, int x1, int y1, int x2, int y2, int filled) {
    int64_t left = std::min(x1, x2), right = std::max(x1, x2);
    int64_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    if (left == right || top == bottom) return;
    if (filled) {
        FillPen(pen, left, top, right, bottom);
        return;
    }
    // Each border pixel once, so that a blended outline is even.
    FillPen(pen, left, top, right, top + 1);
    if (bottom - top > 1) FillPen(pen, left, bottom - 1, right, bottom);
    if (bottom - top > 2) {
        FillPen(pen, left, top + 1, left + 1, bottom - 1);
        if (right - left > 1) FillPen(pen, right - 1, top + 1, right, bottom - 1);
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
void LineNow(Pen pen, int x1, int y1, int x2, int y2, int thickness) {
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
            FillPen(pen, firstMajor, minorStart - before, lastMajor + 1, minorStart + after + 1);
        else
            FillPen(pen, minorStart - before, firstMajor, minorStart + after + 1, lastMajor + 1);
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
            FillPen(pen, major, low, major + 1, high + 1);
        else
            FillPen(pen, low, major, high + 1, major + 1);
    }
}

// ---- text ------------------------------------------------------------------

static Pen InkPen; // the pen of the text being drawn

static void FillInkSpan(int64_t x, int64_t y, int64_t length) {
    int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + length, SCREEN_WIDTH);
    if (y >= 0 && y < SCREEN_HEIGHT && left < right) FillPenRow(InkPen, y, left, right);
}

void TextNow(Pen pen, int x, int y, const char* text, size_t length) {
    InkPen = pen;
    FontDrawText(x, y, (const unsigned char*)text, length, FillInkSpan);
}
