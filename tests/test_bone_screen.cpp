// The bones screen: what the pointer places, measured from which point, as the
// saved file shows it.
#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

// Base, body and right-arm points all apart, so each reference point gives its own offsets:
// with the figure's origin at (128, 128) the base point is (130, 124), the body point
// (130, 114) and the right-arm point (136, 116).
static const char* const Definition =
    "【武器設定】\r\n"
    "武器設定１,0,0,0,0,0\r\n"
    "武器設定２,0,0,1,2,0\r\n"
    "武器設定３,5,6,3,4,1\r\n"
    "武器設定４,0,0,5,6,0\r\n"
    "武器設定５,0,0,7,8,1\r\n"
    "【ボーン設定】\r\n"
    "ボーンベース,2,-4,\r\n"
    "ボーン胴体,0,-10,\r\n"
    "ボーン右腕,6,2,\r\n"
    "【設定終了】\r\n";

enum { LIST_ITEM_X = 280, FIGURE_AREA_X = 10, FIGURE_AREA_Y = 10, GAP_ROW = 9 };
// The side list's edges: from x 260 to the screen's right, EXIT on its last ten rows.
enum { LIST_LEFT = 260, SCREEN_RIGHT = 319, EXIT_TOP = 230, SCREEN_BOTTOM = 239 };

static Script OnBones(void) {
    Script script;
    OpenMenuItem(script, MENU_BONES);
    return script;
}

// Picks the list row and drops it where the pointer clicks.
static void Place(Script& script, int row, int x, int y) {
    Click(script, LIST_ITEM_X, RowY(row));
    Click(script, x, y);
    MoveTo(script, FIGURE_AREA_X, FIGURE_AREA_Y);
}

// Leaves with the right button, saves under the same name and returns the saved file.
static std::string LeaveAndSave(const std::string& dir, Script script) {
    LeaveWithRightButton(script);
    SaveAsAndQuit(script, "DEFAULT.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    return ReadFile(dir + "/DEFAULT.csv");
}

// Every bone and every mount, placed with the pointer at (140, 150).
struct Placing {
    int row;
    const char* key;
    const char* line;
};

static void PrintTo(const Placing& placing, std::ostream* out) { *out << "row " << placing.row; }

using BonePlacing = testing::TestWithParam<Placing>;

TEST_P(BonePlacing, MeasuresFromItsReferencePoint) {
    const Placing& placing = GetParam();
    std::string dir = DefinitionDir("bones_placing", Definition);
    Script script = OnBones();
    Place(script, placing.row, 140, 150);
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, script), placing.key), placing.line);
}

INSTANTIATE_TEST_SUITE_P(EveryRow, BonePlacing, testing::Values(
    Placing{0, "ボーンベース", "ボーンベース,12,22,"},         // from the figure's origin
    Placing{1, "ボーン左腕", "ボーン左腕,10,36,"},             // from the body point
    Placing{2, "ボーン左脚", "ボーン左脚,10,26,"},             // from the base point
    Placing{3, "ボーン胴体", "ボーン胴体,10,26,"},             // from the base point
    Placing{4, "ボーンブースター", "ボーンブースター,10,36,"}, // from the body point
    Placing{5, "ボーン右脚", "ボーン右脚,10,26,"},             // from the base point
    Placing{6, "ボーン武器", "ボーン武器,4,34,"},              // from the right-arm point
    Placing{7, "ボーン右腕", "ボーン右腕,10,36,"},             // from the body point
    Placing{8, "ボーン右肩", "ボーン右肩,4,34,"},              // from the right-arm point
    // the mounts from the right-arm point, their other values kept
    Placing{10, "武器設定１", "武器設定１,4,34,0,0,0"},
    Placing{11, "武器設定２", "武器設定２,4,34,1,2,0"},
    Placing{12, "武器設定３", "武器設定３,4,34,3,4,1"},
    Placing{13, "武器設定４", "武器設定４,4,34,5,6,0"},
    Placing{14, "武器設定５", "武器設定５,4,34,7,8,1"}));

// Anywhere on a row from the list's left edge to the screen's right one.
struct Selecting {
    int x, y;
    const char* line;
};

static void PrintTo(const Selecting& c, std::ostream* out) { *out << "click (" << c.x << ", " << c.y << ")"; }

using BoneSelecting = testing::TestWithParam<Selecting>;

TEST_P(BoneSelecting, TheClickThatSelectsStoresAtOnce) {
    const Selecting& c = GetParam();
    std::string dir = DefinitionDir("bones_select", Definition);
    Script script = OnBones();
    Click(script, c.x, c.y);
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, script), "ボーンベース"), c.line);
}

INSTANTIATE_TEST_SUITE_P(RowEdges, BoneSelecting, testing::Values(
    Selecting{LIST_ITEM_X, RowY(0), "ボーンベース,152,-93,"},
    Selecting{LIST_LEFT, RowY(0), "ボーンベース,132,-93,"},
    Selecting{SCREEN_RIGHT, RowTop(0), "ボーンベース,191,-98,"},
    Selecting{LIST_LEFT, RowTop(1) - 1, "ボーンベース,132,-89,"}));

// A gun row picked shows its mount's gun in every figure and its cross at the pointer.
// Mount k carries gun k, whose sprite is one block of its own colour in the texture;
// every bone at the origin leaves the right arm's point unturned and unrounded.
static const uint32_t GunColours[MOUNT_COUNT] = {0x804000, 0x408000, 0x004080, 0x800080, 0x808000};
enum { GUN_BLOCK = 6, POINTER_X = 140, POINTER_Y = 150 };

static std::string GunDir(void) {
    std::string definition = "【武器設定】\r\n";
    for (int mount = 0; mount < MOUNT_COUNT; mount++)
        definition += std::string(MountKeys[mount]) + "," + std::to_string(3 * mount) + "," +
                      std::to_string(20 + 4 * mount) + ",0," + std::to_string(mount) + ",0\r\n";
    definition += "【スプライト】\r\n";
    for (int mount = 0; mount < MOUNT_COUNT; mount++)
        definition += std::string(SpriteKeys[10 + mount]) + "," + std::to_string(GUN_BLOCK * mount) + ",0," +
                      std::to_string(GUN_BLOCK) + "," + std::to_string(GUN_BLOCK) + ",3,3,\r\n";
    definition += "【設定終了】\r\n";
    std::string dir = DefinitionDir("bones_gun_rows", definition);
    std::vector<uint32_t> texture;
    for (int y = 0; y < GUN_BLOCK; y++)
        for (int x = 0; x < GUN_BLOCK * MOUNT_COUNT; x++) texture.push_back(GunColours[x / GUN_BLOCK]);
    WriteBmp24(dir + "/DEFAULT.bmp", GUN_BLOCK * MOUNT_COUNT, GUN_BLOCK, texture);
    return dir;
}

struct GunPick {
    const char* label;
    std::vector<PointClick> clicks; // on gun rows, the last one's mount shown
    int mount;
};

using BoneGunRows = testing::TestWithParam<GunPick>;

TEST_P(BoneGunRows, ShowTheMountsGunAndCross) {
    const GunPick& c = GetParam();
    std::string dir = GunDir();
    Script script = OnBones();
    for (const PointClick& click : c.clicks) Click(script, click.x, click.y);
    ShotWithPointerAt(script, POINTER_X, POINTER_Y, "picked.png");
    Quit(script);
    ASSERT_EQ(RunReplay(dir, script.text).status, 0);
    Shot shot = LoadedShot(dir, "picked.png");
    for (int mount = 0; mount < MOUNT_COUNT; mount++)
        EXPECT_EQ(AnyPixel(shot, 0, 0, SIDE_PANEL_LEFT, shot.height, GunColours[mount]), mount == c.mount)
            << "gun " << mount;
    const uint32_t yellow = 0xFFFF00;
    EXPECT_EQ(CountColour(shot, POINTER_X - 3, POINTER_Y - 3, POINTER_X + 4, POINTER_Y + 4, yellow), 8);
    EXPECT_NE(shot.At(POINTER_X, POINTER_Y), yellow);
    for (int arm = 1; arm <= 2; arm++) {
        EXPECT_EQ(shot.At(POINTER_X - arm, POINTER_Y), yellow);
        EXPECT_EQ(shot.At(POINTER_X + arm, POINTER_Y), yellow);
        EXPECT_EQ(shot.At(POINTER_X, POINTER_Y - arm), yellow);
        EXPECT_EQ(shot.At(POINTER_X, POINTER_Y + arm), yellow);
    }
}

INSTANTIATE_TEST_SUITE_P(PickedRows, BoneGunRows, testing::Values(
    GunPick{"gun 2 at its row's top", {{LIST_ITEM_X, RowTop(11)}}, 1},
    GunPick{"gun 3 at the list's left edge", {{LIST_LEFT, RowY(12)}}, 2},
    GunPick{"gun 4 at the screen's right edge", {{SCREEN_RIGHT, RowY(13)}}, 3},
    GunPick{"gun 5 at its row's bottom", {{LIST_ITEM_X, RowTop(15) - 1}}, 4},
    GunPick{"gun 1 after gun 4", {{LIST_ITEM_X, RowY(13)}, {LIST_ITEM_X, RowY(10)}}, 0}));

TEST(BoneScreen, ADropKeepsTheLastPosition) {
    std::string dir = DefinitionDir("bones_drop", Definition);
    Script script = OnBones();
    Place(script, 0, 128, 100);
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, script), "ボーンベース"), "ボーンベース,0,-28,");
}

TEST(BoneScreen, TheBodyFollowsAMovedBase) {
    std::string dir = DefinitionDir("bones_moved_base", Definition);
    Script script = OnBones();
    Place(script, 0, 128, 100);
    Place(script, 3, 140, 80);
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, script), "ボーン胴体"), "ボーン胴体,12,-20,");
}

TEST(BoneScreen, ClicksInTheColumnsGapsChangeNothing) {
    std::string dir = DefinitionDir("bones_gaps", Definition);
    Script script = OnBones();
    Click(script, LIST_ITEM_X, RowY(0));
    Click(script, LIST_ITEM_X, RowY(GAP_ROW));
    Click(script, LIST_ITEM_X, 200);
    Click(script, LIST_ITEM_X, 20);
    Click(script, 100, 100);
    MoveTo(script, FIGURE_AREA_X, FIGURE_AREA_Y);
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, script), "ボーンベース"), "ボーンベース,-28,-28,");
}

TEST(BoneScreen, TheRightButtonAtOnceStoresNothing) {
    std::string dir = DefinitionDir("bones_right_button", Definition);
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, OnBones()), "ボーンベース"), "ボーンベース,2,-4,");
}

// EXIT, from its top left corner to the screen's bottom right one, returns to the
// menu, where END then ends the editor.
using BoneExit = testing::TestWithParam<PointClick>;

TEST_P(BoneExit, LeavesTheScreen) {
    std::string dir = DefinitionDir("bones_exit", Definition);
    Script script = OnBones();
    Click(script, GetParam().x, GetParam().y);
    OpenMenuItem(script, MENU_END);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
}

INSTANTIATE_TEST_SUITE_P(Corners, BoneExit, testing::Values(
    PointClick{LIST_ITEM_X, 235}, PointClick{LIST_LEFT, EXIT_TOP}, PointClick{SCREEN_RIGHT, EXIT_TOP},
    PointClick{LIST_LEFT, SCREEN_BOTTOM}, PointClick{SCREEN_RIGHT, SCREEN_BOTTOM}));
