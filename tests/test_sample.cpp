// The bundled sample suit: it loads cleanly, saves back byte for byte, its sprites
// lie apart on the sheet, and the bones screen draws it in all eleven poses.
#include <string.h>
#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "editor.h"
#include "image_file.h"
#include "replay_harness.h"
#include "script_builder.h"

static const char SampleFolder[] = PROJECT_SOURCE_DIR "/sample/";
enum { SHEET_LIMIT = 256, GREEN = 0x00FF00, WRITTEN_LINES = 67 };


static bool IsRed(uint32_t pixel) {
    return (pixel >> 16) > 200 && (pixel >> 8 & 0xFF) < 60 && (pixel & 0xFF) < 60;
}
static bool IsYellow(uint32_t pixel) {
    return (pixel >> 16) > 200 && (pixel >> 8 & 0xFF) > 200 && (pixel & 0xFF) < 60;
}

static int CountPixels(const Shot& shot, int left, int top, int width, int height, bool (*wanted)(uint32_t)) {
    int count = 0;
    for (int y = top; y < top + height; y++)
        for (int x = left; x < left + width; x++) count += wanted(shot.At(x, y));
    return count;
}

TEST(Sample, SampleLoadsWithoutAFailureDisplay) {
    std::string dir = MakeTestDir("sample_load");
    CopySample(dir);
    Script script;
    script.At(0, "shot menu.png");
    script.Wait(100);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    Shot menu;
    ASSERT_TRUE(LoadShot(dir + "/menu.png", menu));
    ASSERT_EQ(menu.width, 320);
    // a failure prints its red line at (112, 115) and waits for input
    EXPECT_EQ(CountPixels(menu, 100, 115, 220, 10, IsRed), 0);
    // the suit name, read from the file, stands yellow at (0, 210)
    EXPECT_GT(CountPixels(menu, 0, 210, 60, 10, IsYellow), 20);
}

TEST(Sample, SaveOfTheUnchangedSampleIsByteIdentical) {
    std::string dir = MakeTestDir("sample_save");
    CopySample(dir);
    std::string path = dir + "/DEFAULT.csv";
    struct utimbuf long_ago = {1, 1};
    EXPECT_EQ(utime(path.c_str(), &long_ago), 0);
    Script script;
    OpenMenuItem(script, MENU_SAVE);
    EndLine(script, BYTE_ENTER);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    struct stat written;
    EXPECT_EQ(stat(path.c_str(), &written), 0);
    EXPECT_GT(written.st_mtime, 1);
    std::string sample = ReadFile(std::string(SampleFolder) + "DEFAULT.csv");
    EXPECT_EQ(ReadFile(path), sample);
    size_t lines = 0;
    for (size_t at = sample.find("\r\n"); at != std::string::npos; at = sample.find("\r\n", at + 2)) lines++;
    EXPECT_EQ(lines, (size_t)WRITTEN_LINES);
}

static bool IsGreen(const ImagePixels& sheet, int x, int y) {
    if (x < 0 || y < 0 || x >= sheet.width || y >= sheet.height) return true;
    return (sheet.argb[(size_t)y * sheet.width + x] & 0xFFFFFF) == GREEN;
}

TEST(Sample, SampleSpritesLieApartInTheTopLeft256) {
    std::string dir = MakeTestDir("sample_sheet");
    CopySample(dir);
    std::string bmp = ReadFile(dir + "/DEFAULT.bmp");
    ASSERT_TRUE(bmp.size() > 54 && bmp.compare(0, 2, "BM") == 0);
    EXPECT_EQ((int)(unsigned char)bmp[28], 24);
    ImagePixels sheet;
    EXPECT_TRUE(ImageFileLoad((dir + "/DEFAULT.bmp").c_str(), sheet));

    strcpy(DefinitionFileName, (std::filesystem::relative(dir) / "DEFAULT.csv").c_str());
    EXPECT_EQ(ReadDefinitionFile(), 0);
    EXPECT_STREQ(TextureName, "DEFAULT.bmp");
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        const int32_t* rect = DefinitionTable[SECTION_SPRITES][sprite];
        int left = rect[RECT_X], top = rect[RECT_Y], width = rect[RECT_WIDTH], height = rect[RECT_HEIGHT];
        SCOPED_TRACE(testing::Message() << "sprite " << sprite);
        EXPECT_TRUE(left >= 0 && top >= 0 && width > 0 && height > 0);
        EXPECT_TRUE(left + width <= SHEET_LIMIT && top + height <= SHEET_LIMIT);
        // a ring of green round each rectangle: no sprite is cut off or touches another
        int greenRing = 1;
        for (int x = left - 1; x <= left + width; x++)
            greenRing &= IsGreen(sheet, x, top - 1) && IsGreen(sheet, x, top + height);
        for (int y = top; y < top + height; y++)
            greenRing &= IsGreen(sheet, left - 1, y) && IsGreen(sheet, left + width, y);
        EXPECT_TRUE(greenRing);
    }
}

// Where each pose shows on the bones screen: shot, then the area it is drawn in.
struct PoseArea {
    int shot, left, top, width, height;
};
static const PoseArea PoseAreas[POSE_COUNT] = {
    {0, 88, 68, 112, 60},                                        // 0, the main figure
    {0, 0, 179, 60, 60}, {1, 0, 179, 60, 60}, {2, 0, 179, 60, 60}, {3, 0, 179, 60, 60}, // walking
    {0, 60, 179, 60, 60}, {0, 120, 179, 60, 60}, {0, 180, 179, 60, 60},
    {0, 0, 0, 60, 59}, {0, 60, 0, 60, 59}, {0, 120, 0, 60, 59},
};
// The walking box changes pose every ten passes of a frame each: shots 75 ms after the
// screen opens, then every 166 or 167 ms, catch one pose each.
static const int WalkShotDelays[4] = {75, 166, 167, 167};

// Neither the screen's black, the boxes' white, the ground's blue nor the yellow marks.
static bool IsSuit(uint32_t pixel) {
    int r = pixel >> 16, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
    bool black = r < 8 && g < 8 && b < 8, white = r > 240 && g > 240 && b > 240;
    bool blue = r < 8 && g < 8 && b > 240;
    return !black && !white && !blue && !IsYellow(pixel);
}

static std::vector<uint32_t> Crop(const Shot& shot, const PoseArea& area) {
    std::vector<uint32_t> crop;
    for (int y = area.top; y < area.top + area.height; y++)
        for (int x = area.left; x < area.left + area.width; x++) crop.push_back(shot.At(x, y));
    return crop;
}

static int TopSuitRow(const Shot& shot, const PoseArea& area) {
    for (int y = area.top; y < area.top + area.height; y++)
        for (int x = area.left; x < area.left + area.width; x++)
            if (IsSuit(shot.At(x, y))) return y;
    return -1;
}

TEST(Sample, BonesScreenDrawsTheSampleInEveryPose) {
    std::string dir = MakeTestDir("sample_poses");
    CopySample(dir);
    Script script;
    script.Wait(100);
    MoveTo(script, 50, RowY(MENU_BONES));
    script.At(50, "press left");
    script.At(50, "release left");
    for (int walk = 0; walk < 4; walk++) script.At(WalkShotDelays[walk], "shot walk" + std::to_string(walk + 1) + ".png");
    script.Wait(125);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    Shot shots[4];
    for (int i = 0; i < 4; i++) {
        ASSERT_TRUE(LoadShot(dir + "/walk" + std::to_string(i + 1) + ".png", shots[i]));
        ASSERT_EQ(shots[i].width, 320);
    }
    for (int pose = 0; pose < POSE_COUNT; pose++) {
        const PoseArea& area = PoseAreas[pose];
        const Shot& shot = shots[area.shot];
        SCOPED_TRACE(testing::Message() << "pose " << pose);
        EXPECT_GT(CountPixels(shot, area.left, area.top, area.width, area.height, IsSuit), 250);
        std::vector<uint32_t> crop = Crop(shot, area);
        char name[32];
        snprintf(name, sizeof name, "/pose_%02d.png", pose);
        EXPECT_TRUE(ImageFileSavePng((dir + name).c_str(), crop.data(), area.width, area.height));
    }
    // poses 2 and 4 lift a leg and raise the body two pixels; 1 and 3 stand on both
    int tops[4];
    for (int i = 0; i < 4; i++) tops[i] = TopSuitRow(shots[i], PoseAreas[1 + i]);
    EXPECT_EQ(tops[1], tops[0] - 2);
    EXPECT_EQ(tops[3], tops[0] - 2);
    EXPECT_EQ(tops[2], tops[0]);
    EXPECT_NE(Crop(shots[0], PoseAreas[1]), Crop(shots[2], PoseAreas[3]));
}
