// The editor's one door to the machine: window, drawing, images, text, input,
// clocks and sleep. Two backends implement the Sys and Input halves (a real
// SDL2 window and a headless replay of scripted input); both share one
// software renderer for the Gfx half.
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
int SysStartup(void);             // 0, or -1 when no display can be opened
int SysShutdown(void);            // 0
int SysSetWindowed(int windowed); // 1 window, 0 full screen; 0 on success
int SysPumpMessages(void);        // 0, or -1 once the window is closed
void SysWaitAnyInput(void);       // all input released, then any press (or close)
uint32_t SysTimeMs(void);         // wraps round
uint64_t SysTimeUs(void);
void SysSleep(int ms);
// Saves a whole file under the name, through its symbolic links. The bytes go to a
// new file beside the target, renamed over it only once complete on disk, so a
// failed save leaves the old file; a file with other hard links, in a folder the
// user may not write to, or whose owner could not be kept is cut and written in
// place instead. 0, or -1 with no temporary left.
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
void InputGetMousePos(int* x, int* y);
void InputFlushChars(void);
int InputNextChar(int take); // oldest typed byte, 0 when none
