// Keys and buttons as held states in the replay backend, by the same rule as
// the real window: a press shorter than a pass is seen once, a press made while
// nothing reads the buttons is never acted on, and a display switch forgets the
// keys held. In-process against the backend, then end to end through the editor.
#include <gtest/gtest.h>

#include "case_table.h"
#include "platform.h"
#include "replay.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

static const uint32_t RED = 0xFF0000, BLACK = 0x000000, NEAR_BLACK = 0x010101;

// The editor started in this program, then the script as its input from a clock at 0; a failed start is fatal.
static void Load(const std::string& script) {
    ASSERT_NO_FATAL_FAILURE(StartEditorInProcess());
    std::string error;
    EXPECT_TRUE(ReplayLoadScript(script, &error)) << error;
    ReplaySetClockStart(0);
    ReplaySetVBlankAvailable(true);
}

static int KeyRead(int code) {
    unsigned char states[256];
    InputGetKeyStates(states);
    return states[code];
}

// Pressed at 100 ms and released at 105, between two readings.
struct ShortPress {
    const char* label;
    const char* script;
    int (*read)(void);
};

using ShortPresses = testing::TestWithParam<ShortPress>;

TEST_P(ShortPresses, APressShorterThanAPassIsSeenOnce) {
    const ShortPress& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(Load(c.script));
    EXPECT_FALSE(c.read());
    SysSleep(200);
    // every reading until time passes sees it, so a screen may test two buttons in turn
    EXPECT_TRUE(c.read());
    EXPECT_TRUE(c.read());
    SysSleep(1);
    EXPECT_FALSE(c.read());
}

INSTANTIATE_TEST_SUITE_P(ButtonAndKey, ShortPresses, testing::Values(
    ShortPress{"button", "100 press left\n105 release left\n", [] { return InputGetMouseButtons() & INPUT_MOUSE_LEFT; }},
    ShortPress{"key", "100 keydown 28\n105 keyup 28\n", [] { return KeyRead(KEY_ENTER); }}));

// Alt read while held, Enter pressed, Alt let go, all before the next reading:
// that reading sees both, as a chord typed faster than a pass.
TEST(InputContract, KeysPressedTogetherCountTogetherAtTheNextReading) {
    ASSERT_NO_FATAL_FAILURE(Load("10 keydown 56\n14 keydown 28\n16 keyup 56\n18 keyup 28\n"));
    SysSleep(12);
    EXPECT_EQ(KeyRead(KEY_LEFT_ALT), 1);
    SysSleep(20);
    unsigned char states[256];
    InputGetKeyStates(states);
    EXPECT_EQ(states[KEY_LEFT_ALT], 1);
    EXPECT_EQ(states[KEY_ENTER], 1);
    SysSleep(1);
    InputGetKeyStates(states);
    EXPECT_EQ(states[KEY_LEFT_ALT] | states[KEY_ENTER], 0);
}

// One pass: the message pump that ends it, after a sleep in which the click
// falls; the buttons read before the click or not at all.
TEST(InputContract, AClickInAPassThatReadNoButtonsIsDropped) {
    for (bool readBefore : {true, false}) {
        SCOPED_TRACE(readBefore ? "buttons read in the pass" : "nothing read the buttons");
        ASSERT_NO_FATAL_FAILURE(Load("10 press left\n15 release left\n"));
        if (readBefore) {
            EXPECT_EQ(InputGetMouseButtons(), 0);
        }
        SysSleep(20);
        EXPECT_EQ(KeyRead(KEY_ENTER), 0);
        EXPECT_EQ(SysPumpMessages(), 0);
        EXPECT_EQ(InputGetMouseButtons() != 0, readBefore);
    }
}

// Presents one after another with nothing read between are passes of their
// own: a click made during them is gone by the first reading after.
TEST(InputContract, AClickDuringPresentsAloneIsDropped) {
    ASSERT_NO_FATAL_FAILURE(Load("100 press left\n130 release left\n"));
    GfxSetVBlankWait(1);
    while (SysTimeMs() < 500) GfxPresent();
    EXPECT_EQ(InputGetMouseButtons(), 0);
    EXPECT_EQ(SysPumpMessages(), 0);
    EXPECT_EQ(InputGetMouseButtons(), 0);
}

TEST(InputContract, ADisplaySwitchForgetsTheKeysHeld) {
    ASSERT_NO_FATAL_FAILURE(Load("10 keydown 56\n10 keydown 28\n100 keyup 28\n110 keydown 28\n"));
    SysSleep(20);
    EXPECT_EQ(KeyRead(KEY_LEFT_ALT), 1);
    EXPECT_EQ(KeyRead(KEY_ENTER), 1);
    EXPECT_EQ(SysSetWindowed(1), 0);
    EXPECT_EQ(KeyRead(KEY_LEFT_ALT), 0);
    EXPECT_EQ(KeyRead(KEY_ENTER), 0);
    SysSleep(100);
    // Enter pressed again counts, Alt still held does not
    EXPECT_EQ(KeyRead(KEY_ENTER), 1);
    EXPECT_EQ(KeyRead(KEY_LEFT_ALT), 0);
    EXPECT_EQ(SysSetWindowed(0), 0);
}

// ---- through the editor ------------------------------------------------------

static bool ShowsMainMenu(const Shot& shot) {
    return AnyPixel(shot, 10, 110, 40, 120, RED) && !AnyPixel(shot, 10, 80, 40, 90, RED); // END, no EXIT
}

// The red EXIT on row 5, where the options and weapons screens both have it.
static bool ShowsEditingScreen(const Shot& shot) { return AnyPixel(shot, 10, 80, 40, 90, RED); }

enum { OPTIONS_X = 20, SAVE_BOX_X = 300, NAME_BOX_X = 100 };
static const uint32_t YELLOW = 0xFFFF00;

// その他 clicked while nothing reads the buttons: during the second of flip
// measurement, and while a SAVE name is typed. A plain click opens it.
struct StaleClick {
    const char* label;
    void (*events)(Script& script);
    bool opens;
};

using StaleClicks = testing::TestWithParam<StaleClick>;

TEST_P(StaleClicks, AClickMadeWhileNothingReadsTheButtonsOpensNothing) {
    const StaleClick& c = GetParam();
    std::string dir = MakeTestDir("stale_click");
    CopySample(dir);
    Script script;
    c.events(script);
    script.At(500, "shot after.png");
    Quit(script);
    ReplayResult run = RunReplay(dir, script.text);
    EXPECT_EQ(run.status, 0);
    Shot after = LoadedShot(dir, "after.png");
    EXPECT_EQ(ShowsEditingScreen(after), c.opens);
    if (!c.opens) {
        EXPECT_TRUE(ShowsMainMenu(after));
    }
}

INSTANTIATE_TEST_SUITE_P(Moments, StaleClicks, testing::Values(
    StaleClick{"a plain click on the menu", [](Script& s) { Click(s, OPTIONS_X, RowY(MENU_OPTIONS)); }, true},
    StaleClick{"during the flip measurement",
               [](Script& s) {
                   s.time = 300; // the editor is still measuring its flips
                   Click(s, OPTIONS_X, RowY(MENU_OPTIONS));
                   s.Wait(700);
               },
               false},
    StaleClick{"while a SAVE name is typed",
               [](Script& s) {
                   OpenMenuItem(s, MENU_SAVE);
                   Type(s, "x");
                   Click(s, OPTIONS_X, RowY(MENU_OPTIONS));
                   EndLine(s, BYTE_ENTER);
               },
               false}));

// The press that dismisses "テクスチャファイルなし" at start-up, held 100 ms as a
// person holds it, reaches nothing after the message: not the menu item under
// the pointer, nor Escape's end of the run. The next click does open its item.
struct DismissingPress {
    const char* label;
    MenuItem pointerOn;
    int keyCode; // 0: the left button
};

using DismissingPresses = testing::TestWithParam<DismissingPress>;

TEST_P(DismissingPresses, ThePressThatDismissesAMessageDoesNothingElse) {
    const DismissingPress& c = GetParam();
    std::string dir = DefinitionDir("dismissing_press", "【性能設定】\r\n使用テクスチャ名,gone.bmp,\r\n【設定終了】\r\n");
    Script script;
    MoveTo(script, OPTIONS_X, RowY(c.pointerOn));
    std::string down = c.keyCode ? "keydown " + std::to_string(c.keyCode) : "press left";
    std::string up = c.keyCode ? "keyup " + std::to_string(c.keyCode) : "release left";
    script.At(100, "shot message.png");
    script.At(0, down);
    script.At(100, up);
    script.At(300, "shot after.png");
    Click(script, OPTIONS_X, RowY(MENU_WEAPONS));
    script.At(0, "shot next.png");
    Quit(script);
    ReplayResult run = RunReplay(dir, script.text);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(ShowsFailureBand(LoadedShot(dir, "message.png")));
    Shot after = LoadedShot(dir, "after.png");
    EXPECT_TRUE(ShowsMainMenu(after));
    EXPECT_FALSE(AnyPixel(after, NAME_BOX_X, RowTop(MENU_LOAD), SCREEN_WIDTH, RowTop(MENU_SAVE), YELLOW))
        << "the LOAD box opened";
    EXPECT_TRUE(ShowsEditingScreen(LoadedShot(dir, "next.png")));
}

INSTANTIATE_TEST_SUITE_P(Presses, DismissingPresses, testing::Values(
    DismissingPress{"the button on 武器設定", MENU_WEAPONS, 0},
    DismissingPress{"the button on ＬＯＡＤ", MENU_LOAD, 0},
    DismissingPress{"Escape", MENU_WEAPONS, KEY_ESCAPE}));

// Alt+Enter switches once however long it is held: shorter than a pass, for
// a few passes, or a whole second. The SAVE box then shows in the window's
// near-black, which full screen's 16-bit colours make black.
TEST(InputContract, AltEnterSwitchesOnceHoweverLongItIsHeld) {
    int saveBoxY = RowY(MENU_SAVE);
    for (int heldMs : {5, 100, 1000}) {
        SCOPED_TRACE("held " + std::to_string(heldMs) + " ms");
        std::string dir = MakeTestDir("alt_enter_held");
        CopySample(dir);
        Script script;
        script.Wait(103);
        AltEnter(script, KEY_LEFT_ALT, heldMs);
        script.Wait(1100);
        OpenMenuItem(script, MENU_SAVE);
        script.At(100, "shot box.png");
        EndLine(script, BYTE_ESCAPE);
        Quit(script);
        ReplayResult run = RunReplay(dir, script.text);
        EXPECT_EQ(run.status, 0);
        Shot box = LoadedShot(dir, "box.png");
        EXPECT_EQ(box.At(SAVE_BOX_X, saveBoxY), NEAR_BLACK);
        EXPECT_NE(box.At(SAVE_BOX_X, saveBoxY), BLACK);
    }
}
