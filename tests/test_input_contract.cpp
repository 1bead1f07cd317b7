// Keys and buttons as held states in the replay backend, by the same rule as
// the real window: a press shorter than a pass is seen once, a press made while
// nothing reads the buttons is never acted on, and a display switch forgets the
// keys held. In-process against the backend, then end to end through the editor.
#include "check.h"
#include "platform.h"
#include "replay.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum { KEY_ENTER = 28, KEY_LEFT_ALT = 56 };

static const uint32_t RED = 0xFF0000, BLACK = 0x000000, NEAR_BLACK = 0x010101;

static void Load(const std::string& script) {
    static const bool started = SysStartup() == 0;
    CHECK(started);
    std::string error;
    CHECK(ReplayLoadScript(script, &error));
    ReplaySetClockStart(0);
    ReplaySetVBlankAvailable(true);
}

static int KeyRead(int code) {
    unsigned char states[256];
    InputGetKeyStates(states);
    return states[code];
}

// Pressed at 100 ms and released at 105, between two readings.
TEST(a_press_shorter_than_a_pass_is_seen_once) {
    struct Case {
        const char* label;
        const char* script;
        int (*read)(void);
    } cases[] = {
        {"button", "100 press left\n105 release left\n", [] { return InputGetMouseButtons() & INPUT_MOUSE_LEFT; }},
        {"key", "100 keydown 28\n105 keyup 28\n", [] { return KeyRead(KEY_ENTER); }},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.label;
        Load(c.script);
        CHECK(!c.read());
        SysSleep(200);
        // every reading until time passes sees it, so a screen may test two buttons in turn
        CHECK(c.read());
        CHECK(c.read());
        SysSleep(1);
        CHECK(!c.read());
    }
    TestCaseLabel = nullptr;
}

// Alt read while held, Enter pressed, Alt let go, all before the next reading:
// that reading sees both, as a chord typed faster than a pass.
TEST(keys_pressed_together_count_together_at_the_next_reading) {
    Load("10 keydown 56\n14 keydown 28\n16 keyup 56\n18 keyup 28\n");
    SysSleep(12);
    CHECK_EQ(KeyRead(KEY_LEFT_ALT), 1);
    SysSleep(20);
    unsigned char states[256];
    InputGetKeyStates(states);
    CHECK_EQ(states[KEY_LEFT_ALT], 1);
    CHECK_EQ(states[KEY_ENTER], 1);
    SysSleep(1);
    InputGetKeyStates(states);
    CHECK_EQ(states[KEY_LEFT_ALT] | states[KEY_ENTER], 0);
}

// One pass: the message pump that ends it, after a sleep in which the click
// falls; the buttons read before the click or not at all.
TEST(a_click_in_a_pass_that_read_no_buttons_is_dropped) {
    struct Case {
        const char* label;
        bool readBefore;
        bool seen;
    } cases[] = {
        {"buttons read in the pass", true, true},
        {"nothing read the buttons", false, false},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.label;
        Load("10 press left\n15 release left\n");
        if (c.readBefore) CHECK_EQ(InputGetMouseButtons(), 0);
        SysSleep(20);
        CHECK_EQ(KeyRead(KEY_ENTER), 0);
        CHECK_EQ(SysPumpMessages(), 0);
        CHECK_EQ(InputGetMouseButtons() != 0, c.seen);
    }
    TestCaseLabel = nullptr;
}

// Presents one after another with nothing read between are passes of their
// own: a click made during them is gone by the first reading after.
TEST(a_click_during_presents_alone_is_dropped) {
    Load("100 press left\n130 release left\n");
    GfxSetVBlankWait(1);
    while (SysTimeMs() < 500) GfxPresent();
    CHECK_EQ(InputGetMouseButtons(), 0);
    CHECK_EQ(SysPumpMessages(), 0);
    CHECK_EQ(InputGetMouseButtons(), 0);
}

TEST(a_display_switch_forgets_the_keys_held) {
    Load("10 keydown 56\n10 keydown 28\n100 keyup 28\n110 keydown 28\n");
    SysSleep(20);
    CHECK_EQ(KeyRead(KEY_LEFT_ALT), 1);
    CHECK_EQ(KeyRead(KEY_ENTER), 1);
    CHECK_EQ(SysSetWindowed(1), 0);
    CHECK_EQ(KeyRead(KEY_LEFT_ALT), 0);
    CHECK_EQ(KeyRead(KEY_ENTER), 0);
    SysSleep(100);
    // Enter pressed again counts, Alt still held does not
    CHECK_EQ(KeyRead(KEY_ENTER), 1);
    CHECK_EQ(KeyRead(KEY_LEFT_ALT), 0);
    CHECK_EQ(SysSetWindowed(0), 0);
}

// ---- through the editor ------------------------------------------------------

static bool ShowsMainMenu(const Shot& shot) {
    return AnyPixel(shot, 10, 110, 40, 120, RED) && !AnyPixel(shot, 10, 80, 40, 90, RED); // END, no EXIT
}

static bool ShowsOptionScreen(const Shot& shot) { return AnyPixel(shot, 10, 80, 40, 90, RED); }

// その他 clicked while nothing reads the buttons: during the second of flip
// measurement, and while a SAVE name is typed. A plain click opens it.
TEST(a_click_made_while_nothing_reads_the_buttons_opens_nothing) {
    enum { OPTIONS_X = 20 };
    int optionsY = RowY(MENU_OPTIONS);
    struct Case {
        const char* label;
        const char* dirName;
        std::string script;
        bool opens;
    } cases[] = {
        {"a plain click on the menu", "click_plain", Click(1200, OPTIONS_X, optionsY), true},
        {"during the flip measurement", "click_in_flip_measurement", Click(400, OPTIONS_X, optionsY), false},
        {"while a SAVE name is typed", "click_while_typing",
         Click(1200, OPTIONS_X, RowY(MENU_SAVE)) + At(1400, "text x") + Click(1500, OPTIONS_X, optionsY) +
             At(1700, "byte 13"),
         false},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.label;
        std::string dir = MakeTestDir(c.dirName);
        CopySample(dir);
        ReplayResult run = RunReplay(dir, c.script + At(2200, "shot after.png") + At(2300, "keydown 1"));
        CHECK_EQ(run.status, 0);
        Shot after = LoadedShot(dir, "after.png");
        CHECK_EQ(ShowsOptionScreen(after), c.opens);
        if (!c.opens) CHECK(ShowsMainMenu(after));
    }
    TestCaseLabel = nullptr;
}

// Alt+Enter switches once however long it is held: shorter than a pass, for
// a few passes, or a whole second. The SAVE box then shows in the window's
// near-black, which full screen's 16-bit colours make black.
TEST(alt_enter_switches_once_however_long_it_is_held) {
    enum { SAVE_BOX_X = 300 };
    int saveBoxY = RowY(MENU_SAVE);
    for (int heldMs : {5, 100, 1000}) {
        std::string label = "held " + std::to_string(heldMs) + " ms";
        TestCaseLabel = label.c_str();
        std::string dir = MakeTestDir("alt_enter_held_" + std::to_string(heldMs));
        CopySample(dir);
        std::string script = At(1203, "keydown 56") + At(1203, "keydown 28") + At(1203 + heldMs, "keyup 28") +
                             At(1203 + heldMs, "keyup 56") + Click(2400, 20, saveBoxY) +
                             At(2700, "shot box.png") + At(2800, "byte 27") +
                             At(3000, "keydown 1");
        ReplayResult run = RunReplay(dir, script);
        CHECK_EQ(run.status, 0);
        Shot box = LoadedShot(dir, "box.png");
        CHECK_EQ(box.At(SAVE_BOX_X, saveBoxY), NEAR_BLACK);
        CHECK(box.At(SAVE_BOX_X, saveBoxY) != BLACK);
    }
    TestCaseLabel = nullptr;
}
