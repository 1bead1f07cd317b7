// The editor's one door to the machine: window, drawing, images, text, input,
// clocks and sleep. Two backends implement the Sys and Input halves (a real
// SDL2 window and a headless replay of scripted input); both share one
// software renderer for the Gfx half. Both keep one contract:
//
// Time passes only in SysSleep, GfxPresent, SysPumpMessages and
// SysWaitAnyInput (the replay's clock moves nowhere else; the window's input
// and clock run on, but presses take effect by the same rule).
//
// Keys and buttons are held states. A reading (InputGetKeyStates,
// InputGetMouseButtons) reports what is held at that moment, and a press made
// since the last reading even if already let go; a key let go since the last
// reading is reported by the next once more, so keys pressed together count
// together. Such a press is reported by every reading until time next passes,
// then no more. A pass ends at each SysPumpMessages, and at a GfxPresent when
// nothing was read since the present before (a loop of presents alone): at the
// end of a pass in which nothing read the keys, or the buttons, presses not yet
// reported are dropped, so a press made while nothing reads is never acted on
// later. SysWaitAnyInput takes every press it waited through, and returns only
// once the press that ended it is let go, so that press reaches nothing else.
//
// A display switch (SysSetWindowed) forgets the keys held: they read as let go
// until pressed again, so keys held through the switch never ask for another.
// It selects the back screen and keeps the images: the caller frees them.
// Images are freed only by GfxFreeImage, GfxFreeAllImages and SysShutdown.
//
// The window presents only a frame that differs from the one shown, and shows
// it again when exposed or restored; the replay presents nothing but moves its
// clock (to the next 1/60 s with the vertical-blank wait, else by 1 ms).
#pragma once
#include <stdint.h>
#include <stdio.h>

// Draw targets for GfxSelectTarget.
enum { GFX_BACK_SCREEN = -2, GFX_VISIBLE_SCREEN = -4 };

// Bits of InputGetMouseButtons.
enum { INPUT_MOUSE_LEFT = 1, INPUT_MOUSE_RIGHT = 2 };

// ---- system ----------------------------------------------------------------
void SysSetWindowTitle(const char* title);
void SysSetLogOutput(int on);
// 0, or -1 with one line on stderr when no display can be opened or a window of
// the title set is already open on it (the replay always starts).
int SysStartup(void);
int SysShutdown(void);            // 0
int SysSetWindowed(int windowed); // 1 window, 0 full screen; 0 on success
// 0, or -1 once the window is closed (also when another client destroyed it);
// while the window is inactive it does not return.
int SysPumpMessages(void);
// All input released, then any key or button pressed, then all released again (or the window closed).
void SysWaitAnyInput(void);
uint32_t SysTimeMs(void);         // wraps round
uint64_t SysTimeUs(void);
void SysSleep(int ms);
// Saves a whole file under the name, through its symbolic links. The bytes go to a
// new file beside the target that gets the old one's owner, mode and extended
// attributes, renamed over it only once complete on disk, the folder then synced,
// so a failed save leaves the old file. A file with other hard links, in a folder
// the user may not write to, whose owner or attributes could not be given, or
// whose temporary could not be made or renamed for a reason other than room (a
// name too long, a file mounted over its name) is written in place instead, its
// room reserved first, so that a full disk or a size limit fails before a byte
// changes. 0, or -1 with the old bytes whole and no temporary left.
int SysSaveFile(const char* target, const void* bytes, int length);
// A regular file's bytes as they are, opened without waiting; null for anything
// else (a folder, a FIFO, a device, a socket).
FILE* SysOpenFileForReading(const char* name);

// ---- graphics --------------------------------------------------------------
void GfxSetScreenMode(int width, int height, int bits, int refresh);
void GfxSetRestoreHandler(void (*routine)(void));
void GfxSetTextSize(int size);
void GfxSetColourKey(int r, int g, int b);
void GfxSelectTarget(int target);
int GfxMakeColour(int r, int g, int b); // packed for the screen format in force
void GfxClearTarget(void);
void GfxPrintAt(int x, int y, int colour, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
void GfxRect(int x1, int y1, int x2, int y2, int colour, int filled);
void GfxLine(int x1, int y1, int x2, int y2, int colour, int thickness);
void GfxBlit(int x, int y, int image, int colourKeyOn);
void GfxBlitRotated(int x, int y, int cx, int cy, double scale, double angle,
                    int image, int transparent, int mirror);
void GfxSetBlending(int mode, int parameter);
int GfxLoadImage(const char* fileName, int flags); // handle, or -1
int GfxCutImage(int x, int y, int width, int height, int source);
void GfxFreeImage(int handle); // an unknown handle is left alone
void GfxFreeAllImages(int logEach);
void GfxReloadFileImages(void);
void GfxPresent(void);
void GfxSetVBlankWait(int on);

// ---- input -----------------------------------------------------------------
void InputSetCursorVisible(int visible);
void InputGetKeyStates(unsigned char states[256]); // DirectInput key codes
int InputGetMouseButtons(void);
// In screen pixels. In full screen the whole display is the screen, so the
// pointer reads within 0-319 and 0-239; in a window it is not held to the screen.
// The replay gives the scripted position as it is.
void InputGetMousePos(int* x, int* y);
void InputFlushChars(void);
int InputNextChar(int take); // oldest typed byte, 0 when none
