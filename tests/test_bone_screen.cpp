// The bones screen: what the pointer places, measured from which point, as the
// saved file shows it.
#include <gtest/gtest.h>

#include "replay_harness.h"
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

TEST(BoneScreen, TheClickThatSelectsStoresAtOnce) {
    std::string dir = DefinitionDir("bones_select", Definition);
    Script script = OnBones();
    Click(script, LIST_ITEM_X, RowY(0));
    EXPECT_EQ(SavedLine(LeaveAndSave(dir, script), "ボーンベース"), "ボーンベース,152,-93,");
}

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

TEST(BoneScreen, ExitLeavesTheScreen) {
    std::string dir = DefinitionDir("bones_exit", Definition);
    // EXIT returns to the menu, where END then ends the editor.
    Script script = OnBones();
    Click(script, LIST_ITEM_X, 235);
    OpenMenuItem(script, MENU_END);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
}
