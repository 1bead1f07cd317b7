// What the headless backend's files share.
#pragma once
#include <deque>

// sys_replay.cpp: applies the script's events whose time has come, in script
// order; every call into the backend does so first.
void ApplyDueEvents(void);

// The pointer and the typed bytes as the events have left them, for in_replay.cpp.
extern int PointerX, PointerY;
extern std::deque<unsigned char> TypedBytes;
