// The weapons screen, end to end: which row and column a click changes, how types
// and flags step, the help and preview for the row under the pointer, and the walk.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "definition_layout.h"
#include "editor.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

struct Mount {
    int x, y, type, gun, hidden;
};
enum { SHOWN_MOUNTS = 5, VALUES_SAVED = 5 };

static const uint32_t Yellow = 0xFFFF00;
static const uint32_t White = 0xFFFFFF;
static const uint32_t Magenta = 0xFF00FF;
static const uint32_t Green = 0x00FF00;

// Every sprite is left empty but the left leg, one magenta pixel with its centre on
// itself, so the preview shows that pixel, where the pose puts the leg, and the cross.
static std::string WeaponDir(const std::string& name, const Mount (&mounts)[SHOWN_MOUNTS]) {
    std::string dir = MakeTestDir(name);
    std::string definition = "【性能設定】,,,,,\r\n使用テクスチャ名,DEFAULT.bmp,,,,\r\n\r\n";
    definition += "【武器設定】,Ｘ,Ｙ,武器番号,スプライト,隠しフラグ\r\n";
    for (int mount = 0; mount < SHOWN_MOUNTS; mount++) {
        const Mount& m = mounts[mount];
        char line[160];
        snprintf(line, sizeof line, "%s,%d,%d,%d,%d,%d\r\n", MountKeys[mount], m.x, m.y, m.type, m.gun, m.hidden);
        definition += line;
    }
    definition += "\r\n【スプライト】\r\nスプライト左脚,0,0,1,1,0,0,\r\n\r\n【設定終了】\r\n";
    WriteFile(dir + "/DEFAULT.csv", definition);
    std::vector<uint32_t> texture(16, Green);
    texture[0] = Magenta;
    WriteBmp24(dir + "/DEFAULT.bmp", 4, 4, texture);
    return dir;
}

static void TakeShot(Script& script, const std::string& name) { script.At(0, "shot " + name); }

// SAVE as saved.csv, the file CheckSaved reads.
static void SaveAndQuit(Script& script) { SaveAsAndQuit(script, "saved.csv"); }

static void LeaveSaveAndQuit(Script& script) {
    LeaveWithRightButton(script);
    SaveAndQuit(script);
}

// The five values of each weapon line of a saved file; false when a line is missing.
static bool SavedMounts(const std::string& file, int (&mounts)[SHOWN_MOUNTS][VALUES_SAVED]) {
    for (int mount = 0; mount < SHOWN_MOUNTS; mount++) {
        size_t at = SavedValuesAt(file, MountKeys[mount]);
        if (at == std::string::npos) return false;
        const char* field = file.c_str() + at;
        for (int value = 0; value < VALUES_SAVED; value++) {
            char* end;
            mounts[mount][value] = (int)strtoll(field, &end, 10);
            field = end + 1;
        }
    }
    return true;
}

static void CheckSaved(const std::string& dir, const Mount (&expected)[SHOWN_MOUNTS]) {
    int saved[SHOWN_MOUNTS][VALUES_SAVED];
    bool found = SavedMounts(ReadFile(dir + "/saved.csv"), saved);
    EXPECT_TRUE(found);
    if (!found) return;
    for (int mount = 0; mount < SHOWN_MOUNTS; mount++) {
        const Mount& m = expected[mount];
        const int values[VALUES_SAVED] = {m.x, m.y, m.type, m.gun, m.hidden};
        for (int value = 0; value < VALUES_SAVED; value++)
            EXPECT_EQ(saved[mount][value], values[value]) << "mount " << mount << " value " << value;
    }
}

static int HelpLines(const Shot& shot) {
    bool first = CountColour(shot, 30, 100, 320, 110, Yellow) > 0;
    bool second = CountColour(shot, 30, 110, 320, 120, Yellow) > 0;
    return second ? 2 : first ? 1 : 0;
}

// The cross and the leg of the preview, away from the help lines and the FPS counter.
static bool ShowsPreview(const Shot& shot) {
    return CountColour(shot, 100, 150, 285, 240, Yellow) > 0 || CountColour(shot, 100, 150, 285, 240, Magenta) > 0;
}

// The walking pose, told by where the left leg stands from the origin (128, 230).
static int WalkingPose(const Shot& shot) {
    struct Leg {
        int x, y, pose;
    } legs[] = {{124, 230, 1}, {130, 224, 2}, {136, 230, 3}, {130, 230, 4}};
    if (CountColour(shot, 0, 0, 320, 240, Magenta) != 1) return 0;
    for (const Leg& leg : legs)
        if (shot.At(leg.x, leg.y) == Magenta) return leg.pose;
    return 0;
}

// The pixels of one text cell row from x1 to x2, to compare what two rows show.
static std::vector<uint32_t> RowPixels(const Shot& shot, int row, int x1, int x2) {
    std::vector<uint32_t> pixels;
    for (int y = 30 + 10 * row; y < 40 + 10 * row; y++)
        for (int x = x1; x < x2; x++) pixels.push_back(shot.At(x, y));
    return pixels;
}

// Rows are (y - 30) / 10 truncated toward zero, but only 30 <= y <= 89 is clicked;
// left of x 200 steps the type, from x 200 on toggles the flag; row 5 is EXIT at any x.
TEST(WeaponScreen, ClicksChangeTheRowAndColumnUnderThePointer) {
    const Mount fixture[SHOWN_MOUNTS] = {
        {1, 2, 0, 0, 0}, {3, 4, 0, 1, 0}, {5, 6, 0, 2, 0}, {7, 8, 0, 3, 0}, {9, 10, 0, 4, 0},
    };
    std::string dir = WeaponDir("weapon_click_rows", fixture);
    Script script;
    OpenMenuItem(script, MENU_WEAPONS);
    const int clicks[][2] = {{50, 25}, {150, 35}, {199, 45}, {200, 55}, {300, 75}, {0, 79},
                             {50, 95}, {250, 99}, {50, 150}, {300, 85}};
    for (const int(&click)[2] : clicks) Click(script, click[0], click[1]);
    // EXIT has left the screen, so the SAVE click reaches the main menu.
    SaveAndQuit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    const Mount expected[SHOWN_MOUNTS] = {
        {1, 2, 1, 0, 0}, {3, 4, 1, 1, 0}, {5, 6, 0, 2, 1}, {7, 8, 0, 3, 0}, {9, 10, 1, 4, 1},
    };
    CheckSaved(dir, expected);
}

TEST(WeaponScreen, TypesStepRoundAndFlagsToggle) {
    const Mount fixture[SHOWN_MOUNTS] = {
        {0, 0, 13, 0, 1}, {0, 0, 20, 0, 0}, {0, 0, 12, 0, 0}, {0, 0, -3, 0, 2},
        {0, 0, INT32_MAX, 0, INT32_MIN},
    };
    std::string dir = WeaponDir("weapon_steps", fixture);
    Script script;
    OpenMenuItem(script, MENU_WEAPONS);
    ShotWithPointerAt(script, 50, 45, "type20.png");
    Click(script, 50, 35);
    Click(script, 250, 35);
    Click(script, 50, 45);
    TakeShot(script, "type7.png");
    for (int click = 0; click < 14; click++) Click(script, 100, 55);
    Click(script, 50, 65);
    TakeShot(script, "flags_before.png");
    Click(script, 250, 65);
    ShotWithPointerAt(script, 0, 200, "flag_minus_one.png");
    Click(script, 250, 65);
    Click(script, 199, 75);
    Click(script, 200, 75);
    LeaveSaveAndQuit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    // INT32_MAX + 1 wraps to INT32_MIN, whose remainder by 14 is -2; 1 - INT32_MIN wraps too.
    const Mount expected[SHOWN_MOUNTS] = {
        {0, 0, 0, 0, 0}, {0, 0, 7, 0, 0}, {0, 0, 12, 0, 0}, {0, 0, -2, 0, 2},
        {0, 0, -2, 0, INT32_MIN + 1},
    };
    CheckSaved(dir, expected);

    Shot type20 = LoadedShot(dir, "type20.png");
    EXPECT_EQ(HelpLines(type20), 0);
    EXPECT_FALSE(ShowsPreview(type20));
    EXPECT_EQ(CountColour(type20, 70, 40, 200, 50, White), 0);
    Shot type7 = LoadedShot(dir, "type7.png");
    EXPECT_EQ(HelpLines(type7), 1);
    EXPECT_TRUE(ShowsPreview(type7));
    EXPECT_GT(CountColour(type7, 70, 40, 200, 50, White), 0);

    // Row 0's flag was toggled to 0 ("通常"); row 3 holds 2, then -1: both "隠し".
    Shot before = LoadedShot(dir, "flags_before.png");
    Shot minusOne = LoadedShot(dir, "flag_minus_one.png");
    EXPECT_NE(RowPixels(before, 0, 210, 320), RowPixels(before, 3, 210, 320));
    EXPECT_EQ(RowPixels(minusOne, 3, 210, 320), RowPixels(before, 3, 210, 320));
    EXPECT_EQ(RowPixels(before, 1, 210, 320), RowPixels(before, 0, 210, 320));
    EXPECT_GT(CountColour(before, 210, 60, 320, 70, White), 0);
}

TEST(WeaponScreen, HoldingTheButtonChangesOnce) {
    const Mount fixture[SHOWN_MOUNTS] = {{0, 0, 3, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                                         {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    std::string dir = WeaponDir("weapon_hold", fixture);
    Script script;
    OpenMenuItem(script, MENU_WEAPONS);
    ClickHeld(script, 100, 35, 1500);
    ClickHeld(script, 300, 35, 1500);
    LeaveSaveAndQuit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    const Mount expected[SHOWN_MOUNTS] = {{0, 0, 4, 0, 1}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                                          {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    CheckSaved(dir, expected);
}

// Both buttons on a type or a flag: the screen leaves at once, so the click after the
// release is SAVE on the main menu (the held left button lands right of its items).
struct Place {
    int x, y;
};

static void PrintTo(const Place& place, std::ostream* out) { *out << "both buttons at (" << place.x << ", " << place.y << ")"; }

using BothButtons = testing::TestWithParam<Place>;

TEST_P(BothButtons, LeaveWithNothingChanged) {
    const Mount fixture[SHOWN_MOUNTS] = {{0, 0, 3, 0, 0}, {0, 0, 5, 0, 1}, {0, 0, 0, 0, 0},
                                         {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    std::string dir = WeaponDir("weapon_both_buttons", fixture);
    Script script;
    OpenMenuItem(script, MENU_WEAPONS);
    MoveTo(script, GetParam().x, GetParam().y);
    script.At(100, "press left");
    script.At(0, "press right");
    script.At(100, "release left");
    script.At(0, "release right");
    script.Wait(100);
    SaveAndQuit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    CheckSaved(dir, fixture);
}

INSTANTIATE_TEST_SUITE_P(OnATypeAndAFlag, BothButtons, testing::Values(Place{150, 35}, Place{250, 45}));

// Help and preview follow the pointer's y alone; y 21-29 counts as row 0. Mount 3's
// extreme point and gun put its cross far off the screen and draw no gun.
TEST(WeaponScreen, HelpAndPreviewFollowTheRowUnderThePointer) {
    const Mount fixture[SHOWN_MOUNTS] = {
        {0, 0, 2, 0, 0}, {0, 0, 20, 0, 0}, {0, 0, 0, 0, 1}, {INT32_MIN, INT32_MAX, 5, INT32_MIN, 0},
        {0, 0, 13, 0, 0},
    };
    struct Case {
        int x, y, helpLines;
        bool preview;
    } cases[] = {
        {50, 20, 0, false}, {50, 21, 2, true}, {50, 29, 2, true},  {300, 35, 2, true}, {50, 45, 0, false},
        {50, 55, 1, true},  {50, 79, 1, true}, {50, 80, 0, false}, {300, 89, 0, false}, {50, 95, 0, false},
        {319, 65, 2, true},
    };
    std::string dir = WeaponDir("weapon_help_rows", fixture);
    Script script;
    OpenMenuItem(script, MENU_WEAPONS);
    std::vector<PointerPlace> places;
    for (const Case& c : cases) places.push_back({c.x, c.y});
    std::vector<Shot> shots = RunShootingAt(dir, script, places);
    for (size_t at = 0; at < shots.size(); at++) {
        const Case& c = cases[at];
        const Shot& shot = shots[at];
        SCOPED_TRACE(testing::Message() << "pointer at (" << c.x << ", " << c.y << ")");
        EXPECT_EQ(HelpLines(shot), c.helpLines);
        EXPECT_EQ(ShowsPreview(shot), c.preview);
        // The fixed texts: title, labels, EXIT on the panel; the type names and flags beside it.
        EXPECT_GT(CountColour(shot, 10, 10, 100, 20, 0x0000FF), 0);
        EXPECT_GT(CountColour(shot, 10, 80, 40, 90, 0xFF0000), 0);
        for (int row = 0; row < SHOWN_MOUNTS; row++) {
            EXPECT_GT(CountColour(shot, 10, 30 + 10 * row, 70, 40 + 10 * row, White), 0);
            EXPECT_GT(CountColour(shot, 210, 30 + 10 * row, 320, 40 + 10 * row, White), 0);
        }
    }
}

// The counter is raised before the first drawing: pose 1 from the first pass, each
// pose held ten passes (1/60 s each), then round again.
TEST(WeaponScreen, PreviewWalksThroughPosesOneToFour) {
    const Mount fixture[SHOWN_MOUNTS] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                                         {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    std::string dir = WeaponDir("weapon_walk", fixture);
    Script script;
    MoveTo(script, 50, 55);
    script.At(100, "press left");
    script.At(100, "release left");
    struct Sample {
        int afterRelease, pose;
    } samples[] = {{30, 1}, {80, 1}, {240, 2}, {410, 3}, {575, 4}, {740, 1}};
    int releasedAt = script.time;
    for (const Sample& sample : samples) {
        script.time = releasedAt + sample.afterRelease;
        TakeShot(script, "walk" + std::to_string(sample.afterRelease) + ".png");
    }
    script.At(100, "keydown 1");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    for (const Sample& sample : samples) {
        SCOPED_TRACE(testing::Message() << sample.afterRelease << " ms after entering");
        EXPECT_EQ(WalkingPose(LoadedShot(dir, "walk" + std::to_string(sample.afterRelease) + ".png")), sample.pose);
    }
}

// Shots every 2 ms find the first frame of the screen and the first frame of pose 2:
// nine frames of 1/60 s lie between them, the first of them already pose 1.
TEST(WeaponScreen, FirstPassShowsPoseOneForNinePasses) {
    const Mount fixture[SHOWN_MOUNTS] = {{0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0},
                                         {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}};
    enum { STEP_MS = 2, ENTRY_WINDOW_MS = 80, SECOND_POSE_FROM_MS = 120, SECOND_POSE_TO_MS = 240 };
    std::string dir = WeaponDir("weapon_first_pass", fixture);
    Script script;
    MoveTo(script, 50, 55);
    script.At(100, "press left");
    script.At(100, "release left");
    int releasedAt = script.time;
    for (int after = 0; after < SECOND_POSE_TO_MS; after += STEP_MS) {
        if (after >= ENTRY_WINDOW_MS && after < SECOND_POSE_FROM_MS) continue;
        script.time = releasedAt + after;
        TakeShot(script, "at" + std::to_string(after) + ".png");
    }
    script.At(100, "keydown 1");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);

    int firstFrame = -1, firstPoseTwo = -1;
    for (int after = 0; after < SECOND_POSE_TO_MS; after += STEP_MS) {
        if (after >= ENTRY_WINDOW_MS && after < SECOND_POSE_FROM_MS) continue;
        Shot shot = LoadedShot(dir, "at" + std::to_string(after) + ".png");
        bool onWeaponScreen = CountColour(shot, 10, 80, 40, 90, 0xFF0000) > 0;
        if (onWeaponScreen && firstFrame < 0) {
            firstFrame = after;
            EXPECT_EQ(WalkingPose(shot), 1);
        }
        if (onWeaponScreen && firstPoseTwo < 0 && WalkingPose(shot) == 2) firstPoseTwo = after;
    }
    EXPECT_GE(firstFrame, 0);
    EXPECT_GE(firstPoseTwo, 0);
    int frames = (int)((firstPoseTwo - firstFrame) * 60 / 1000.0 + 0.5);
    EXPECT_EQ(frames, 9);
}
