// The bones screen: what the pointer places, measured from which point, as the
// saved file shows it.
#include "check.h"
#include "replay_harness.h"

// The values are chosen so that each point is distinct. The base is at screen point 128,128 plus
// its own 0,0; the right arm hangs from the body, so it lies at 128 + 0 + 6 = 134 and 128 - 10 + 2
// = 120.
static const char* const Definition =
    "【武器設定】\r\n"
    "武器設定１,0,0,0,0,0\r\n"
    "武器設定３,5,6,3,4,1\r\n"
    "【ボーン設定】\r\n"
    "ボーンベース,0,0,\r\n"
    "ボーン胴体,0,-10,\r\n"
    "ボーン右腕,6,2,\r\n"
    "【設定終了】\r\n";

// Opens the bones screen at t=1200, runs the given events, leaves with the right
// button at leave_at and saves under the same name.
static std::string RunOnBones(const std::string& dir, const std::string& events, int leave_at) {
    // Y 85 is menu row 5, the bones item, and y 105 in the tail is row 7, the save item. Byte 13
    // accepts the file name as it stands in the line editor.
    char head[128], tail[256];
    snprintf(head, sizeof head, "1200 move 20 85\n1210 press left\n1250 release left\n");
    snprintf(tail, sizeof tail,
             "%d press right\n%d release right\n%d move 20 105\n%d press left\n%d release left\n"
             "%d byte 13\n%d keydown 1\n",
             leave_at, leave_at + 50, leave_at + 100, leave_at + 110, leave_at + 150, leave_at + 400,
             leave_at + 800);
    ReplayResult run = RunReplay(dir, std::string(head) + events + tail);
    CHECK_EQ(run.status, 0);
    return ReadFile(dir + "/DEFAULT.csv");
}

// Expected values are the pointer minus the reference point. Selecting at 280,35 already stores
// 280 - 128 = 152 and 35 - 128 = -93; dropping the gun at 150,90 stores 150 - 134 = 16 and 90 -
// 120 = -30. The body case first moves the base to 128,100, so 140,80 gives 12,-20. After clicks
// in the gaps the base is still selected and lands at 100 - 128 = -28 both ways.
TEST(placing_measures_from_the_right_points) {
    struct Case {
        const char* what;
        const char* events;
        const char* key;
        const char* line;
    } cases[] = {
        {"the pass that selects stores at once", "1400 move 280 35\n1410 press left\n1450 release left\n",
         "ボーンベース", "ボーンベース,152,-93,"},
        {"a drop keeps the last position",
         "1400 move 280 35\n1410 press left\n1450 release left\n1600 move 128 100\n"
         "1800 press left\n1850 release left\n1900 move 10 10\n",
         "ボーンベース", "ボーンベース,0,-28,"},
        {"the body from the base point",
         "1400 move 280 35\n1410 press left\n1450 release left\n1600 move 128 100\n"
         "1800 press left\n1850 release left\n"
         "1900 move 280 65\n1910 press left\n1950 release left\n2000 move 140 80\n"
         "2200 press left\n2250 release left\n2300 move 10 10\n",
         "ボーン胴体", "ボーン胴体,12,-20,"},
        {"a leg from the base point",
         "1400 move 280 85\n1410 press left\n1450 release left\n1600 move 140 150\n"
         "1800 press left\n1850 release left\n1900 move 10 10\n",
         "ボーン右脚", "ボーン右脚,12,22,"},
        {"a gun from the right-arm point, its other values kept",
         "1400 move 280 155\n1410 press left\n1450 release left\n1600 move 150 90\n"
         "1800 press left\n1850 release left\n1900 move 10 10\n",
         "武器設定３", "武器設定３,16,-30,3,4,1"},
        {"clicks in the column's gaps change nothing",
         "1400 move 280 35\n1410 press left\n1450 release left\n"
         "1500 move 280 125\n1510 press left\n1550 release left\n"
         "1600 move 280 200\n1610 press left\n1650 release left\n"
         "1700 move 280 20\n1710 press left\n1750 release left\n"
         "1800 move 100 100\n1900 press left\n1950 release left\n2000 move 10 10\n",
         "ボーンベース", "ボーンベース,-28,-28,"},
        {"the right button at once stores nothing", "", "ボーンベース", "ボーンベース,0,0,"},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.what;
        std::string dir = DefinitionDir("bones_placing", Definition);
        // The last event of the cases is at 2300, so leaving at 2600 comes after them. An event
        // placed later would mix with the leaving and saving clicks.
        std::string saved = RunOnBones(dir, c.events, 2600);
        CHECK(SavedLine(saved, c.key) == c.line);
        if (SavedLine(saved, c.key) != c.line) fprintf(stderr, "  saved: %s\n", SavedLine(saved, c.key).c_str());
    }
}

// The status shows that the second click reached the menu: the script sends no Escape, so only END
// at row 8, y 115, can end the run.
TEST(exit_leaves_the_screen) {
    std::string dir = DefinitionDir("bones_exit", Definition);
    // EXIT returns to the menu, where END then ends the editor.
    ReplayResult run = RunReplay(dir,
                                 "1200 move 20 85\n1210 press left\n1250 release left\n"
                                 "1400 move 280 235\n1410 press left\n1450 release left\n"
                                 "1600 move 20 115\n1610 press left\n1650 release left\n");
    CHECK_EQ(run.status, 0);
}
