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
#include "editor.h"
#include "replay_harness.h"

enum { NAME_CHARACTERS = 41, TEXTURE_SIDE = 64 };

static const char* const Heads[SECTION_COUNT] = {
    "【性能設定】", "【パーツ設定】", "【武器設定】", "【スプライト】", "【その他】", "【ボーン設定】",
};
// Keys for entries 0-19; in any section they name the entry of their place in this list.
static const char* const EntryKeys[ENTRY_COUNT] = {
    "スプライト腕１", "スプライト胴１", "スプライト左脚", "スプライト右脚", "スプライト盾１",
    "スプライト銃Ｘ", "スプライト背中", "スプライト盾２", "スプライト飛脚１", "スプライト飛脚２",
    "スプライト銃１", "スプライト銃２", "スプライト銃３", "スプライト銃４", "スプライト銃５",
    "スプライト銃６", "スプライトパンチ", "スプライト胴傾１", "スプライト胴傾２", "スプライトターン",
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
            file += EntryKeys[entry];
            for (int value = 0; value < VALUE_COUNT; value++) file += "," + std::to_string(pattern(section, entry, value));
            file += "\r\n";
        }
    }
    return file + "【設定終了】\r\n";
}

// Absolute times; a screen reads the pointer a pass before the buttons, so a
// press comes well after its move.
struct Script {
    std::string text;
    int t = 1100;
    void At(int delay, const std::string& event) {
        t += delay;
        text += std::to_string(t) + " " + event + "\n";
    }
    void Move(int x, int y) { At(0, "move " + std::to_string(x) + " " + std::to_string(y)); }
    void Click(int x, int y) {
        Move(x, y);
        At(100, "press left");
        At(50, "release left");
        t += 150;
    }
    void Point(int x, int y, int ms) {
        Move(x, y);
        t += ms;
    }
    // the pointer at both ends of its range too, as a window reports it beyond the screen
    void PointFarOff(void) {
        Point(INT32_MIN, INT32_MIN, 100);
        Point(INT32_MAX, INT32_MAX, 100);
    }
    void Leave(void) {
        At(0, "press right");
        At(50, "release right");
        t += 150;
    }
};

static const int MenuX = 20;
static int MenuRowY(int item) { return 35 + 10 * item; }

static std::string VisitEverything(void) {
    Script s;
    s.At(0, "shot menu.png");
    s.Click(MenuX, MenuRowY(0)); // performance
    for (int row = 0; row <= 7; row++) s.Point(20, 35 + 10 * row, 60);
    s.PointFarOff();
    s.Point(20, 75, 100);
    s.At(0, "shot performance.png");
    s.Leave();
    s.Click(MenuX, MenuRowY(2)); // weapons, walking through all four poses on each row
    s.PointFarOff();
    for (int row = 0; row < MOUNT_COUNT; row++) s.Point(20, 35 + 10 * row, 1000);
    s.At(0, "shot weapons.png");
    s.Leave();
    s.Click(MenuX, MenuRowY(3)); // sprites: the list, both scroll edges, then a slot's rectangle stage
    s.PointFarOff();
    s.Point(280, 35, 100);
    s.Point(100, 239, 600);
    s.Point(100, 0, 600);
    s.At(0, "shot sprites.png");
    s.Click(280, 45);
    s.PointFarOff();
    s.Point(100, 100, 200);
    s.At(0, "shot sprites_rectangle.png");
    s.Leave();
    s.Click(MenuX, MenuRowY(4)); // options
    s.PointFarOff();
    for (int row = 0; row <= 5; row++) s.Point(20, 35 + 10 * row, 100);
    s.At(0, "shot options.png");
    s.Leave();
    s.Click(MenuX, MenuRowY(5)); // bones: each bone and gun row picked and placed in turn
    for (int row = 0; row < 15; row++) {
        if (row == 9) continue;
        s.Click(280, 35 + 10 * row);
        s.Point(60 + 5 * row, 90, 100);
    }
    s.PointFarOff();
    s.Point(60, 90, 100);
    s.At(0, "shot bones.png");
    s.Leave();
    s.Click(MenuX, MenuRowY(6)); // LOAD the same file again, undoing the bones placed
    s.At(200, "byte 13");
    s.t += 300;
    s.At(0, "keydown 56"); // Alt+Enter: every sprite cut again
    s.At(50, "keydown 28");
    s.At(50, "keyup 28");
    s.At(50, "keyup 56");
    s.t += 300;
    s.At(0, "shot window.png");
    s.Click(MenuX, MenuRowY(5));
    s.t += 300;
    s.At(0, "shot bones_window.png");
    s.Leave();
    s.Click(MenuX, MenuRowY(7)); // SAVE as saved.csv
    for (int erase = 0; erase < 11; erase++) s.At(20, "byte 8");
    s.At(20, "text saved.csv");
    s.At(100, "byte 13");
    s.t += 300;
    s.At(0, "keydown 1");
    return s.text;
}

// The writer's bytes for the definition the file holds, read in this process.
static std::string WrittenFromFile(const std::string& dir) {
    std::string home = std::filesystem::current_path();
    EXPECT_TRUE(chdir(dir.c_str()) == 0);
    CopyName(DefinitionFileName, "DEFAULT.csv");
    EXPECT_EQ(ReadDefinitionFile(), 0);
    CopyName(DefinitionFileName, "expected.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    EXPECT_TRUE(chdir(home.c_str()) == 0);
    return ReadFile(dir + "/expected.csv");
}

static std::vector<uint32_t> Texture(void) {
    std::vector<uint32_t> pixels(TEXTURE_SIDE * TEXTURE_SIDE);
    for (int y = 0; y < TEXTURE_SIDE; y++)
        for (int x = 0; x < TEXTURE_SIDE; x++)
            pixels[y * TEXTURE_SIDE + x] = (x / 8 + y / 8) % 3 == 0 ? 0x00FF00 : 0x204080 + (uint32_t)(x * 3) * 0x10000;
    return pixels;
}

TEST(ExtremeValues, EveryScreenTakesExtremeValues) {
    struct Case {
        const char* label;
        const char* folder;
        Pattern pattern;
    };
    static const Case cases[] = {
        {"-2147483648 everywhere", "extremes_minimum", Minimum},
        {"2147483647 everywhere", "extremes_maximum", Maximum},
        {"the two in turn", "extremes_alternating", Alternating},
        {"drawable sprites and weapons", "extremes_drawable", Drawable},
    };
    static const char* const Shots[] = {
        "menu.png", "performance.png", "weapons.png", "sprites.png", "sprites_rectangle.png", "options.png",
        "bones.png", "window.png", "bones_window.png",
    };
    std::string script = VisitEverything();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        std::string dir = MakeTestDir(c.folder);
        WriteFile(dir + "/DEFAULT.csv", DefinitionWith(c.pattern));
        WriteBmp24(dir + "/DEFAULT.bmp", TEXTURE_SIDE, TEXTURE_SIDE, Texture());
        ReplayResult run = RunReplay(dir, script);
        EXPECT_EQ(run.status, 0);
        EXPECT_TRUE(run.errorText.find("runtime error") == std::string::npos);
        for (const char* name : Shots) {
            Shot shot;
            EXPECT_TRUE(LoadShot(dir + "/" + name, shot) && shot.width == 320 && shot.height == 240);
        }
        std::string saved = ReadFile(dir + "/saved.csv");
        EXPECT_TRUE(!saved.empty());
        EXPECT_TRUE(saved == WrittenFromFile(dir));
    }
}
