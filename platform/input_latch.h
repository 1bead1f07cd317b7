// Keys and mouse buttons held and pressed, kept by the one rule platform.h
// states for readings and passes. A backend feeds in presses and releases (and
// may ask what is held); the shared calls of backend.cpp read and end passes.
#pragma once

enum { LATCH_CODE_COUNT = 256 };

struct InputLatch {
    // A code let go since the last reading is seen by the next once more (keys,
    // so keys pressed together count together even when one is let go first);
    // else a reading shows what is held at that moment and what was pressed (buttons).
    const bool releaseSeen;
    unsigned char held[LATCH_CODE_COUNT];
    unsigned char unseen[LATCH_CODE_COUNT]; // pressed since the last reading
    unsigned char seen[LATCH_CODE_COUNT];   // shown to a reading since time last passed
    bool readThisPass;
};

extern InputLatch LatchedKeys;    // DirectInput key codes
extern InputLatch LatchedButtons; // INPUT_MOUSE_* bits as codes

void LatchReset(void); // nothing held, nothing pressed
void LatchPress(InputLatch* latch, int code);
void LatchRelease(InputLatch* latch, int code);
bool LatchAnyHeld(const InputLatch* latch);
void LatchRead(InputLatch* latch, unsigned char states[LATCH_CODE_COUNT]);
int LatchReadButtons(void); // INPUT_MOUSE_* bits of LatchedButtons
void LatchTimePasses(void);
void LatchPassEnds(void);
bool LatchPresentEndsPass(void); // nothing was read since the last present
void LatchPresentDone(void);     // ends a pass when so
void LatchForgetKeys(void);      // keys held now read as released until pressed again
void LatchSeeAll(void);          // a wait for any input has taken every press
