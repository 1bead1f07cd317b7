// The options screen, end to end: which click toggles which switch, leaving by EXIT or the
// right button, switches that hold other values than 0 and 1, and the help lines.
#include <stdio.h>

#include <string>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum { SWITCH_COUNT = 5, FOLLOW_UP_ROW = 2 };

static const uint32_t Yellow = 0xFFFF00;

static std::string OptionDir(const std::string& name, const int (&switches)[SWITCH_COUNT]) {
    std::string definition = "【その他】\r\n";
    for (int row = 0; row < SWITCH_COUNT; row++)
        definition += std::string(OptionKeys[row]) + "," + std::to_string(switches[row]) + ",\r\n";
    definition += "【設定終了】\r\n";
    return DefinitionDir(name, definition);
}

static const int AllOff[SWITCH_COUNT] = {0, 0, 0, 0, 0};

static void CheckSavedSwitches(const std::string& file, const int (&expected)[SWITCH_COUNT]) {
    std::string texts[SWITCH_COUNT];
    for (int row = 0; row < SWITCH_COUNT; row++) texts[row] = std::to_string(expected[row]);
    CheckSavedFields(file, OptionKeys, texts, SWITCH_COUNT);
}

// The switch text of one row, pixel for pixel, against that of another.
static bool SameSwitchText(const Shot& shot, int row, int otherRow) {
    enum { SWITCH_TEXT_X = 130, ROW_HEIGHT = 10 };
    for (int dy = 0; dy < ROW_HEIGHT; dy++)
        for (int x = SWITCH_TEXT_X; x < shot.width; x++)
            if (shot.At(x, 30 + ROW_HEIGHT * row + dy) != shot.At(x, 30 + ROW_HEIGHT * otherRow + dy))
                return false;
    return true;
}

// Clicks on y 30-89 act whatever x is; elsewhere they do nothing and the screen goes on, so
// a follow-up click on row 2 toggles it unless the first click left by EXIT.
enum { NO_ROW = -1, EXIT_ROW = 5 };

struct RowClick : PointClick {
    int row;
};

using OptionClicks = testing::TestWithParam<RowClick>;

TEST_P(OptionClicks, ToggleTheRowTheirYFallsIn) {
    const RowClick& c = GetParam();
    std::string dir = OptionDir("options_click_rows", AllOff);
    Script script;
    OpenMenuItem(script, MENU_OPTIONS);
    Click(script, c.x, c.y);
    Click(script, 300, RowY(FOLLOW_UP_ROW));
    LeaveWithRightButton(script);
    SaveAsAndQuit(script, "saved.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    int expected[SWITCH_COUNT] = {0, 0, 0, 0, 0};
    if (c.row >= 0 && c.row < SWITCH_COUNT) expected[c.row] = 1;
    if (c.row != EXIT_ROW) expected[FOLLOW_UP_ROW] = 1;
    CheckSavedSwitches(ReadFile(dir + "/saved.csv"), expected);
}

INSTANTIATE_TEST_SUITE_P(Points, OptionClicks, testing::Values(
    RowClick{50, 30, 0}, RowClick{50, 39, 0}, RowClick{0, 40, 1}, RowClick{300, 65, 3}, RowClick{319, 79, 4},
    RowClick{50, 29, NO_ROW}, RowClick{50, 21, NO_ROW}, RowClick{50, 20, NO_ROW}, RowClick{50, 90, NO_ROW},
    RowClick{50, 200, NO_ROW}, RowClick{50, 80, EXIT_ROW}, RowClick{300, 89, EXIT_ROW}));

// The screen waits for the release before it returns, so a long press toggles once
// whatever the number of passes it spans.
using OnePress = testing::TestWithParam<int>;

TEST_P(OnePress, TogglesOnceHoweverLongItIsHeld) {
    std::string dir = OptionDir("options_one_press", AllOff);
    Script script;
    OpenMenuItem(script, MENU_OPTIONS);
    ClickHeld(script, 50, RowY(1), GetParam());
    LeaveWithRightButton(script);
    SaveAsAndQuit(script, "saved.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    CheckSavedSwitches(ReadFile(dir + "/saved.csv"), {0, 1, 0, 0, 0});
}

INSTANTIATE_TEST_SUITE_P(HeldMs, OnePress, testing::Values(300, 333, 1000));

// The right button leaves at once, also with the left one held on a row; back on the main
// menu the follow-up click on row 2 (at x 300, off the menu) does nothing.
using RightButton = testing::TestWithParam<bool>;

TEST_P(RightButton, LeavesAndWinsOverTheLeft) {
    bool withLeft = GetParam();
    std::string dir = OptionDir("options_right_button", AllOff);
    Script script;
    OpenMenuItem(script, MENU_OPTIONS);
    MoveTo(script, 300, RowY(1));
    if (withLeft) script.At(100, "press left");
    script.At(0, "press right");
    script.At(100, "release right");
    if (withLeft) script.At(0, "release left");
    script.Wait(100);
    Click(script, 300, RowY(FOLLOW_UP_ROW));
    SaveAsAndQuit(script, "saved.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    CheckSavedSwitches(ReadFile(dir + "/saved.csv"), AllOff);
}

INSTANTIATE_TEST_SUITE_P(AloneAndWithTheLeft, RightButton, testing::Bool());

// A switch of 2 read from a file shows the text for "on"; a click makes it -1, still "on",
// and another gives 2 back. Rows 0-2 share their texts, so row 1 (1) shows the "on" text
// and row 2 (0) the "off" one.
TEST(OptionScreen, ASwitchOfTwoGoesToMinusOneAndBack) {
    std::string dir = OptionDir("options_switch_of_two", {2, 1, 0, 0, 0});
    Script script;
    OpenMenuItem(script, MENU_OPTIONS);
    script.At(0, "shot two.png");
    Click(script, 50, RowY(0));
    script.At(0, "shot minus_one.png");
    Click(script, 50, 85);
    SaveAs(script, "first.csv");
    OpenMenuItem(script, MENU_OPTIONS);
    Click(script, 50, RowY(0));
    script.At(0, "shot two_again.png");
    LeaveWithRightButton(script);
    SaveAsAndQuit(script, "second.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    CheckSavedSwitches(ReadFile(dir + "/first.csv"), {-1, 1, 0, 0, 0});
    CheckSavedSwitches(ReadFile(dir + "/second.csv"), {2, 1, 0, 0, 0});
    for (const char* name : {"two.png", "minus_one.png", "two_again.png"}) {
        SCOPED_TRACE(name);
        Shot shot = LoadedShot(dir, name);
        EXPECT_TRUE(SameSwitchText(shot, 0, 1));
        EXPECT_FALSE(SameSwitchText(shot, 0, 2));
    }
}

// One to three yellow help lines from y 100 for rows 0-4, none elsewhere, EXIT included.
TEST(OptionScreen, HelpLinesFollowTheRowUnderThePointer) {
    struct Case {
        int y, lines;
    } cases[] = {
        {20, 0}, {21, 1}, {29, 1}, {35, 1}, {45, 2}, {55, 2}, {65, 3}, {75, 1}, {80, 0}, {89, 0}, {95, 0},
    };
    enum { FIRST_HELP_Y = 100, LINE_HEIGHT = 10, BANDS = 12 };
    std::string dir = OptionDir("options_help_lines", {0, 1, 0, 1, 1});
    Script script;
    OpenMenuItem(script, MENU_OPTIONS);
    std::vector<PointerPlace> places;
    for (const Case& c : cases) places.push_back({200, c.y});
    std::vector<Shot> shots = RunShootingAt(dir, script, places);
    for (size_t at = 0; at < shots.size(); at++) {
        const Case& c = cases[at];
        const Shot& shot = shots[at];
        SCOPED_TRACE(testing::Message() << "pointer y " << c.y);
        EXPECT_TRUE(AnyPixel(shot, 10, 10, 50, 20, 0x0000FF)); // その他
        EXPECT_TRUE(AnyPixel(shot, 10, 80, 40, 90, 0xFF0000)); // EXIT
        for (int band = 0; band < BANDS; band++) {
            // the middle of the line only: a glyph may reach a pixel into the next line
            int y = FIRST_HELP_Y + LINE_HEIGHT * band;
            EXPECT_EQ(AnyPixel(shot, 30, y + 2, 320, y + 8, Yellow), band < c.lines);
        }
    }
}
