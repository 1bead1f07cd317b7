// Start-up, the main menu, the main loop's endings, the frame step's pacing and
// counter, and the display switch.
#include <math.h>

#include <gtest/gtest.h>

#include "case_table.h"
#include "editor.h"
#include "in_process.h"
#include "platform.h"
#include "replay.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

// The menu has drawn a few frames by then.
enum { SETTLED_MS = 400 };

static std::string KeyEvent(const char* verb, int code) { return std::string(verb) + " " + std::to_string(code); }

static bool OnlyBlack(const Shot& shot, int x1, int y1, int x2, int y2) {
    for (int y = y1; y < y2; y++)
        for (int x = x1; x < x2; x++)
            if (shot.At(x, y) != 0) return false;
    return true;
}

TEST(Spine, MenuIsDrawnWithItsColours) {
    std::string dir = DefinitionDir("menu_drawn");
    Script script;
    script.At(SETTLED_MS, "shot menu.png");
    script.Wait(100);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    Shot shot = LoadedShot(dir, "menu.png");
    EXPECT_TRUE(ShowsMenuTitle(shot));
    EXPECT_TRUE(AnyPixel(shot, 10, 30, 100, 40, 0xFFFFFF));  // 性能設定
    EXPECT_TRUE(OnlyBlack(shot, 0, 40, 200, 50));            // パーツ設定, near-black on black
    EXPECT_TRUE(AnyPixel(shot, 10, 110, 40, 120, 0xFF0000)); // END
    EXPECT_TRUE(AnyPixel(shot, 0, 220, 100, 230, 0xFFFF00)); // DEFAULT.bmp
    EXPECT_TRUE(AnyPixel(shot, 0, 230, 100, 240, 0xFFFF00)); // DEFAULT.csv
    EXPECT_TRUE(AnyPixel(shot, 290, 230, 320, 240, 0xFFFF00)); // the counter
}

// A click on END ends the editor with 0; a click anywhere else leaves it on the
// menu until the runner closes the window (3).
struct MenuClick : PointClick {
    int status;
};

using MenuClicks = testing::TestWithParam<MenuClick>;

TEST_P(MenuClicks, ReachEndOnlyInsideItsBox) {
    const MenuClick& click = GetParam();
    std::string dir = DefinitionDir("menu_clicks");
    Script script;
    script.Wait(SETTLED_MS);
    Click(script, click.x, click.y);
    EXPECT_EQ(RunReplay(dir, script.text).status, click.status);
}

INSTANTIATE_TEST_SUITE_P(Points, MenuClicks, testing::Values(
    MenuClick{10, 110, 0}, MenuClick{100, 119, 0}, MenuClick{55, 115, 0}, MenuClick{9, 115, 3},
    MenuClick{101, 115, 3}, MenuClick{50, 120, 3},
    MenuClick{50, 45, 3})); // the parts row

TEST(Spine, APickWaitsForTheRelease) {
    std::string dir = DefinitionDir("release_wait");
    Script held;
    held.Wait(SETTLED_MS);
    MoveTo(held, 20, RowY(MENU_END));
    held.At(10, "press left");
    EXPECT_EQ(RunReplay(dir, held.text).status, 3);
    Script released = held;
    released.At(3490, "release left");
    EXPECT_EQ(RunReplay(dir, released.text).status, 0);
}

// Dragging onto an item with the button held picks it in the first pass that sees it there.
TEST(Spine, AHeldButtonMovedOntoAnItemPicksIt) {
    std::string dir = DefinitionDir("held_pick");
    Script script;
    script.Wait(SETTLED_MS);
    MoveTo(script, 200, 200);
    script.At(10, "press left");
    script.Wait(90);
    MoveTo(script, 20, RowY(MENU_END));
    script.At(100, "release left");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
}

TEST(Spine, EscapeAndCloseEndWithZero) {
    std::string dir = DefinitionDir("endings");
    Script escape;
    escape.Wait(SETTLED_MS);
    Quit(escape);
    EXPECT_EQ(RunReplay(dir, escape.text).status, 0);
    Script close;
    close.At(SETTLED_MS, "close");
    EXPECT_EQ(RunReplay(dir, close.text).status, 0);
    EXPECT_EQ(RunReplay(dir, close.text, "--no-vblank").status, 0);
}

// After Alt+Enter the colours are made again for the window's format, so they draw
// right; a colour kept from full screen would not. The menu's near-black item tells
// the two apart: full screen's 16 bits make it black.
TEST(Spine, AltEnterSwitchesBothWaysWithColoursMadeAgain) {
    std::string dir = DefinitionDir("alt_enter");
    Script script;
    script.Wait(SETTLED_MS);
    AltEnter(script, KEY_LEFT_ALT, 30);
    script.At(470, "shot window.png");
    script.Wait(100);
    AltEnter(script, KEY_RIGHT_ALT, 30);
    script.At(470, "shot fullscreen.png");
    script.Wait(100);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    for (const char* name : {"window.png", "fullscreen.png"}) {
        SCOPED_TRACE(name);
        Shot shot = LoadedShot(dir, name);
        EXPECT_TRUE(ShowsMenuTitle(shot));
        EXPECT_TRUE(AnyPixel(shot, 10, 30, 100, 40, 0xFFFFFF));
        EXPECT_TRUE(AnyPixel(shot, 10, 110, 40, 120, 0xFF0000));
    }
    EXPECT_TRUE(AnyPixel(LoadedShot(dir, "window.png"), 10, 40, 100, 50, 0x010101));
    EXPECT_FALSE(AnyPixel(LoadedShot(dir, "fullscreen.png"), 10, 40, 100, 50, 0x010101));
}

TEST(Spine, EnterAloneOrAltAloneSwitchesNothing) {
    std::string dir = DefinitionDir("no_switch");
    // In full screen a colour is packed as RGB565; made for a window it would draw
    // blue (0, 0, 255) as 0x00001F. So blue showing right after a lone key means no switch
    // and no second making of the colours was needed.
    Script script;
    script.At(SETTLED_MS, KeyEvent("keydown", KEY_ENTER));
    script.At(100, KeyEvent("keyup", KEY_ENTER));
    script.At(100, KeyEvent("keydown", KEY_LEFT_ALT));
    script.At(100, KeyEvent("keyup", KEY_LEFT_ALT));
    script.At(100, "shot menu.png");
    script.Wait(100);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsMenuTitle(LoadedShot(dir, "menu.png")));
}

// ---- in-process: the frame step on the headless clock ----------------------

// The editor started, presents not waiting, the frame step's state back to its
// start, and the clock's start back at 0 after the test.
template <typename Base>
class FrameStepFixture : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        if (this->HasFatalFailure()) return;
        GfxSetVBlankWait(0);
        PacingFlag = 0;
        LastPacedTime = 0;
        FpsWindowStart = 0;
        FpsCount = 0;
        FpsShown = 0;
    }
    void TearDown() override { ReplaySetClockStart(0); }
};

using FrameSteps = FrameStepFixture<InProcess>;

struct Pacing {
    uint32_t sinceLast, expectedSleep;
};

static void PrintTo(const Pacing& c, std::ostream* out) { *out << c.sinceLast << " ms since the last pass"; }

using PacedStep = FrameStepFixture<InProcessWithParam<Pacing>>;

TEST_P(PacedStep, SleepsToSixteenMsOnlyWhenNeeded) {
    PacingFlag = 1;
    LastPacedTime = SysTimeMs() - GetParam().sinceLast;
    uint32_t before = SysTimeMs();
    FrameStep();
    // the present without vertical-blank wait takes 1 ms on the headless clock
    EXPECT_EQ(SysTimeMs() - before, GetParam().expectedSleep + 1);
}

INSTANTIATE_TEST_SUITE_P(SinceTheLastPass, PacedStep, testing::Values(
    Pacing{10, 6}, Pacing{0, 16}, Pacing{15, 1}, Pacing{16, 0}, Pacing{40, 0}));

TEST_F(FrameSteps, AnUnpacedStepYieldsTwoMs) {
    uint32_t before = SysTimeMs();
    FrameStep();
    EXPECT_EQ(SysTimeMs() - before, 3u); // 2 ms yield and the present
}

TEST_F(FrameSteps, FpsWindowsCloseOnlyAfterMoreThanASecond) {
    FpsWindowStart = SysTimeMs();
    FrameStep();
    EXPECT_EQ(FpsShown, 0);
    EXPECT_EQ(FpsCount, 1);
    SysSleep(1000 - 3 - 2); // the next step's clock reading falls exactly 1000 ms after the start
    FrameStep();
    EXPECT_EQ(FpsCount, 2);
    FrameStep();
    EXPECT_EQ(FpsShown, 3);
    EXPECT_EQ(FpsCount, 0);
}

TEST_F(FrameSteps, TheClockWrappingNeitherStopsTheCounterNorSleepsLong) {
    PacingFlag = 1;
    ReplaySetClockStart(0xFFFFFFFFu - 5 - (uint32_t)(SysTimeUs() / 1000));
    LastPacedTime = SysTimeMs();
    FpsWindowStart = SysTimeMs() - 500;
    uint64_t before = SysTimeUs();
    FrameStep(); // sleeps across the wrap
    EXPECT_LE(SysTimeUs() - before, 17000);
    for (int i = 0; i < 40; i++) FrameStep();
    EXPECT_GT(FpsShown, 0);
}

TEST(Spine, TrigTablesUseTheEditorsPi) {
    FillTrigTables();
    EXPECT_EQ(SineTable[0], 0.0);
    EXPECT_EQ(CosineTable[0], 1.0);
    EXPECT_EQ(SineTable[90], 1.0);
    EXPECT_LT(fabs(CosineTable[90] - -2.05e-10), 0.01e-10);
    EXPECT_LT(fabs(SineTable[180] - -4.10e-10), 0.01e-10);
}
