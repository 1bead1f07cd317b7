/*
 * Turns presses and releases into readings that neither lose a short press nor repeat it for ever.
 * A press sets held and unseen; a reading copies unseen into seen, which keeps it reported until
 * LatchTimePasses, while a pass that ends unread drops it. Keys and buttons have separate latches
 * but share ReadSincePresent, so reading either stops the next present from ending the pass.
 */
#include "input_latch.h"

#include <string.h>

#include <initializer_list>

#include "platform.h"

InputLatch LatchedKeys = {true, {}, {}, {}, false};
InputLatch LatchedButtons = {false, {}, {}, {}, false};
static bool ReadSincePresent;

static const int ButtonBits[] = {INPUT_MOUSE_LEFT, INPUT_MOUSE_RIGHT};

void LatchPress(InputLatch* latch, int code) {
    latch->held[code] = 1;
    latch->unseen[code] = 1;
}

void LatchRelease(InputLatch* latch, int code) {
    // Tested before held is cleared: a release after LatchForgetKeys finds held 0 and adds no
    // report.
    if (latch->releaseSeen && latch->held[code]) latch->unseen[code] = 1;
    latch->held[code] = 0;
}

static void ForgetCodes(InputLatch* latch) {
    memset(latch->held, 0, sizeof latch->held);
    memset(latch->unseen, 0, sizeof latch->unseen);
    memset(latch->seen, 0, sizeof latch->seen);
}

void LatchReset(void) {
    for (InputLatch* latch : {&LatchedKeys, &LatchedButtons}) {
        ForgetCodes(latch);
        latch->readThisPass = false;
    }
    ReadSincePresent = false;
}

bool LatchAnyHeld(const InputLatch* latch) {
    return memchr(latch->held, 1, sizeof latch->held) != NULL;
}

void LatchRead(InputLatch* latch, unsigned char states[LATCH_CODE_COUNT]) {
    for (int code = 0; code < LATCH_CODE_COUNT; code++) {
        // A key tapped between readings has held 0 and unseen 1, so reads 1; a second reading gets
        // it from seen.
        states[code] = latch->held[code] | latch->unseen[code] | latch->seen[code];
        latch->seen[code] |= latch->unseen[code];
    }
    memset(latch->unseen, 0, sizeof latch->unseen);
    latch->readThisPass = true;
    ReadSincePresent = true;
}

int LatchReadButtons(void) {
    unsigned char states[LATCH_CODE_COUNT];
    LatchRead(&LatchedButtons, states);
    int buttons = 0;
    // The mask bits serve as codes: states[1] and states[2] both set give 3.
    for (int bit : ButtonBits)
        if (states[bit]) buttons |= bit;
    return buttons;
}

void LatchTimePasses(void) {
    memset(LatchedKeys.seen, 0, sizeof LatchedKeys.seen);
    memset(LatchedButtons.seen, 0, sizeof LatchedButtons.seen);
}

static void EndPassOf(InputLatch* latch) {
    // Judged per latch, so reading only the keys still drops unread button presses.
    if (!latch->readThisPass) memset(latch->unseen, 0, sizeof latch->unseen);
    latch->readThisPass = false;
}

void LatchPassEnds(void) {
    EndPassOf(&LatchedKeys);
    EndPassOf(&LatchedButtons);
}

bool LatchPresentEndsPass(void) {
    return !ReadSincePresent;
}

void LatchPresentDone(void) {
    if (LatchPresentEndsPass()) LatchPassEnds();
    ReadSincePresent = false;
}

void LatchForgetKeys(void) {
    ForgetCodes(&LatchedKeys);
}

static void SeeAllOf(InputLatch* latch) {
    // held stays, so a code still down keeps reading as held.
    memset(latch->unseen, 0, sizeof latch->unseen);
    memset(latch->seen, 0, sizeof latch->seen);
}

void LatchSeeAll(void) {
    SeeAllOf(&LatchedKeys);
    SeeAllOf(&LatchedButtons);
}
