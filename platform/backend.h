// What a backend implements: the real window (sys_sdl.cpp and the *_sdl.cpp and
// x11_probe.cpp beside it) and the headless replay (sys_replay.cpp, in_replay.cpp
// and replay_script.cpp) each define every function below.
//
// The rest of platform.h's Sys and Input halves is defined once for both in
// backend.cpp: the calls where time passes or keys and buttons are read. They
// keep the pass rule of platform.h with the latch (input_latch.h) around the
// hooks below, so a backend only feeds the latch its presses and releases.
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
// GfxPresent has made the back screen's frame the visible one: shows it and paces.
void BackendPresent(void);
// SysSetWindowed up to the keys, which the shared call forgets: the colour
// format of the mode, the back screen selected. 0 on success.
int BackendSetWindowed(int windowed);
