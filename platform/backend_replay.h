// What the headless backend's files share.
#pragma once
#include <string>

// sys_replay.cpp: applies the script's events whose time has come, in script
// order; every call into the backend does so first.
void ApplyDueEvents(void);

// in_replay.cpp: the scripted pointer and typed bytes.
void ReplayInputReset(void);
void ReplayMovePointer(int x, int y);
void ReplayTypeBytes(const std::string& bytes);
