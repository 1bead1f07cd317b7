// The headless backend's pointer and typed-character queue, as the script sets them.
#include "backend.h"
#include "backend_replay.h"

void InputSetCursorVisible(int visible) {
    (void)visible;
    ApplyDueEvents();
}

void InputGetMousePos(int* x, int* y) {
    ApplyDueEvents();
    *x = PointerX;
    *y = PointerY;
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
