// Every screen drawn from a definition file that holds the ends of the 32-bit
// range in every field a file can reach (each section's values of entries 0-19,
// through the sprite keys), with an 82-byte suit name: the main menu, each
// editing screen with the pointer over its rows, LOAD, a display switch and SAVE.
// The sanitizer build turns any undefined arithmetic on those values into a
// failed run; every build checks that the run ends normally and that SAVE writes
// what the writer makes of the file's definition.
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "editor.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum { NAME_CHARACTERS = 41, TEXTURE_SIDE = 64 };

static const char* const Heads[SECTION_COUNT] = {
    "【性能設定】", "【パーツ設定】", "【武器設定】", "【スプライト】", "【その他】", "【ボーン設定】",
};

typedef int32_t (*Pattern)(int section, int entry, int value);

static int32_t Minimum(int, int, int) { return INT32_MIN; }
static int32_t Maximum(int, int, int) { return INT32_MAX; }
static int32_t Alternating(int, int entry, int value) { return (entry + value) % 2 ? INT32_MAX : INT32_MIN; }
// Sprites cut the whole texture and the mounts have real weapon types, so the
// sprites are drawn and the weapons screen shows its preview, at extreme places.
static int32_t Drawable(int section, int entry, int value) {
    if (section == SECTION_SPRITES && value <= RECT_Y) return 0;
    if (section == SECTION_SPRITES && value <= RECT_HEIGHT) return INT32_MAX;
    if (section == SECTION_WEAPONS && value == MOUNT_TYPE) return entry % WEAPON_TYPE_COUNT;
    return Alternating(section, entry, value);
}

static std::string DefinitionWith(Pattern pattern) {
    std::string name;
    for (int character = 0; character < NAME_CHARACTERS; character++) name += "Ｗ";
    std::string file = std::string(Heads[SECTION_PERFORMANCE]) + "\r\nアームドスーツ名," + name +
                       "\r\n使用テクスチャ名,DEFAULT.bmp\r\n";
    for (int section = 0; section < SECTION_COUNT; section++) {
        file += std::string(Heads[section]) + "\r\n";
        for (int entry = 0; entry < ENTRY_COUNT; entry++) {
            file += SpriteKeys[entry]; // in any section, the key of its place in the sprite list
            for (int value = 0; value < VALUE_COUNT; value++) file += "," + std::to_string(pattern(section, entry, value));
            file += "\r\n";
        }
    }
    return file + "【設定終了】\r\n";
}

// A screen reads the pointer a pass before the buttons, so a press comes well after its move.
static void Pick(Script& s, int x, int y) {
    ClickHeld(s, x, y, 50);
    s.Wait(50);
}

static void Point(Script& s, int x, int y, int ms) {
    MoveTo(s, x, y);
    s.Wait(ms);
}

// the pointer at both ends of its range too, as a window reports it beyond the screen
static void PointFarOff(Script& s) {
    Point(s, INT32_MIN, INT32_MIN, 100);
    Point(s, INT32_MAX, INT32_MAX, 100);
}

static std::string VisitEverything(void) {
    Script s;
    s.At(0, "shot menu.png");
    OpenMenuItem(s, MENU_PERFORMANCE);
    for (int row = 0; row <= 7; row++) Point(s, 20, RowY(row), 60);
    PointFarOff(s);
    Point(s, 20, RowY(4), 100);
    s.At(0, "shot performance.png");
    LeaveWithRightButton(s);
    OpenMenuItem(s, MENU_WEAPONS); // walking through all four poses on each row
    PointFarOff(s);
    for (int row = 0; row < MOUNT_COUNT; row++) Point(s, 20, RowY(row), 1000);
    s.At(0, "shot weapons.png");
    LeaveWithRightButton(s);
    OpenMenuItem(s, MENU_SPRITES); // the list, both scroll edges, then a slot's rectangle stage
    PointFarOff(s);
    Point(s, 280, RowY(0), 100);
    Point(s, 100, 239, 600);
    Point(s, 100, 0, 600);
    s.At(0, "shot sprites.png");
    Pick(s, 280, RowY(1));
    PointFarOff(s);
    Point(s, 100, 100, 200);
    s.At(0, "shot sprites_rectangle.png");
    LeaveWithRightButton(s);
    OpenMenuItem(s, MENU_OPTIONS);
    PointFarOff(s);
    for (int row = 0; row <= 5; row++) Point(s, 20, RowY(row), 100);
    s.At(0, "shot options.png");
    LeaveWithRightButton(s);
    OpenMenuItem(s, MENU_BONES); // each bone and gun row picked and placed in turn
    for (int row = 0; row < 15; row++) {
        if (row == 9) continue;
        Pick(s, 280, RowY(row));
        Point(s, 60 + 5 * row, 90, 100);
    }
    PointFarOff(s);
    Point(s, 60, 90, 100);
    s.At(0, "shot bones.png");
    LeaveWithRightButton(s);
    OpenMenuItem(s, MENU_LOAD); // the same file again, undoing the bones placed
    s.Wait(200);
    EndLine(s, BYTE_ENTER);
    s.Wait(200);
    AltEnter(s, KEY_LEFT_ALT, 50); // every sprite cut again
    s.Wait(300);
    s.At(0, "shot window.png");
    OpenMenuItem(s, MENU_BONES);
    s.Wait(300);
    s.At(0, "shot bones_window.png");
    LeaveWithRightButton(s);
    SaveAs(s, "saved.csv");
    s.Wait(200);
    Quit(s);
    return s.text;
}

// The writer's bytes for the definition the file holds, read in this process.
static std::string WrittenFromFile(const std::string& dir) {
    std::string home = std::filesystem::current_path();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    CopyName(DefinitionFileName, "DEFAULT.csv");
    EXPECT_EQ(ReadDefinitionFile(), 0);
    CopyName(DefinitionFileName, "expected.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    EXPECT_EQ(chdir(home.c_str()), 0);
    return ReadFile(dir + "/expected.csv");
}

static std::vector<uint32_t> Texture(void) {
    std::vector<uint32_t> pixels(TEXTURE_SIDE * TEXTURE_SIDE);
    for (int y = 0; y < TEXTURE_SIDE; y++)
        for (int x = 0; x < TEXTURE_SIDE; x++)
            pixels[y * TEXTURE_SIDE + x] = (x / 8 + y / 8) % 3 == 0 ? 0x00FF00 : 0x204080 + (uint32_t)(x * 3) * 0x10000;
    return pixels;
}

struct Extremes {
    const char* label;
    const char* folder;
    Pattern pattern;
};

using EveryScreen = testing::TestWithParam<Extremes>;

TEST_P(EveryScreen, TakesExtremeValues) {
    static const char* const Shots[] = {
        "menu.png", "performance.png", "weapons.png", "sprites.png", "sprites_rectangle.png", "options.png",
        "bones.png", "window.png", "bones_window.png",
    };
    const Extremes& c = GetParam();
    std::string dir = MakeTestDir(c.folder);
    WriteFile(dir + "/DEFAULT.csv", DefinitionWith(c.pattern));
    WriteBmp24(dir + "/DEFAULT.bmp", TEXTURE_SIDE, TEXTURE_SIDE, Texture());
    ReplayResult run = RunReplay(dir, VisitEverything());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.errorText.find("runtime error"), std::string::npos) << run.errorText;
    for (const char* name : Shots) LoadedShot(dir, name); // each one there, of the screen's size
    std::string saved = ReadFile(dir + "/saved.csv");
    EXPECT_FALSE(saved.empty());
    EXPECT_TRUE(HasLines(saved, FileLines(WrittenFromFile(dir))));
}

INSTANTIATE_TEST_SUITE_P(Patterns, EveryScreen, testing::Values(
    Extremes{"-2147483648 everywhere", "extremes_minimum", Minimum},
    Extremes{"2147483647 everywhere", "extremes_maximum", Maximum},
    Extremes{"the two in turn", "extremes_alternating", Alternating},
    Extremes{"drawable sprites and weapons", "extremes_drawable", Drawable}));
