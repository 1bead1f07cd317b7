// What every backend defines: the real window (sys_sdl.cpp with vid_sdl.cpp,
// in_sdl.cpp and x11_probe.cpp) and the headless replay (sys_replay.cpp with
// in_replay.cpp) each define the calls and the hooks below.
//
// platform.h's other Sys and Input calls, those where time passes or keys and
// buttons are read, are backend.cpp's, the same for every backend: they make
// the latch's calls (input_latch.h) in the order platform.h's pass rule needs,
// around the hooks, so a backend only feeds the latch its presses and releases.
#pragma once
#include <stdint.h>

// ---- platform.h's own calls ------------------------------------------------
void SysSetWindowTitle(const char* title);
void SysSetLogOutput(int on);
int SysStartup(void);
int SysShutdown(void);
uint32_t SysTimeMs(void);
uint64_t SysTimeUs(void);
void GfxSetVBlankWait(int on);
void InputSetCursorVisible(int visible);
void InputGetMousePos(int* x, int* y);
void InputFlushChars(void);
int InputNextChar(int take);

// ---- for the renderer -------------------------------------------------------
// GfxPresent has made the back screen's frame the visible one and ends in this:
// time passes, and the backend shows the frame and paces.
void FinishPresent(void);

// ---- hooks of the shared calls ---------------------------------------------
// Takes in the input that has come since, into LatchedKeys and LatchedButtons:
// before every reading, and before a pass ends.
void BackendTakeInput(void);
// SysPumpMessages once time has passed and the input is taken in: waits while
// inactive, runs a restore that is due. 0, or -1 once the window is closed.
int BackendPump(void);
// SysWaitAnyInput once time has passed: returns when the wait is over.
void BackendWaitAnyInput(void);
void BackendSleep(int ms);
// Shows the frame just presented, and paces.
void BackendPresent(void);
// SysSetWindowed up to the keys, which the shared call forgets: the colour
// format of the mode, the back screen selected. 0 on success.
int BackendSetWindowed(int windowed);
