// The performance screen, end to end: which row a click edits, how a typed value
// line is stored, cancelling, the texture reload and the help lines.
#include <stdio.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum { ROW_COUNT = 7, SUIT_ROW = 0, TEXTURE_ROW = 1, FIRST_VALUE_ROW = 2 };

// What the fixture stores under the keys of rows 0-6.
static const char* const FixtureTexts[ROW_COUNT] = {"TESTSUIT", "DEFAULT.bmp", "11", "22", "33", "44", "55"};

static const uint32_t Yellow = 0xFFFF00;
static const uint32_t Red = 0xFF0000;

static std::string PerformanceDir(const std::string& name, const std::string& texture) {
    std::string definition = "【性能設定】,,,,,\r\n";
    definition += std::string(PerformanceKeys[SUIT_ROW]) + "," + FixtureTexts[SUIT_ROW] + ",,,,\r\n";
    definition += std::string(PerformanceKeys[TEXTURE_ROW]) + "," + texture + ",,,,\r\n";
    for (int row = FIRST_VALUE_ROW; row < ROW_COUNT; row++)
        definition += std::string(PerformanceKeys[row]) + "," + FixtureTexts[row] + "\r\n";
    definition += "【設定終了】\r\n";
    return DefinitionDir(name, definition);
}

// Dismisses the texture failure message, which waits for any input.
static void PressAnyKey(Script& script) {
    script.At(0, "keydown 30");
    script.At(50, "keyup 30");
    script.Wait(200);
}

static void EditRow(Script& script, int x, int y, const std::string& text) {
    Click(script, x, y);
    Retype(script, text, BYTE_ENTER);
}

struct RowChange {
    int row;
    const char* text;
};

// Saves as saved.csv from the main menu, runs the script, and checks that each row was saved
// as the fixture holds it, but for the changes.
static void SaveRunAndCheck(const std::string& dir, Script& script, const std::vector<RowChange>& changes = {}) {
    SaveAsAndQuit(script, "saved.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    std::string expected[ROW_COUNT];
    for (int row = 0; row < ROW_COUNT; row++) expected[row] = FixtureTexts[row];
    for (const RowChange& change : changes) expected[change.row] = change.text;
    CheckSavedFields(ReadFile(dir + "/saved.csv"), PerformanceKeys, expected, ROW_COUNT);
}

// The failure message of a texture that cannot be loaded: red text on a band at y 115.
static bool ShowsTextureFailure(const Shot& shot) { return AnyPixel(shot, 112, 115, 320, 125, Red); }

// Each on one of the value rows 2-6 in turn.
struct ValueLine {
    const char* typed;
    const char* stored;
    int row;
};

static void PrintTo(const ValueLine& c, std::ostream* out) { *out << "\"" << c.typed << "\" on row " << c.row; }

using ValueLines = testing::TestWithParam<ValueLine>;

TEST_P(ValueLines, AreStoredAsWrappingDecimals) {
    const ValueLine& c = GetParam();
    std::string dir = PerformanceDir("performance_value_lines", "DEFAULT.bmp");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    EditRow(script, 50, RowY(c.row), c.typed);
    LeaveWithRightButton(script);
    SaveRunAndCheck(dir, script, {{c.row, c.stored}});
}

INSTANTIATE_TEST_SUITE_P(Typed, ValueLines, testing::Values(
    ValueLine{"-7", "-7", 2},
    ValueLine{" 5", "5", 3},
    ValueLine{"+5", "5", 4},
    ValueLine{"12abc", "12", 5},
    ValueLine{"", "0", 6},
    ValueLine{"abc", "0", 2},
    ValueLine{"2147483647", "2147483647", 3},
    ValueLine{"2147483648", "-2147483648", 4},
    ValueLine{"-2147483648", "-2147483648", 5},
    ValueLine{"4294967301", "5", 6},
    ValueLine{"99999999999", "1215752191", 2}));

// The row is (y - 30) / 10 truncated toward zero, whatever x is; after a click that hits no
// row the screen goes on, and a click on row 5 still edits it.
struct RowClick : PointClick {
    int row; // -1: none
};

using PerformanceClicks = testing::TestWithParam<RowClick>;

TEST_P(PerformanceClicks, EditTheRowTheirYFallsIn) {
    const RowClick& c = GetParam();
    std::string dir = PerformanceDir("performance_click_rows", "DEFAULT.bmp");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    EditRow(script, c.x, c.y, "77");
    EditRow(script, 200, RowY(5), "88");
    LeaveWithRightButton(script);
    std::vector<RowChange> changes;
    if (c.row >= 0) changes.push_back({c.row, "77"});
    changes.push_back({5, "88"});
    SaveRunAndCheck(dir, script, changes);
}

INSTANTIATE_TEST_SUITE_P(Points, PerformanceClicks, testing::Values(
    RowClick{50, 21, SUIT_ROW}, RowClick{50, 29, SUIT_ROW}, RowClick{50, 39, SUIT_ROW}, RowClick{300, 55, 2},
    RowClick{0, 65, 3}, RowClick{319, 99, 6}, RowClick{50, 20, -1}, RowClick{50, 0, -1}, RowClick{50, 110, -1},
    RowClick{200, 180, -1}));

TEST(PerformanceScreen, ExitLeavesTheScreen) {
    std::string dir = PerformanceDir("performance_exit_row", "DEFAULT.bmp");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    Click(script, 300, 100);
    SaveRunAndCheck(dir, script);
}

TEST(PerformanceScreen, EscapeByteLeavesNamesAndValuesAsTheyWere) {
    std::string dir = PerformanceDir("performance_escape_edits", "DEFAULT.bmp");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    const int rows[] = {SUIT_ROW, TEXTURE_ROW, 4};
    for (int row : rows) {
        Click(script, 50, RowY(row));
        Retype(script, "X9", BYTE_ESCAPE);
    }
    LeaveWithRightButton(script);
    SaveRunAndCheck(dir, script);
}

// Both buttons on a value row: the screen leaves at once and opens no line editor, so the
// typed line goes nowhere and the SAVE click lands on the main menu.
TEST(PerformanceScreen, TheRightButtonWinsOverTheLeft) {
    std::string dir = PerformanceDir("performance_both_buttons", "DEFAULT.bmp");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    MoveTo(script, 300, 55);
    script.At(100, "press left");
    script.At(0, "press right");
    script.At(100, "release left");
    script.At(0, "release right");
    Retype(script, "77", BYTE_ENTER);
    SaveRunAndCheck(dir, script);
}

// The fixture names a texture that isn't there, so every load shows the failure message;
// the message after the edit proves the texture was loaded again.
struct TextureEdit {
    const char* fileTexture;
    int endByte;
    const char* stored;
};

static void PrintTo(const TextureEdit& c, std::ostream* out) { *out << (c.endByte == BYTE_ESCAPE ? "cancelled" : "accepted"); }

using TextureEdits = testing::TestWithParam<TextureEdit>;

TEST_P(TextureEdits, ReloadTheTextureAlsoWhenCancelled) {
    const TextureEdit& c = GetParam();
    std::string dir = PerformanceDir("performance_texture_reload", c.fileTexture);
    bool missingAtStart = std::string(c.fileTexture) == "gone.bmp";
    Script script;
    if (missingAtStart) PressAnyKey(script);
    OpenMenuItem(script, MENU_PERFORMANCE);
    ShotWithPointerAt(script, 50, 45, "before.png");
    Click(script, 50, 45);
    Retype(script, c.endByte == BYTE_ESCAPE ? "zz.bmp" : "gone.bmp", c.endByte);
    script.At(0, "shot after.png");
    PressAnyKey(script);
    LeaveWithRightButton(script);
    SaveRunAndCheck(dir, script, {{TEXTURE_ROW, c.stored}});
    EXPECT_FALSE(ShowsTextureFailure(LoadedShot(dir, "before.png")));
    EXPECT_TRUE(ShowsTextureFailure(LoadedShot(dir, "after.png")));
}

INSTANTIATE_TEST_SUITE_P(EndBytes, TextureEdits, testing::Values(
    TextureEdit{"gone.bmp", BYTE_ESCAPE, "gone.bmp"}, TextureEdit{"DEFAULT.bmp", BYTE_ENTER, "gone.bmp"}));

// Escape held and the left button pressed in one pass: the keyboard step clears the run
// flag, the texture row's action still runs (and fails to load), then the editor ends.
TEST(PerformanceScreen, ARowClickedInThePassThatEndsTheRunStillActs) {
    std::string dir = PerformanceDir("performance_run_flag_click", "gone.bmp");
    Script script;
    PressAnyKey(script);
    OpenMenuItem(script, MENU_PERFORMANCE);
    MoveTo(script, 50, 45);
    script.At(100, "keydown 1");
    script.At(0, "press left");
    script.At(300, "shot failure.png");
    script.At(100, "release left");
    script.At(0, "keyup 1");
    PressAnyKey(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsTextureFailure(LoadedShot(dir, "failure.png")));
}

// The help lines of the row under the pointer, yellow from y 120 on, with two red lines at
// y 180 and 190 for the texture row.
TEST(PerformanceScreen, HelpLinesFollowTheRowUnderThePointer) {
    struct Case {
        int y, yellowLines, redLines;
    } cases[] = {
        {20, 0, 0}, {21, 2, 0}, {39, 2, 0}, {45, 3, 2}, {55, 4, 0},  {65, 1, 0},
        {75, 4, 0}, {85, 1, 0}, {95, 7, 0}, {105, 0, 0}, {110, 0, 0}, {239, 0, 0},
    };
    enum { FIRST_HELP_Y = 120, LINE_HEIGHT = 10, BANDS = 10, FIRST_RED_BAND = 6 };
    std::string dir = PerformanceDir("performance_help_lines", "DEFAULT.bmp");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    std::vector<PointerPlace> places;
    for (const Case& c : cases) places.push_back({200, c.y});
    std::vector<Shot> shots = RunShootingAt(dir, script, places);
    for (size_t at = 0; at < shots.size(); at++) {
        const Case& c = cases[at];
        const Shot& shot = shots[at];
        SCOPED_TRACE(testing::Message() << "pointer y " << c.y);
        EXPECT_TRUE(AnyPixel(shot, 10, 10, 60, 20, 0x0000FF)); // 性能設定
        EXPECT_TRUE(AnyPixel(shot, 10, 100, 40, 110, Red));    // EXIT
        for (int band = 0; band < BANDS; band++) {
            // the middle of the line only: a glyph may reach a pixel into the next line
            int y = FIRST_HELP_Y + LINE_HEIGHT * band;
            bool red = band >= FIRST_RED_BAND && band < FIRST_RED_BAND + c.redLines;
            EXPECT_EQ(AnyPixel(shot, 30, y + 2, 320, y + 8, Yellow), band < c.yellowLines);
            EXPECT_EQ(AnyPixel(shot, 30, y + 2, 320, y + 8, Red), red);
        }
    }
}
