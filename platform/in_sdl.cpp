// The real backend's input: SDL's events, keys by DirectInput code, typed text
// as Shift-JIS bytes through iconv, and the pointer in screen pixels.
#include <iconv.h>
#include <string.h>

#include "backend.h"
#include "backend_sdl.h"
#include "input_latch.h"
#include "platform.h"
#include "renderer.h"

// Counted in bytes, not characters: a two-byte Shift-JIS character takes two places.
enum { TYPED_QUEUE_SIZE = 256 };

// Bytes the typed-character queue gets for keys that type no text.
enum {
    // These codes lie below 0x20, so they match neither printable text nor either byte of a
    // two-byte Shift-JIS character, and none is 0, which InputNextChar returns for an empty queue.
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

// Pairs a physical key position, independent of the keyboard layout, with its code. No entry may
// use code 0, because KeyCodeOf returns 0 for a key that is not in the table.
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

struct TypedKey {
    SDL_Scancode scancode;
    unsigned char byte;
};

// Keys whose byte HandleKeyDown queues itself, since SDL sends no text event for them. Both Enter
// keys give the same byte.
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

// (iconv_t)-1 is also what iconv_open returns on failure, so "not started" and "could not start"
// are one state, in which QueueText drops all text.
static iconv_t TextToShiftJis = (iconv_t)-1;
// Counts key presses without their auto-repeats, and presses of the left and right mouse buttons.
// It is never reset here, so a reader compares two readings to learn whether something was pressed
// in between.
static uint32_t PressCount;

// A ring: TypedFirst is the place of the oldest byte and TypedCount the number waiting, so the
// next free place is their sum modulo the size.
static unsigned char TypedQueue[TYPED_QUEUE_SIZE];
static int TypedFirst;
static int TypedCount;

// ---- typed characters ----------------------------------------------------------

void StartTypedText(void) {
    // Needs StopTypedText before a second call, as the descriptor held is overwritten without
    // being closed.
    TextToShiftJis = iconv_open("CP932", "UTF-8");
}

// Resetting the descriptor makes a repeated call harmless and turns later text events into no-ops.
void StopTypedText(void) {
    if (TextToShiftJis != (iconv_t)-1) iconv_close(TextToShiftJis);
    TextToShiftJis = (iconv_t)-1;
}

// Takes all the bytes or none, so a full queue never keeps half a character. With 255 bytes
// waiting, a two-byte character is dropped whole, while a single byte still fits.
static void QueueBytes(const unsigned char* bytes, int count) {
    if (TypedCount + count > TYPED_QUEUE_SIZE) return;
    for (int i = 0; i < count; i++) {
        // Wraps past the end of the array: with TypedFirst 250 and TypedCount 10, the byte goes to
        // place 260 % 256 = 4.
        TypedQueue[(TypedFirst + TypedCount) % TYPED_QUEUE_SIZE] = bytes[i];
        TypedCount++;
    }
}

// Reads the length from the lead byte's high bits: 0xE3 & 0xF0 is 0xE0, so 3 bytes. A stray
// continuation byte counts as 1, so the loop in QueueText moves on whatever it meets.
static int Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// One character at a time, so that a character with no Shift-JIS code drops alone.
static void QueueText(const char* text) {
    if (TextToShiftJis == (iconv_t)-1) return;
    size_t left = strlen(text);
    const char* next = text;
    while (left > 0) {
        size_t length = (size_t)Utf8SequenceLength((unsigned char)*next);
        // A sequence cut short by the end of the text must not reach past it: iconv would read
        // beyond the string, and the unsigned left would wrap round below zero.
        if (length > left) length = left;
        char* in = const_cast<char*>(next);
        size_t inLeft = length;
        // Ample for one character, which takes at most two bytes in this encoding.
        char converted[8];
        char* out = converted;
        size_t outLeft = sizeof converted;
        // On failure the call with null arguments returns the converter to its initial state, so
        // the next character starts afresh. On success out has moved past the bytes written: E3 81
        // 82 becomes 82 A0, and out - converted is 2.
        if (iconv(TextToShiftJis, &in, &inLeft, &out, &outLeft) == (size_t)-1)
            iconv(TextToShiftJis, NULL, NULL, NULL, NULL);
        else
            QueueBytes((const unsigned char*)converted, (int)(out - converted));
        // Steps by the sequence's length rather than by what iconv consumed, so a character it
        // refused is skipped instead of tried for ever.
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

// Feeds the key latch, the press count and the typed queue, each with its own rule for repeats: a
// repeat does not count as a press, but it does queue its byte again, so holding Backspace keeps
// deleting.
static void HandleKeyDown(const SDL_KeyboardEvent& key) {
    int code = KeyCodeOf(key.keysym.scancode);
    // A key forgotten at a display switch stays released however long it repeats.
    if (code && !(key.repeat && !LatchedKeys.held[code])) LatchPress(&LatchedKeys, code);
    // Counts keys without a DirectInput code as well.
    if (!key.repeat) PressCount++;
    // Comes after the latch and the count, so a key pressed with Alt still registers as held but
    // types no byte.
    if (key.keysym.mod & KMOD_ALT) return;
    for (const TypedKey& typed : TypedKeys)
        if (typed.scancode == key.keysym.scancode) QueueBytes(&typed.byte, 1);
}

static void HandleKeyUp(const SDL_KeyboardEvent& key) {
    int code = KeyCodeOf(key.keysym.scancode);
    if (code) LatchRelease(&LatchedKeys, code);
}

static int ButtonBit(uint8_t button) {
    if (button == SDL_BUTTON_LEFT) return INPUT_MOUSE_LEFT;
    if (button == SDL_BUTTON_RIGHT) return INPUT_MOUSE_RIGHT;
    return 0;
}

// Buttons other than left and right are ignored: they neither latch, nor count, nor capture the
// mouse.
static void HandleButton(const SDL_MouseButtonEvent& button) {
    int bit = ButtonBit(button.button);
    if (!bit) return;
    if (button.state == SDL_PRESSED) {
        LatchPress(&LatchedButtons, bit);
        PressCount++;
        // With the mouse captured, the window still gets motion and the button's release when a
        // drag leaves it; without that, the button could stay latched as held.
        SDL_CaptureMouse(SDL_TRUE);
    } else {
        LatchRelease(&LatchedButtons, bit);
        // Capture ends with the last button: if left and right are both down, releasing one keeps
        // it.
        if (!LatchAnyHeld(&LatchedButtons)) SDL_CaptureMouse(SDL_FALSE);
    }
}

void HandleEvent(const SDL_Event& event) {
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
void BackendTakeInput(void) {
    // No tick count equals this start value, so the first call always polls, even at tick 0.
    static uint64_t lastDrainMs = UINT64_MAX;
    uint64_t now = SDL_GetTicks64();
    if (now == lastDrainMs) return;
    lastDrainMs = now;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
}

uint32_t PressesSoFar(void) {
    return PressCount;
}

// ---- input ---------------------------------------------------------------------

void InputSetCursorVisible(int visible) {
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

// Rounds down where C++ division rounds towards zero; the divisor must be positive. With divisor
// 2, -1 gives -((1 + 1) / 2) = -1, whereas plain division would give 0 and place a pointer just
// left of the screen in its first column.
static int FloorDivide(int value, int divisor) {
    return value >= 0 ? value / divisor : -((divisor - 1 - value) / divisor);
}

// Over the window, or held by it while a button is down, the pointer comes from
// the window's own events; past its edges otherwise, from the desktop. In full
// screen the whole display is the screen: its bars belong to the nearest edge.
void InputGetMousePos(int* x, int* y) {
    BackendTakeInput();
    int windowX = 0, windowY = 0, width = 0, height = 0;
    if (!MainWindow || SDL_GetMouseFocus() == MainWindow ||
        (SDL_GetWindowFlags(MainWindow) & SDL_WINDOW_MOUSE_CAPTURE)) {
        SDL_GetMouseState(&windowX, &windowY);
    } else {
        // Subtracting the window's position gives negative values left of or above it: desktop x
        // 90 with the window at 100 gives -10.
        int desktopX = 0, desktopY = 0, leftX = 0, topY = 0;
        SDL_GetGlobalMouseState(&desktopX, &desktopY);
        SDL_GetWindowPosition(MainWindow, &leftX, &topY);
        windowX = desktopX - leftX;
        windowY = desktopY - topY;
    }
    if (MainWindow) SDL_GetWindowSize(MainWindow, &width, &height);
    // Undoes the placing of the screen in the window: with left 40 and scale 2, window x 100
    // becomes 30, and 39 becomes -1. In a window, such positions outside the screen are passed on
    // to the caller.
    ScreenPlace place = PlaceScreen(width, height);
    *x = FloorDivide(windowX - place.left, place.scale);
    *y = FloorDivide(windowY - place.top, place.scale);
    if (!InWindow) {
        *x = SDL_clamp(*x, 0, SCREEN_WIDTH - 1);
        *y = SDL_clamp(*y, 0, SCREEN_HEIGHT - 1);
    }
}

// Takes SDL's waiting events first, so that text typed before the flush is dropped too instead of
// turning up after it.
void InputFlushChars(void) {
    BackendTakeInput();
    TypedFirst = 0;
    TypedCount = 0;
}

// Returns the oldest byte, or 0 when none waits; with take 0 it stays for the next call. A
// two-byte character needs two calls, lead byte first. Unlike InputFlushChars it polls no events,
// so it sees only what earlier polling has queued.
int InputNextChar(int take) {
    if (TypedCount == 0) return 0;
    int byte = TypedQueue[TypedFirst];
    if (take) {
        TypedFirst = (TypedFirst + 1) % TYPED_QUEUE_SIZE;
        TypedCount--;
    }
    // Read from an unsigned array, so Shift-JIS bytes from 0x80 up come out positive.
    return byte;
}
