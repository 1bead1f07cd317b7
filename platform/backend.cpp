// The calls of platform.h where time passes or input is read, the same for
// every backend: each makes the latch's calls in the one order the pass rule
// needs, around the backend's hook.
#include "backend.h"

#include "input_latch.h"
#include "platform.h"

int SysPumpMessages(void) {
    LatchTimePasses();
    BackendTakeInput();
    int result = BackendPump();
    LatchPassEnds();
    return result;
}

void SysWaitAnyInput(void) {
    LatchTimePasses();
    BackendWaitAnyInput();
    LatchSeeAll();
}

// A sleep ends no pass: what comes meanwhile waits for the next reading.
void SysSleep(int ms) {
    LatchTimePasses();
    BackendSleep(ms);
}

// Presses made during presents alone are taken in before the pass they fall in ends.
void FinishPresent(void) {
    LatchTimePasses();
    if (LatchPresentEndsPass()) BackendTakeInput();
    BackendPresent();
    LatchPresentDone();
}

int SysSetWindowed(int windowed) {
    if (BackendSetWindowed(windowed) != 0) return -1;
    LatchForgetKeys();
    return 0;
}

void InputGetKeyStates(unsigned char states[256]) {
    BackendTakeInput();
    LatchRead(&LatchedKeys, states);
}

int InputGetMouseButtons(void) {
    BackendTakeInput();
    return LatchReadButtons();
}
