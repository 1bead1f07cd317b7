// The real backend: an SDL2 window showing the software renderer's visible
// screen, keyboard and mouse input, the typed-character queue and the clocks.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <iconv.h>
#include <stdio.h>
#include <string.h>

#include "input_latch.h"
#include "platform.h"
#include "renderer.h"

enum {
    TITLE_SIZE = 256,
    WINDOW_SCALE_MAX = 3,
    DESKTOP_MARGIN = 64, // room left around the window for its frame and the desktop's panels
    TYPED_QUEUE_SIZE = 256,
    INPUT_POLL_MS = 10,
    CLIENT_LIST_MAX = 4096,
};

// The renderer's visible screen, XRGB8888, as SDL names it.
static const uint32_t SCREEN_FORMAT = SDL_PIXELFORMAT_RGB888;

// Bytes the typed-character queue gets for keys that type no text.
enum {
    TYPED_BACKSPACE = 8,
    TYPED_TAB = 9,
    TYPED_ENTER = 13,
    TYPED_DELETE = 16,
    TYPED_ESCAPE = 27,
    TYPED_RIGHT = 28,
    TYPED_LEFT = 29,
    TYPED_UP = 30,
    TYPED_DOWN = 31,
};

// Code 0 is KeyCodeOf's answer for an unmapped key, so no entry may use it.
struct KeyCodeEntry {
    SDL_Scancode scancode;
    unsigned char code;
};

// SDL scancodes to DirectInput keyboard codes.
static const KeyCodeEntry KeyCodes[] = {
    {SDL_SCANCODE_ESCAPE, 0x01},
    {SDL_SCANCODE_1, 0x02},
    {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},
    {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},
    {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},
    {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},
    {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},
    {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_BACKSPACE, 0x0E},
    {SDL_SCANCODE_TAB, 0x0F},
    {SDL_SCANCODE_Q, 0x10},
    {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},
    {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},
    {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},
    {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},
    {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A},
    {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_RETURN, 0x1C},
    {SDL_SCANCODE_LCTRL, 0x1D},
    {SDL_SCANCODE_A, 0x1E},
    {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},
    {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},
    {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},
    {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},
    {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},
    {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_LSHIFT, 0x2A},
    {SDL_SCANCODE_BACKSLASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},
    {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},
    {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},
    {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},
    {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},
    {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_RSHIFT, 0x36},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37},
    {SDL_SCANCODE_LALT, 0x38},
    {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, 0x3A},
    {SDL_SCANCODE_F1, 0x3B},
    {SDL_SCANCODE_F2, 0x3C},
    {SDL_SCANCODE_F3, 0x3D},
    {SDL_SCANCODE_F4, 0x3E},
    {SDL_SCANCODE_F5, 0x3F},
    {SDL_SCANCODE_F6, 0x40},
    {SDL_SCANCODE_F7, 0x41},
    {SDL_SCANCODE_F8, 0x42},
    {SDL_SCANCODE_F9, 0x43},
    {SDL_SCANCODE_F10, 0x44},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
    {SDL_SCANCODE_SCROLLLOCK, 0x46},
    {SDL_SCANCODE_KP_7, 0x47},
    {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},
    {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},
    {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},
    {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},
    {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},
    {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},
    {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_F11, 0x57},
    {SDL_SCANCODE_F12, 0x58},
    {SDL_SCANCODE_F13, 0x64},
    {SDL_SCANCODE_F14, 0x65},
    {SDL_SCANCODE_F15, 0x66},
    {SDL_SCANCODE_INTERNATIONAL2, 0x70}, // katakana / hiragana
    {SDL_SCANCODE_INTERNATIONAL1, 0x73}, // ro
    {SDL_SCANCODE_INTERNATIONAL4, 0x79}, // henkan
    {SDL_SCANCODE_INTERNATIONAL5, 0x7B}, // muhenkan
    {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, // yen
    {SDL_SCANCODE_KP_EQUALS, 0x8D},
    {SDL_SCANCODE_AUDIOPREV, 0x90},
    {SDL_SCANCODE_AUDIONEXT, 0x99},
    {SDL_SCANCODE_KP_ENTER, 0x9C},
    {SDL_SCANCODE_RCTRL, 0x9D},
    {SDL_SCANCODE_MUTE, 0xA0},
    {SDL_SCANCODE_CALCULATOR, 0xA1},
    {SDL_SCANCODE_AUDIOPLAY, 0xA2},
    {SDL_SCANCODE_AUDIOSTOP, 0xA4},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
    {SDL_SCANCODE_VOLUMEUP, 0xB0},
    {SDL_SCANCODE_AC_HOME, 0xB2},
    {SDL_SCANCODE_KP_COMMA, 0xB3},
    {SDL_SCANCODE_KP_DIVIDE, 0xB5},
    {SDL_SCANCODE_PRINTSCREEN, 0xB7},
    {SDL_SCANCODE_RALT, 0xB8},
    {SDL_SCANCODE_PAUSE, 0xC5},
    {SDL_SCANCODE_HOME, 0xC7},
    {SDL_SCANCODE_UP, 0xC8},
    {SDL_SCANCODE_PAGEUP, 0xC9},
    {SDL_SCANCODE_LEFT, 0xCB},
    {SDL_SCANCODE_RIGHT, 0xCD},
    {SDL_SCANCODE_END, 0xCF},
    {SDL_SCANCODE_DOWN, 0xD0},
    {SDL_SCANCODE_PAGEDOWN, 0xD1},
    {SDL_SCANCODE_INSERT, 0xD2},
    {SDL_SCANCODE_DELETE, 0xD3},
    {SDL_SCANCODE_LGUI, 0xDB},
    {SDL_SCANCODE_RGUI, 0xDC},
    {SDL_SCANCODE_APPLICATION, 0xDD},
    {SDL_SCANCODE_POWER, 0xDE},
    {SDL_SCANCODE_SLEEP, 0xDF},
    {SDL_SCANCODE_AC_SEARCH, 0xE5},
    {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
    {SDL_SCANCODE_AC_REFRESH, 0xE7},
    {SDL_SCANCODE_AC_STOP, 0xE8},
    {SDL_SCANCODE_AC_FORWARD, 0xE9},
    {SDL_SCANCODE_AC_BACK, 0xEA},
    {SDL_SCANCODE_COMPUTER, 0xEB},
    {SDL_SCANCODE_MAIL, 0xEC},
    {SDL_SCANCODE_MEDIASELECT, 0xED},
};

// The bytes used are all below 32, so they cannot be mistaken for printable text or for either
// half of a two-byte Shift-JIS character.
struct TypedKey {
    SDL_Scancode scancode;
    unsigned char byte;
};

// Both Enter keys type 13 here, though the key table keeps them apart as 0x1C and 0x9C.
static const TypedKey TypedKeys[] = {
    {SDL_SCANCODE_BACKSPACE, TYPED_BACKSPACE},
    {SDL_SCANCODE_TAB, TYPED_TAB},
    {SDL_SCANCODE_RETURN, TYPED_ENTER},
    {SDL_SCANCODE_KP_ENTER, TYPED_ENTER},
    {SDL_SCANCODE_ESCAPE, TYPED_ESCAPE},
    {SDL_SCANCODE_DELETE, TYPED_DELETE},
    {SDL_SCANCODE_RIGHT, TYPED_RIGHT},
    {SDL_SCANCODE_LEFT, TYPED_LEFT},
    {SDL_SCANCODE_UP, TYPED_UP},
    {SDL_SCANCODE_DOWN, TYPED_DOWN},
};

static char WindowTitle[TITLE_SIZE];
static SDL_Window* MainWindow;
static bool FullScreenByWindowManager; // else full screen is only a window of the display's size
static iconv_t TextToShiftJis = (iconv_t)-1;
static bool InWindow;
static bool WindowClosed;
static bool Minimised;
static bool Focused = true;
static bool WasInactive;
static bool RestorePending;
static Window MainXWindow;
static bool DestroyedByOtherClient;
static XErrorHandler XlibErrorHandler;
// The frame last sent to the X server, and the renderer's version it was.
static uint64_t ShownVersion;
static uint32_t ShownPixels[SCREEN_WIDTH * SCREEN_HEIGHT];
static uint32_t PressCount;

// A ring: the TypedCount waiting bytes start at TypedFirst and run on past the end to index 0.
static unsigned char TypedQueue[TYPED_QUEUE_SIZE];
static int TypedFirst;
static int TypedCount;

// Where the screen lies in a window of a given size: scaled by the largest
// whole number that fits, at least 1, and centred.
struct ScreenPlace {
    // At least 1, which keeps the mouse position's division by it defined.
    int scale;
    // Can be negative, as can top, when the window is smaller than the screen.
    int left;
    int top;
};

// If the screen were 640 by 480, a 1920 by 1080 window would give min(3, 2) = 2, left (1920 -
// 1280) / 2 = 320 and top (1080 - 960) / 2 = 60. A size of 0 by 0 still gives scale 1.
static ScreenPlace PlaceScreen(int width, int height) {
    int scale = SDL_max(1, SDL_min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT));
    return {scale, (width - SCREEN_WIDTH * scale) / 2, (height - SCREEN_HEIGHT * scale) / 2};
}

// Each screen pixel, already in the window's format, becomes a square of
// scale x scale window pixels.
template <typename Pixel>
static void ScaleInto(SDL_Surface* surface, ScreenPlace place, const Pixel* pixels) {
    size_t rowBytes = (size_t)SCREEN_WIDTH * place.scale * sizeof(Pixel);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        char* first = (char*)surface->pixels + (size_t)(place.top + y * place.scale) * surface->pitch;
        Pixel* out = (Pixel*)first + place.left;
        for (const Pixel* in = pixels + y * SCREEN_WIDTH; in < pixels + (y + 1) * SCREEN_WIDTH; in++)
            for (int copy = 0; copy < place.scale; copy++) *out++ = *in;
        for (int copy = 1; copy < place.scale; copy++)
            memcpy(first + (size_t)copy * surface->pitch + (size_t)place.left * sizeof(Pixel),
                   first + (size_t)place.left * sizeof(Pixel), rowBytes);
    }
}

// The screen converted once to the window's format where that is not the
// renderer's own, then scaled; false for a format of another pixel size.
static bool ScaleVisibleInto(SDL_Surface* surface, ScreenPlace place) {
    const uint32_t* visible = RendererVisiblePixels();
    uint32_t format = surface->format->format;
    if (format == SCREEN_FORMAT) {
        ScaleInto(surface, place, visible);
        return true;
    }
    static uint32_t converted[SCREEN_WIDTH * SCREEN_HEIGHT];
    int bytes = surface->format->BytesPerPixel;
    if ((bytes != (int)sizeof(uint16_t) && bytes != (int)sizeof(uint32_t)) ||
        SDL_ConvertPixels(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_FORMAT, visible, SCREEN_WIDTH * sizeof(uint32_t),
                          format, converted, SCREEN_WIDTH * bytes) != 0)
        return false;
    if (bytes == (int)sizeof(uint16_t)) ScaleInto(surface, place, (const uint16_t*)converted);
    else ScaleInto(surface, place, converted);
    return true;
}

// SDL's own scaling clips the screen to a window smaller than it, and takes
// the formats of other pixel sizes.
static bool BlitVisibleScaled(SDL_Surface* surface, SDL_Rect* screen) {
    // Wraps the renderer's pixels without copying them. The cast is only to suit SDL's signature,
    // as a blit just reads its source.
    SDL_Surface* visible = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(RendererVisiblePixels()),
                                                              SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                                              SCREEN_WIDTH * (int)sizeof(uint32_t), SCREEN_FORMAT);
    bool blitted = visible && SDL_BlitScaled(visible, NULL, surface, screen) == 0;
    // Frees the wrapper but not the renderer's pixels, which SDL does not own. NULL is accepted,
    // so a failed creation needs no separate path.
    SDL_FreeSurface(visible);
    return blitted;
}

// The window surface is the window's own pixels: no OpenGL, nothing to set up
// but shared memory. SDL makes it anew whenever the window's size changes.
static void PresentVisible(void) {
    SDL_Surface* surface = MainWindow ? SDL_GetWindowSurface(MainWindow) : NULL;
    if (!surface) return;
    ScreenPlace place = PlaceScreen(surface->w, surface->h);
    SDL_Rect screen = {place.left, place.top, SCREEN_WIDTH * place.scale, SCREEN_HEIGHT * place.scale};
    const SDL_Rect borders[] = {
        {0, 0, surface->w, screen.y},
        {0, screen.y + screen.h, surface->w, surface->h - screen.y - screen.h},
        {0, screen.y, screen.x, screen.h},
        {screen.x + screen.w, screen.y, surface->w - screen.x - screen.w, screen.h},
    };
    SDL_FillRects(surface, borders, SDL_arraysize(borders), SDL_MapRGB(surface->format, 0, 0, 0));
    bool fits = place.left >= 0 && place.top >= 0;
    if (!(fits && ScaleVisibleInto(surface, place)) && !BlitVisibleScaled(surface, &screen)) return;
    if (SDL_UpdateWindowSurface(MainWindow) != 0) return;
    ShownVersion = RendererVisibleVersion();
    memcpy(ShownPixels, RendererVisiblePixels(), sizeof ShownPixels);
}

// A frame the X server already shows is not sent again.
static void ShowVisibleIfChanged(void) {
    if (RendererVisibleVersion() == ShownVersion) return;
    if (memcmp(RendererVisiblePixels(), ShownPixels, sizeof ShownPixels) == 0) {
        ShownVersion = RendererVisibleVersion();
        return;
    }
    PresentVisible();
}

static void DrainEvents(void);

// Presses made during presents alone are taken before the pass they fall in ends.
void BackendPresent(void) {
    if (LatchPresentEndsPass()) DrainEvents();
    ShowVisibleIfChanged();
    LatchTimePasses();
    LatchPresentDone();
}

// The window surface has no wait for the vertical blank: presents never wait, and the editor paces itself.
void GfxSetVBlankWait(int on) {
    (void)on;
}

// ---- typed characters ----------------------------------------------------------

static void QueueBytes(const unsigned char* bytes, int count) {
    // All or nothing, so a two-byte character is never cut in half: with 255 bytes waiting it is
    // dropped, while a single byte still fits.
    if (TypedCount + count > TYPED_QUEUE_SIZE) return;
    for (int i = 0; i < count; i++) {
        // With TypedFirst 250 and TypedCount 10 the next byte goes to 260 % 256 = 4.
        TypedQueue[(TypedFirst + TypedCount) % TYPED_QUEUE_SIZE] = bytes[i];
        TypedCount++;
    }
}

// The high bits of a UTF-8 lead byte give the length: 0xE3 & 0xF0 is 0xE0, so three bytes.
static int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    // A stray continuation or invalid byte counts as one, so QueueText still moves on and leaves
    // it to iconv to reject.
    return 1;
}

// One character at a time, so that a character with no Shift-JIS code drops alone.
static void QueueText(const char* text) {
    if (TextToShiftJis == (iconv_t)-1) return;
    size_t left = strlen(text);
    const char* next = text;
    while (left > 0) {
        size_t length = (size_t)Utf8SequenceLength((unsigned char)*next);
        // A sequence cut short by the end of the string must not be read past its terminator.
        if (length > left) length = left;
        char* in = const_cast<char*>(next);
        size_t inLeft = length;
        char converted[8];
        char* out = converted;
        size_t outLeft = sizeof converted;
        // After a failure the call with NULLs puts the converter back in its initial state, so one
        // bad character does not affect the next. Nothing is queued for it.
        if (iconv(TextToShiftJis, &in, &inLeft, &out, &outLeft) == (size_t)-1)
            iconv(TextToShiftJis, NULL, NULL, NULL, NULL);
        else
            QueueBytes((const unsigned char*)converted, (int)(out - converted));
        // Steps by the sequence length, not by what iconv consumed, so a rejected character is
        // skipped whole.
        next += length;
        left -= length;
    }
}

// ---- events --------------------------------------------------------------------

static int KeyCodeOf(SDL_Scancode scancode) {
    for (const KeyCodeEntry& key : KeyCodes)
        if (key.scancode == scancode) return key.code;
    return 0;
}

static void HandleKeyDown(const SDL_KeyboardEvent& key) {
    int code = KeyCodeOf(key.keysym.scancode);
    // A key forgotten at a display switch stays released however long it repeats.
    if (code && !(key.repeat && !LatchedKeys.held[code])) LatchPress(&LatchedKeys, code);
    if (!key.repeat) PressCount++;
    if (key.keysym.mod & KMOD_ALT) return;
    for (const TypedKey& typed : TypedKeys)
        if (typed.scancode == key.keysym.scancode) QueueBytes(&typed.byte, 1);
}

static void HandleKeyUp(const SDL_KeyboardEvent& key) {
    int code = KeyCodeOf(key.keysym.scancode);
    if (code) LatchRelease(&LatchedKeys, code);
}

// Other buttons give 0: they are never reported as held, but HandleButton still counts their
// presses.
static int ButtonBit(uint8_t button) {
    if (button == SDL_BUTTON_LEFT) return INPUT_MOUSE_LEFT;
    if (button == SDL_BUTTON_RIGHT) return INPUT_MOUSE_RIGHT;
    return 0;
}

static void HandleButton(const SDL_MouseButtonEvent& button) {
    int bit = ButtonBit(button.button);
    if (!bit) return;
    if (button.state == SDL_PRESSED) {
        LatchPress(&LatchedButtons, bit);
        PressCount++;
        SDL_CaptureMouse(SDL_TRUE);
    } else {
        LatchRelease(&LatchedButtons, bit);
        if (!LatchAnyHeld(&LatchedButtons)) SDL_CaptureMouse(SDL_FALSE);
    }
}

// Losing the focus makes only full screen inactive; in a window the program runs on until it is
// minimised.
static bool WindowInactive(void) {
    return Minimised || (!InWindow && !Focused);
}

static void HandleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: WindowClosed = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Focused = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Focused = false; break;
    case SDL_WINDOWEVENT_MINIMIZED: Minimised = true; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        Minimised = false;
        PresentVisible();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: PresentVisible(); break;
    }
    bool inactive = WindowInactive();
    if (WasInactive && !inactive && !InWindow) RestorePending = true;
    WasInactive = inactive;
}

// Destroyed by another client: closed, as by its close button.
static void HandleSystemEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == MainXWindow)
        WindowClosed = DestroyedByOtherClient = true;
}

static void HandleEvent(const SDL_Event& event) {
    switch (event.type) {
    case SDL_QUIT: WindowClosed = true; break;
    case SDL_SYSWMEVENT: HandleSystemEvent(*event.syswm.msg); break;
    case SDL_WINDOWEVENT: HandleWindowEvent(event.window); break;
    case SDL_KEYDOWN: HandleKeyDown(event.key); break;
    case SDL_KEYUP: HandleKeyUp(event.key); break;
    case SDL_TEXTINPUT: QueueText(event.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: HandleButton(event.button); break;
    }
}

// Once a millisecond at most: the readings of one pass follow each other
// within microseconds, and each asks the X server for its events.
static void DrainEvents(void) {
    static uint64_t lastDrainMs = UINT64_MAX;
    uint64_t now = SDL_GetTicks64();
    if (now == lastDrainMs) return;
    lastDrainMs = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

static void NoteWindowGone(void);

// The wait looks up now and then whether the window is still there, since its
// destruction by another client can come with no event the editor sees.
static void WaitWhileInactive(void) {
    enum { INACTIVE_CHECK_MS = 100 };
    SDL_Event event;
    while (!WindowClosed && WindowInactive()) {
        if (SDL_WaitEventTimeout(&event, INACTIVE_CHECK_MS))
            HandleEvent(event);
        else
            NoteWindowGone();
    }
}

// ---- system --------------------------------------------------------------------

void SysSetWindowTitle(const char* title) {
    snprintf(WindowTitle, sizeof WindowTitle, "%s", title);
    if (MainWindow) SDL_SetWindowTitle(MainWindow, WindowTitle);
}

// Has no effect in this backend.
void SysSetLogOutput(int on) {
    (void)on;
}

// SysStartup needs a display before the window exists, so display 0 stands in then, and also when
// SDL cannot tell.
static int WindowDisplay(void) {
    int display = MainWindow ? SDL_GetWindowDisplayIndex(MainWindow) : 0;
    return display < 0 ? 0 : display;
}

// The largest whole-number scale, up to 3, at which the window fits the desktop.
static int WindowScale(void) {
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(WindowDisplay(), &desktop) != 0) return 1;
    int scale = WINDOW_SCALE_MAX;
    // If the screen were 640 by 480 and the usable desktop 1920 by 1040, the limits would be 1856
    // by 976: 3 is too big, 2 gives 1280 by 960 and is taken. Scale 1 is used even if it does not
    // fit.
    while (scale > 1 && (SCREEN_WIDTH * scale > desktop.w - DESKTOP_MARGIN ||
                         SCREEN_HEIGHT * scale > desktop.h - DESKTOP_MARGIN))
        scale--;
    return scale;
}

static SDL_Rect DisplayBounds(void) {
    // Stands as the answer if the query below fails, as its result is not checked.
    SDL_Rect bounds = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(WindowDisplay(), &bounds);
    return bounds;
}

// SDL falls back to drivers that show nothing when no display can be reached.
static bool HasRealDisplay(void) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

static Display* XDisplayOf(SDL_Window* window) {
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11) return NULL;
    return system.info.x11.display;
}

// A window's property of that type and format, up to length items, or NULL with
// a count of 0; the caller XFrees what it returns.
static unsigned char* WindowProperty(Display* display, Window window, Atom property, long length, Atom type,
                                     int format, unsigned long* count) {
    Atom typeFound = None;
    int formatFound = 0;
    unsigned long left = 0;
    unsigned char* value = NULL;
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &typeFound, &formatFound, count, &left,
                           &value) == Success && value && formatFound == format)
        return value;
    if (value) XFree(value);
    *count = 0;
    return NULL;
}

static bool RootHasWindowProperty(Display* display, const char* name) {
    Atom property = XInternAtom(display, name, True);
    if (property == None) return false;
    unsigned long count = 0;
    unsigned char* value = WindowProperty(display, DefaultRootWindow(display), property, 1, XA_WINDOW, 32, &count);
    if (value) XFree(value);
    return count == 1;
}

// A window manager that follows the desktop standards names itself on the root window.
static bool WindowManagerRuns(void) {
    Display* display = XDisplayOf(MainWindow);
    return !display || RootHasWindowProperty(display, "_NET_SUPPORTING_WM_CHECK");
}

static bool WindowTitled(Display* display, Window window, const char* title) {
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    unsigned long count = 0;
    unsigned char* value = WindowProperty(display, window, netName, TITLE_SIZE, utf8, 8, &count);
    bool titled = value && count == strlen(title) && memcmp(value, title, count) == 0;
    if (value) XFree(value);
    char* name = NULL;
    if (!titled && XFetchName(display, window, &name) && name) titled = strcmp(name, title) == 0;
    if (name) XFree(name);
    return titled;
}

// The windows a window manager lists as its clients, else the root's shown children.
static bool WindowTitledOnDisplay(Display* display, const char* title) {
    Window root = DefaultRootWindow(display);
    Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
    unsigned long count = 0;
    unsigned char* value =
        clientList != None ? WindowProperty(display, root, clientList, CLIENT_LIST_MAX, XA_WINDOW, 32, &count) : NULL;
    bool found = false;
    if (value) {
        const Window* clients = (const Window*)value;
        for (unsigned long at = 0; at < count && !found; at++) found = WindowTitled(display, clients[at], title);
        XFree(value);
        return found;
    }
    Window parent = None;
    Window* children = NULL;
    unsigned int childCount = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &childCount)) return false;
    for (unsigned int at = 0; at < childCount && !found; at++) {
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, children[at], &attributes) && attributes.map_state == IsViewable &&
                WindowTitled(display, children[at], title);
    }
    if (children) XFree(children);
    return found;
}

// A window gone from under a request is no reason to end: once another client
// has destroyed the editor's window, requests about it, or about the frame a
// window manager had put round it, fail that way. The editor's own is closed.
// Any other error goes to the handler before.
static int HandleXlibError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (MainXWindow != None && error->resourceid == MainXWindow) WindowClosed = DestroyedByOtherClient = true;
        return 0;
    }
    return XlibErrorHandler ? XlibErrorHandler(display, error) : 0;
}

static void WatchForDestruction(void) {
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(MainWindow, &system) || system.subsystem != SDL_SYSWM_X11) return;
    MainXWindow = system.info.x11.window;
    XlibErrorHandler = XSetErrorHandler(HandleXlibError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// Full screen is the window manager's where one that follows the desktop
// standards runs, else a borderless window of the display's size. SDL waits up
// to 100 ms for the window to change after a full-screen request, so none is
// made without a window manager, nor from a window of the display's size.
static int MakeFullScreen(void) {
    // Only this way can report failure; the borderless one returns 0 whatever happens.
    if (FullScreenByWindowManager) return SDL_SetWindowFullscreen(MainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowBordered(MainWindow, SDL_FALSE);
    SDL_Rect bounds = DisplayBounds();
    SDL_SetWindowPosition(MainWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(MainWindow, bounds.w, bounds.h);
    return 0;
}

static int MakeWindowed(void) {
    // Ends SDL's own full screen, while the border and size calls below undo the borderless kind.
    // Coming first, a failure here leaves the rest of the window as it was.
    if (SDL_SetWindowFullscreen(MainWindow, 0) != 0) return -1;
    SDL_SetWindowBordered(MainWindow, SDL_TRUE);
    int scale = WindowScale();
    SDL_SetWindowSize(MainWindow, SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale);
    int display = WindowDisplay();
    SDL_SetWindowPosition(MainWindow, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowTitle(MainWindow, WindowTitle);
    return 0;
}

// The X server answers the destruction while the error handler still takes an
// error about a window destroyed from outside; SDL puts Xlib's own back when it quits.
// A request about the window, answered at once: once another client has
// destroyed it, the error handler marks it closed.
static void NoteWindowGone(void) {
    if (!MainWindow || MainXWindow == None || DestroyedByOtherClient) return;
    XWindowAttributes attributes;
    XGetWindowAttributes(XDisplayOf(MainWindow), MainXWindow, &attributes);
}

static void CloseDisplay(void) {
    Display* display = MainWindow ? XDisplayOf(MainWindow) : NULL;
    if (MainWindow) SDL_DestroyWindow(MainWindow);
    if (display) XSync(display, False);
    MainWindow = NULL;
    MainXWindow = None;
}

int SysStartup(void) {
    // Else SDL puts an OpenGL renderer behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "as-editor: cannot open the display: %s\n", SDL_GetError());
        return -1;
    }
    if (!HasRealDisplay()) {
        fprintf(stderr, "as-editor: cannot open the display: no display to show a window on\n");
        SDL_Quit();
        return -1;
    }
    if (RendererStart() != 0) {
        SDL_Quit();
        return -1;
    }
    // Hidden until it is full screen, and at the window's size for a window manager to change.
    int scale = WindowScale();
    MainWindow = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * scale,
                                  SCREEN_HEIGHT * scale, SDL_WINDOW_HIDDEN);
    Display* display = MainWindow ? XDisplayOf(MainWindow) : NULL;
    if (display && WindowTitledOnDisplay(display, WindowTitle)) {
        fprintf(stderr, "as-editor: a window titled \"%s\" is already open on this display\n", WindowTitle);
        CloseDisplay();
        RendererStop();
        SDL_Quit();
        return -1;
    }
    if (MainWindow) FullScreenByWindowManager = WindowManagerRuns();
    if (!MainWindow || MakeFullScreen() != 0) {
        fprintf(stderr, "as-editor: cannot open a full-screen window: %s\n", SDL_GetError());
        CloseDisplay();
        RendererStop();
        SDL_Quit();
        return -1;
    }
    WatchForDestruction();
    SDL_ShowWindow(MainWindow);
    TextToShiftJis = iconv_open("CP932", "UTF-8");
    InWindow = false;
    RendererSetColourFormat(COLOUR_RGB565);
    RendererResetTarget();
    SDL_StartTextInput();
    PresentVisible();
    return 0;
}

// SDL's teardown of a window that another client destroyed waits for X events
// that never come (under a window manager, its unmapping): the process ends
// without it, the X server having let go of the window already.
int SysShutdown(void) {
    if (TextToShiftJis != (iconv_t)-1) iconv_close(TextToShiftJis);
    TextToShiftJis = (iconv_t)-1;
    RendererStop();
    NoteWindowGone();
    if (DestroyedByOtherClient) return 0;
    SDL_StopTextInput();
    CloseDisplay();
    SDL_Quit();
    return 0;
}

int SysSetWindowed(int windowed) {
    if (!MainWindow) return -1;
    if (windowed) {
        if (MakeWindowed() != 0) return -1;
        RendererSetColourFormat(COLOUR_XRGB8888);
    } else {
        if (MakeFullScreen() != 0) return -1;
        RendererSetColourFormat(COLOUR_RGB565);
    }
    InWindow = windowed != 0;
    LatchForgetKeys();
    RendererResetTarget();
    PresentVisible();
    return 0;
}

int SysPumpMessages(void) {
    LatchTimePasses();
    DrainEvents();
    WaitWhileInactive();
    if (RestorePending && !WindowClosed) {
        RestorePending = false;
        RendererRunRestore();
    }
    ShowVisibleIfChanged();
    LatchPassEnds();
    return WindowClosed ? -1 : 0;
}

static void WaitUntilAllReleased(void) {
    for (;;) {
        DrainEvents();
        WaitWhileInactive();
        if (WindowClosed || (!LatchAnyHeld(&LatchedButtons) && !LatchAnyHeld(&LatchedKeys))) break;
        ShowVisibleIfChanged();
        SDL_Delay(INPUT_POLL_MS);
    }
}

void SysWaitAnyInput(void) {
    LatchTimePasses();
    WaitUntilAllReleased();
    uint32_t pressesBefore = PressCount;
    while (!WindowClosed && PressCount == pressesBefore) {
        ShowVisibleIfChanged();
        SDL_Delay(INPUT_POLL_MS);
        DrainEvents();
        WaitWhileInactive();
    }
    WaitUntilAllReleased();
    LatchSeeAll();
}

uint32_t SysTimeMs(void) {
    // Wraps to 0 after about 49.7 days; unsigned differences between two readings stay right
    // across the wrap.
    return (uint32_t)SDL_GetTicks64();
}

uint64_t SysTimeUs(void) {
    const uint64_t microsecondsPerSecond = 1000000;
    uint64_t counter = SDL_GetPerformanceCounter();
    uint64_t frequency = SDL_GetPerformanceFrequency();
    // Whole seconds and the remainder are converted apart, since multiplying the full counter
    // could overflow: at a nanosecond frequency after about five hours. With counter 25 and
    // frequency 10 this is 2000000 + 5000000 / 10 = 2500000.
    return counter / frequency * microsecondsPerSecond + counter % frequency * microsecondsPerSecond / frequency;
}

void SysSleep(int ms) {
    LatchTimePasses();
    uint64_t start = SDL_GetTicks64();
    ShowVisibleIfChanged();
    uint64_t spent = SDL_GetTicks64() - start;
    if (ms > 0 && spent < (uint64_t)ms) SDL_Delay((uint32_t)(ms - (int)spent));
}

// ---- input ---------------------------------------------------------------------

void InputSetCursorVisible(int visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void InputGetKeyStates(unsigned char states[256]) {
    DrainEvents();
    LatchRead(&LatchedKeys, states);
}

int InputGetMouseButtons(void) {
    DrainEvents();
    return LatchReadButtons();
}

// Rounds down where C++ division rounds towards zero. With divisor 3, -1 and -3 give -1 and -4
// gives -2, so a point just left of or above the screen does not land on pixel 0. The divisor must
// be positive.
static int FloorDivide(int value, int divisor) {
    return value >= 0 ? value / divisor : -((divisor - 1 - value) / divisor);
}

// Over the window, or held by it while a button is down, the pointer comes from
// the window's own events; past its edges otherwise, from the desktop. In full
// screen the whole display is the screen: its bars belong to the nearest edge.
void InputGetMousePos(int* x, int* y) {
    DrainEvents();
    int windowX = 0, windowY = 0, width = 0, height = 0;
    if (!MainWindow || SDL_GetMouseFocus() == MainWindow ||
        (SDL_GetWindowFlags(MainWindow) & SDL_WINDOW_MOUSE_CAPTURE)) {
        SDL_GetMouseState(&windowX, &windowY);
    } else {
        int desktopX = 0, desktopY = 0, leftX = 0, topY = 0;
        SDL_GetGlobalMouseState(&desktopX, &desktopY);
        SDL_GetWindowPosition(MainWindow, &leftX, &topY);
        windowX = desktopX - leftX;
        windowY = desktopY - topY;
    }
    if (MainWindow) SDL_GetWindowSize(MainWindow, &width, &height);
    ScreenPlace place = PlaceScreen(width, height);
    *x = FloorDivide(windowX - place.left, place.scale);
    *y = FloorDivide(windowY - place.top, place.scale);
    if (!InWindow) {
        *x = SDL_clamp(*x, 0, SCREEN_WIDTH - 1);
        *y = SDL_clamp(*y, 0, SCREEN_HEIGHT - 1);
    }
}

void InputFlushChars(void) {
    // Draining first means that text still waiting in SDL's queue is thrown away too, while the
    // keys and buttons found there still register.
    DrainEvents();
    TypedFirst = 0;
    TypedCount = 0;
}

int InputNextChar(int take) {
    // 0 means empty. Events are not drained here, so only bytes queued by earlier calls are found.
    // With take 0 the byte stays for the next call, and a two-byte character needs two taking
    // calls.
    if (TypedCount == 0) return 0;
    int byte = TypedQueue[TypedFirst];
    if (take) {
        TypedFirst = (TypedFirst + 1) % TYPED_QUEUE_SIZE;
        TypedCount--;
    }
    return byte;
}
