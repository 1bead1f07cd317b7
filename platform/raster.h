// The two screens drawn on, the pen, and the shapes and text drawn with it.
// Shared by the renderer's files.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "screen.h"

enum { MAX_OPACITY = 255 };

// What a drawing call draws with: shapes and text in the colour (XRGB8888),
// and everything blended at the opacity while blending is on.
struct Pen {
    uint32_t colour;
    bool blending;
    uint32_t opacity;
};

static inline uint32_t BlendChannel(uint32_t source, uint32_t destination, uint32_t opacity, int shift) {
    uint32_t s = (source >> shift) & 255, d = (destination >> shift) & 255;
    return ((s * opacity + d * (MAX_OPACITY - opacity)) / MAX_OPACITY) << shift;
}

// What the target pixel becomes when rgb is blended over it.
static inline uint32_t Blended(uint32_t rgb, uint32_t destination, uint32_t opacity) {
    return BlendChannel(rgb, destination, opacity, 16) | BlendChannel(rgb, destination, opacity, 8) |
           BlendChannel(rgb, destination, opacity, 0);
}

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

extern uint32_t* BackScreen;
extern uint32_t* VisibleScreen;
extern uint32_t* Target; // one of the two
extern BackRow BackRows[SCREEN_HEIGHT];

// Makes pixels [from, to) of back row y ready to draw on, with the pixels
// between them and the written run filled in so that the run stays one; those
// in [from, to) are left alone where the drawing overwrites every one of them.
void ReadyRow(int64_t y, int64_t from, int64_t to, bool overwritten);

// Row y of the target, ready for drawing on pixels [from, to).
inline uint32_t* TargetRow(int64_t y, int64_t from, int64_t to, bool overwritten) {
    const BackRow& row = BackRows[y];
    if (Target == BackScreen && (row.left > from || row.right < to)) ReadyRow(y, from, to, overwritten);
    return &Target[y * SCREEN_WIDTH];
}

// Grows whenever anything is drawn on the visible screen or presented to it.
uint64_t VisibleScreenVersion(void);

void SelectScreen(bool back);
bool TargetIsBack(void);
void KeepAllRows(void);  // every back row filled in whole
void NoteDrawing(void);  // before each drawing call, for a drawing on the visible screen
void ShowBackScreen(void); // swaps the screens; the new back rows read as the frame shown

void ClearNow(void);
void RectNow(Pen pen, int x1, int y1, int x2, int y2, int filled);
void LineNow(Pen pen, int x1, int y1, int x2, int y2, int thickness);
void TextNow(Pen pen, int x, int y, const char* text, size_t length);
