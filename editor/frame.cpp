// The two steps that end every pass of a screen loop, and the flip-rate
// measurement that decides how the frame step paces.
#include "editor.h"
#include "platform.h"

// Waits, draws the rate counter and presents in FrameStep, then turns keys and platform messages
// into a display switch or a cleared RunFlag in KeyboardStep, which ends the loops that test it.
// PacingFlag picks FrameStep's wait, so MeasureFlipRate has to run before the first loop.
enum {
    FLIP_MEASURE_US = 1000000,
    PACED_FLIP_LIMIT = 120, // more presents a second than this: the display doesn't hold them back
    FRAME_MS = 16,
    YIELD_MS = 2,
    FPS_WINDOW_MS = 1000,
    RELEASE_POLL_MS = 10,
    FPS_X = 290,
    FPS_Y = 230,
    FAILURE_X = 112,
    FAILURE_Y = 115,
    FAILURE_BAND_BOTTOM = 125,
};

int32_t PacingFlag;
uint32_t LastPacedTime;
uint32_t FpsWindowStart;
int32_t FpsCount;
int32_t FpsShown;

static void FillScreenNearBlack(void) {
    GfxRect(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ImageTable[COLOUR_NEAR_BLACK], 1);
}

void MeasureFlipRate(void) {
    GfxSetVBlankWait(1);
    GfxPresent();
    uint64_t start = SysTimeUs();
    uint64_t now = start;
    int count = 0;
    while (now - start < FLIP_MEASURE_US) {
        FillScreenNearBlack();
        GfxPresent();
        count++;
        now = SysTimeUs();
    }
    FillScreenNearBlack();
    GfxPresent();
    // About 60 presents in the second leave the flag as it is; 500 would set it, and FrameStep
    // then keeps time by the clock.
    if (count > PACED_FLIP_LIMIT) PacingFlag = 1;
}

void FrameStep(void) {
    if (PacingFlag != 0) {
        uint32_t now = SysTimeMs();
        // Unsigned, so it holds when the millisecond clock wraps: from 4294967290 to 4 is 10, and
        // the step sleeps the remaining 6.
        uint32_t passed = now - LastPacedTime;
        if (passed < FRAME_MS) {
            SysSleep((int)(FRAME_MS - passed));
            LastPacedTime = SysTimeMs();
        } else {
            LastPacedTime = now;
        }
    } else {
        SysSleep(YIELD_MS);
    }
    GfxPrintAt(FPS_X, FPS_Y, ImageTable[COLOUR_YELLOW], "%dFPS", FpsShown);
    uint32_t t = SysTimeMs();
    FpsCount++;
    if (t - FpsWindowStart > FPS_WINDOW_MS) {
        FpsWindowStart = t;
        FpsShown = FpsCount;
        FpsCount = 0;
    }
    GfxPresent();
}

void KeyboardStep(void) {
    InputGetKeyStates(KeyStateTable);
    if (KeyStateTable[KEY_ENTER] == 1 &&
        (KeyStateTable[KEY_RIGHT_ALT] == 1 || KeyStateTable[KEY_LEFT_ALT] == 1))
        SwitchDisplay();
    if (KeyStateTable[KEY_ESCAPE] == 1) RunFlag = 0;
    if (SysPumpMessages() == -1) RunFlag = 0;
}

void WaitForLeftRelease(void) {
    while (InputGetMouseButtons() & INPUT_MOUSE_LEFT) SysSleep(RELEASE_POLL_MS);
}

void ShowFailure(const char* message) {
    GfxRect(0, FAILURE_Y, SCREEN_WIDTH, FAILURE_BAND_BOTTOM, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxPrintAt(FAILURE_X, FAILURE_Y, ImageTable[COLOUR_RED], "%s", message);
    // Presents the band before the wait, which would otherwise begin with the message still
    // undrawn on the display.
    FrameStep();
    SysWaitAnyInput();
}
