// The headless backend's pointer and typed-character queue, as the script sets them.
#include <deque>

#include "backend.h"
#include "backend_replay.h"

static int MouseX, MouseY;
static std::deque<unsigned char> TypedBytes;

void ReplayInputReset(void) {
    MouseX = MouseY = 0;
    TypedBytes.clear();
}

void ReplayMovePointer(int x, int y) {
    MouseX = x;
    MouseY = y;
}

void ReplayTypeBytes(const std::string& bytes) {
    TypedBytes.insert(TypedBytes.end(), bytes.begin(), bytes.end());
}

void InputSetCursorVisible(int visible) {
    (void)visible;
    ApplyDueEvents();
}

void InputGetMousePos(int* x, int* y) {
    ApplyDueEvents();
    *x = MouseX;
    *y = MouseY;
}

void InputFlushChars(void) {
    ApplyDueEvents();
    TypedBytes.clear();
}

int InputNextChar(int take) {
    ApplyDueEvents();
    if (TypedBytes.empty()) return 0;
    int oldest = TypedBytes.front();
    if (take) TypedBytes.pop_front();
    return oldest;
}
