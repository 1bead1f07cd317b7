// The software renderer behind every Gfx call. What a caller sets is kept
// here; each drawing call goes to the frame record (frame_record.cpp) with the
// pen in force, and is drawn by raster.cpp, blit.cpp and blit_rotated.cpp;
// images are kept by images.cpp.
#include "renderer.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <algorithm>

#include "font.h"
#include "frame_record.h"
#include "images.h"
#include "raster.h"
#include "platform.h"

enum { PRINT_BUFFER_BYTES = 1024 };

static ColourFormat CurrentColourFormat = COLOUR_RGB565;
static bool Blending;
static uint32_t Opacity = MAX_OPACITY;
static void (*RestoreRoutine)(void);
static uint64_t PresentCount;

int RendererStart(void) { return FontStart(); }

void RendererStop(void) {
    ForgetShownFrame();
    FreeAllImages(false);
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
uint64_t RendererVisibleVersion(void) { return VisibleScreenVersion(); }
uint64_t RendererPresentCount(void) { return PresentCount; }
void RendererDrawEveryFrame(bool on) { RecordDrawEveryFrame(on); }

const uint32_t* RendererTargetPixels(int which) {
    DrawWaitingCalls();
    if (which == GFX_BACK_SCREEN) {
        KeepAllRows();
        return BackScreen;
    }
    if (which == GFX_VISIBLE_SCREEN) return VisibleScreen;
    return nullptr;
}

// ---- state -----------------------------------------------------------------

// The screen is always 320x240; the backend sets the colour format.
void GfxSetScreenMode(int, int, int, int) {}

void GfxSetRestoreHandler(void (*routine)(void)) { RestoreRoutine = routine; }

// The fonts are 10-pixel bitmaps: there is no other size.
void GfxSetTextSize(int) {}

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

// Freeing them first draws the calls waiting on them, and forgets the frame
// shown, whose calls name them.
void GfxFreeAllImages(int logEach) {
    ForgetShownFrame();
    FreeAllImages(logEach);
}

// ---- drawing calls ---------------------------------------------------------

// A colour is read by the format in force now, whatever format it was made in.
static uint32_t PenColour(int colour) {
    uint32_t packed = (uint32_t)colour;
    if (CurrentColourFormat == COLOUR_XRGB8888) return packed & 0xFFFFFF;
    uint32_t r = (packed >> 11) & 31, g = (packed >> 5) & 63, b = packed & 31;
    return ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
}

static DrawCall NewCall(CallKind kind, int colour) {
    DrawCall call = {};
    call.kind = kind;
    call.pen = {PenColour(colour), Blending, Opacity};
    return call;
}

template <size_t count> static DrawCall CallOf(CallKind kind, int colour, const int (&values)[count]) {
    static_assert(count <= CALL_VALUE_COUNT, "a call keeps so many values");
    DrawCall call = NewCall(kind, colour);
    memcpy(call.values, values, sizeof values);
    return call;
}

void GfxClearTarget(void) { RecordCall(NewCall(CALL_CLEAR, 0)); }

void GfxRect(int x1, int y1, int x2, int y2, int colour, int filled) {
    int values[] = {x1, y1, x2, y2, filled};
    RecordCall(CallOf(CALL_RECT, colour, values));
}

void GfxLine(int x1, int y1, int x2, int y2, int colour, int thickness) {
    int values[] = {x1, y1, x2, y2, thickness};
    RecordCall(CallOf(CALL_LINE, colour, values));
}

void GfxPrintAt(int x, int y, int colour, const char* format, ...) {
    char text[PRINT_BUFFER_BYTES];
    va_list arguments;
    va_start(arguments, format);
    int length = vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length <= 0) return;
    int values[] = {x, y};
    DrawCall call = CallOf(CALL_TEXT, colour, values);
    call.text.assign(text, std::min<size_t>((size_t)length, sizeof text - 1));
    RecordCall(call);
}

void GfxBlit(int x, int y, int image, int colourKeyOn) {
    int values[] = {x, y, image, colourKeyOn};
    RecordCall(CallOf(CALL_BLIT, 0, values));
}

void GfxBlitRotated(int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                    int mirror) {
    int values[] = {x, y, cx, cy, image, transparent, mirror};
    DrawCall call = CallOf(CALL_BLIT_ROTATED, 0, values);
    call.reals[0] = scale;
    call.reals[1] = angle;
    RecordCall(call);
}

// A present swaps the two screens; the new back screen's rows read as the frame
// shown until drawn on.
void GfxPresent(void) {
    PresentRecordedFrame();
    PresentCount++;
    BackendPresent();
}
