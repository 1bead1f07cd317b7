// The sprites screen end to end: choosing a slot, dragging its rectangle,
// clicking its centre, the sheet's scroll, the ways out, and what SAVE then writes.
#include <stdlib.h>

#include <string>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "editor.h"
#include "platform.h"
#include "renderer.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum {
    SHEET_SIZE = 256,
    BAND_ROW = 116,       // a blue texture row, to see the scroll by
    BLOCK_LEFT = 20,      // a cyan block with a green (transparent) core
    BLOCK_SIZE = 20,
    CORE_LEFT = 30,
    CORE_SIZE = 5,
    BLINK_SHOTS = 6,
};

static const uint32_t BLACK = 0x000000, BLUE = 0x0000FF, CYAN = 0x00FFFF, GREEN = 0x00FF00,
                      RED = 0xFF0000, YELLOW = 0xFFFF00, WHITE = 0xFFFFFF;

// Sprite 0 is outlined at (60, 60) 30 x 20 with its centre (5, 5); sprite 19 holds extreme values.
static const char FixtureDefinition[] =
    "【性能設定】,,,,,\r\n"
    "使用テクスチャ名,sheet.bmp,,,,\r\n"
    "【スプライト】\r\n"
    "スプライト腕１,60,60,30,20,5,5,\r\n"
    "スプライトターン,2147483647,-2147483648,2147483647,-2147483648,2147483647,-2147483648,\r\n"
    "【設定終了】\r\n";

static std::string SpriteDir(const std::string& name, bool withTexture = true) {
    std::string dir = MakeTestDir(name);
    WriteFile(dir + "/DEFAULT.csv", FixtureDefinition);
    if (!withTexture) return dir;
    std::vector<uint32_t> pixels(SHEET_SIZE * SHEET_SIZE, BLACK);
    for (int x = 0; x < SHEET_SIZE; x++) pixels[BAND_ROW * SHEET_SIZE + x] = BLUE;
    for (int y = 0; y < BLOCK_SIZE; y++)
        for (int x = 0; x < BLOCK_SIZE; x++) {
            int tx = BLOCK_LEFT + x, ty = BLOCK_LEFT + y;
            bool core = tx >= CORE_LEFT && tx < CORE_LEFT + CORE_SIZE && ty >= CORE_LEFT && ty < CORE_LEFT + CORE_SIZE;
            pixels[ty * SHEET_SIZE + tx] = core ? GREEN : CYAN;
        }
    WriteBmp24(dir + "/sheet.bmp", SHEET_SIZE, SHEET_SIZE, pixels);
    return dir;
}

// ---- scripts ------------------------------------------------------------------

// Escape, ending the editor, after the delay.
static void QuitAfter(Script& s, int delay) {
    s.Wait(delay);
    Quit(s);
}

// The sprites screen is given 150 ms after the event before, then the press comes 50 ms after the move.
static void Press(Script& s, int x, int y) {
    MoveAfter(s, 150, x, y);
    PressAfter(s, 50, BUTTON_LEFT);
}

static void PressAndRelease(Script& s, int x, int y) {
    Press(s, x, y);
    ReleaseAfter(s, 60, BUTTON_LEFT);
}

static void Drag(Script& s, int x1, int y1, int x2, int y2) {
    Press(s, x1, y1);
    MoveAfter(s, 100, x2, y2);
    ReleaseAfter(s, 100, BUTTON_LEFT);
}

static void RightClick(Script& s) {
    PressAfter(s, 150, BUTTON_RIGHT);
    ReleaseAfter(s, 60, BUTTON_RIGHT);
}

static void TakeShot(Script& s, const std::string& file) { ShotAfter(s, 60, file); }

static void OpenSprites(Script& s) { PressAndRelease(s, 50, RowY(MENU_SPRITES)); }

// One whole slot: its list row, the drag, the centre click.
static void SetSlot(Script& s, int slot, int x1, int y1, int x2, int y2, int cx, int cy) {
    PressAndRelease(s, 270, RowY(slot));
    Drag(s, x1, y1, x2, y2);
    PressAndRelease(s, cx, cy);
}

// From the main menu: saves under the name kept, and quits.
static void SaveKeepingTheNameAndQuit(Script& s) {
    PressAndRelease(s, 50, RowY(MENU_SAVE));
    s.At(300, "byte " + std::to_string(BYTE_ENTER));
    QuitAfter(s, 300);
}

// Leaves the screen first.
static void SaveAndQuit(Script& s) {
    RightClick(s);
    SaveKeepingTheNameAndQuit(s);
}

// ---- what the run left --------------------------------------------------------

// The six values of a sprite line of the saved file; false when the line is missing.
static bool SavedSprite(const std::string& dir, int slot, int32_t values[VALUE_COUNT]) {
    std::string file = ReadFile(dir + "/DEFAULT.csv");
    if (file.find("【ボーン設定】") == std::string::npos) return false; // still the fixture, never saved
    size_t at = SavedValuesAt(file, SpriteKeys[slot]);
    if (at == std::string::npos) return false;
    const char* p = file.c_str() + at;
    for (int i = 0; i < VALUE_COUNT; i++) {
        char* end;
        values[i] = (int32_t)strtoll(p, &end, 10);
        if (end == p || *end != ',') return false;
        p = end + 1;
    }
    return true;
}

static void CheckSavedSprite(const std::string& dir, int slot, const int32_t (&expected)[VALUE_COUNT]) {
    int32_t values[VALUE_COUNT];
    EXPECT_TRUE(SavedSprite(dir, slot, values));
    for (int i = 0; i < VALUE_COUNT; i++) EXPECT_EQ(values[i], expected[i]);
}

static bool Reddish(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > 150 && (pixel >> 8 & 0xFF) < 60 && (pixel & 0xFF) < 60;
}

static bool Whitish(uint32_t pixel) {
    return (pixel >> 16 & 0xFF) > 150 && (pixel >> 8 & 0xFF) > 150 && (pixel & 0xFF) > 150;
}

// The read-out "(%d,%d)" as the renderer draws it over the list panel, compared pixel for pixel.
static bool ShowsReadout(const Shot& shot, int x, int y) {
    StartEditorInProcess();
    if (testing::Test::HasFatalFailure()) return false;
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxRect(256, 0, 320, 10, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxPrintAt(260, 0, ImageTable[COLOUR_WHITE], "(%d,%d)", x, y);
    const uint32_t* expected = RendererTargetPixels(GFX_BACK_SCREEN);
    for (int row = 0; row < 10; row++)
        for (int column = 256; column < 320; column++)
            if ((expected[row * SCREEN_WIDTH + column] & 0xFFFFFF) != shot.At(column, row)) return false;
    return true;
}

// ---- rectangles and centres ---------------------------------------------------

// Slot after slot in one visit: the screen starts again after each completed slot.
TEST(SpriteScreen, DragsStoreOrderedRectanglesThatIncludeBothCorners) {
    struct Case {
        const char* label;
        int slot, x1, y1, x2, y2;
        int readoutX; // the end point's x, limited to 255
        int32_t expected[VALUE_COUNT];
    } cases[] = {
        {"corners given bottom-right first", 0, 10, 20, 4, 8, 4, {4, 8, 7, 13, 0, 0}},
        {"one pixel", 1, 50, 60, 50, 60, 50, {50, 60, 1, 1, 0, 0}},
        {"across the list column", 2, 200, 50, 300, 70, 255, {200, 50, 56, 21, 0, 0}},
        {"pressed on the list column", 3, 280, 100, 280, 100, 255, {255, 100, 1, 1, 0, 0}},
        {"dragged up and left", 4, 90, 90, 30, 40, 30, {30, 40, 61, 51, 0, 0}},
    };
    std::string dir = SpriteDir("rectangles");
    Script s;
    OpenSprites(s);
    for (const Case& c : cases) {
        PressAndRelease(s, 270, RowY(c.slot));
        Press(s, c.x1, c.y1);
        MoveAfter(s, 100, c.x2, c.y2);
        ShotAfter(s, 50, "drag" + std::to_string(c.slot) + ".png");
        ReleaseAfter(s, 50, BUTTON_LEFT);
        PressAndRelease(s, 128, 128);
    }
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CheckSavedSprite(dir, c.slot, c.expected);
        EXPECT_TRUE(ShowsReadout(LoadedShot(dir, "drag" + std::to_string(c.slot) + ".png"), c.readoutX, c.y2));
    }
}

TEST(SpriteScreen, CentreClicksStoreTheLimitedPointerLess128) {
    struct Case {
        int slot, x, y;
        int32_t cx, cy;
    } cases[] = {
        {10, 300, 10, 127, -118}, // x limited to 255; y 10 lies above the list rows
        {11, 128, 128, 0, 0},
        {12, 100, 100, -28, -28}, // outside the sprite
        {13, 250, 239, 122, 111},
    };
    std::string dir = SpriteDir("centres");
    Script s;
    OpenSprites(s);
    for (const Case& c : cases) SetSlot(s, c.slot, 20, 20, 39, 39, c.x, c.y);
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "centre click (" << c.x << ", " << c.y << ")");
        CheckSavedSprite(dir, c.slot, {20, 20, 20, 20, c.cx, c.cy});
    }
}

// The button still held from the centre click picks the row under it in the next run.
TEST(SpriteScreen, ACentreClickOnAListRowChoosesThatSlotNext) {
    std::string dir = SpriteDir("centre_on_row");
    Script s;
    OpenSprites(s);
    SetSlot(s, 0, 10, 10, 19, 19, 270, 95); // row 6
    Drag(s, 30, 30, 40, 45);
    PressAndRelease(s, 128, 128);
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    CheckSavedSprite(dir, 0, {10, 10, 10, 10, 127, -33});
    CheckSavedSprite(dir, 6, {30, 30, 11, 16, 0, 0});
}

TEST(SpriteScreen, WithoutATextureRectanglesAndCentresAreStillStored) {
    std::string dir = SpriteDir("no_texture", false);
    Script s;
    PressAfter(s, 0, BUTTON_RIGHT); // dismisses the missing-texture message
    ReleaseAfter(s, 60, BUTTON_RIGHT);
    OpenSprites(s);
    TakeShot(s, "stage1.png");
    SetSlot(s, 5, 40, 50, 60, 80, 140, 150);
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    CheckSavedSprite(dir, 5, {40, 50, 21, 31, 12, 22});
    Shot shot = LoadedShot(dir, "stage1.png");
    EXPECT_TRUE(Whitish(shot.At(60, 70))); // sprite 0's outline, over no texture
    EXPECT_EQ(CountColour(shot, 0, BAND_ROW, 256, BAND_ROW + 1, BLUE), 0);
}

// ---- the scroll ---------------------------------------------------------------

TEST(SpriteScreen, TheBottomRowScrollsTo16AndTheOffsetOutlastsTheVisit) {
    std::string dir = SpriteDir("scroll");
    Script s;
    OpenSprites(s);
    MoveAfter(s, 100, 100, 239);
    MoveAfter(s, 1000, 100, 150); // some sixty passes on the bottom row
    TakeShot(s, "scrolled.png");
    PressAndRelease(s, 270, 35);
    MoveAfter(s, 150, 100, 100);
    TakeShot(s, "readout.png");
    PressAfter(s, 50, BUTTON_LEFT);
    MoveAfter(s, 100, 110, 120);
    ReleaseAfter(s, 100, BUTTON_LEFT);
    PressAndRelease(s, 128, 128);
    RightClick(s);
    OpenSprites(s);
    MoveAfter(s, 100, 100, 150);
    TakeShot(s, "again.png");
    SetSlot(s, 1, 20, 20, 20, 20, 128, 128);
    MoveAfter(s, 100, 100, 0);
    MoveAfter(s, 1000, 100, 150); // and back to 0 on the top row
    SetSlot(s, 2, 5, 5, 5, 5, 128, 128);
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    CheckSavedSprite(dir, 0, {100, 116, 11, 21, 0, 0});
    CheckSavedSprite(dir, 1, {20, 36, 1, 1, 0, 0});
    CheckSavedSprite(dir, 2, {5, 5, 1, 1, 0, 0});
    for (const char* file : {"scrolled.png", "again.png"}) {
        SCOPED_TRACE(file);
        Shot shot = LoadedShot(dir, file);
        EXPECT_GT(CountColour(shot, 0, BAND_ROW - 16, 256, BAND_ROW - 15, BLUE), 200);
        EXPECT_EQ(CountColour(shot, 0, BAND_ROW, 256, BAND_ROW + 1, BLUE), 0);
        EXPECT_EQ(CountColour(shot, BLOCK_LEFT, BLOCK_LEFT - 16, BLOCK_LEFT + BLOCK_SIZE, BLOCK_LEFT - 16 + BLOCK_SIZE, CYAN),
                 BLOCK_SIZE * BLOCK_SIZE - CORE_SIZE * CORE_SIZE);
    }
    EXPECT_TRUE(ShowsReadout(LoadedShot(dir, "readout.png"), 100, 116)) << "readout.png";
}

// ---- the stages' pictures -----------------------------------------------------

TEST(SpriteScreen, StageOneHighlightsTheRowUnderThePointer) {
    struct Case {
        int y;
        bool highlighted;
    } cases[] = {{20, false}, {25, true}, {35, true}};
    enum { CASE_COUNT = sizeof cases / sizeof cases[0] };
    std::string dir = SpriteDir("highlight");
    Script s;
    OpenSprites(s);
    std::string file[CASE_COUNT];
    for (int i = 0; i < CASE_COUNT; i++) {
        file[i] = "row" + std::to_string(cases[i].y) + ".png";
        MoveAfter(s, 100, 270, cases[i].y);
        TakeShot(s, file[i]);
    }
    PressAndRelease(s, 270, 25); // between the title and the first name: chooses nothing
    SetSlot(s, 1, 0, 0, 0, 0, 128, 128);
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    CheckSavedSprite(dir, 0, {60, 60, 30, 20, 5, 5});
    CheckSavedSprite(dir, 1, {0, 0, 1, 1, 0, 0});
    for (int i = 0; i < CASE_COUNT; i++) {
        SCOPED_TRACE(file[i]);
        Shot shot = LoadedShot(dir, file[i]);
        EXPECT_EQ(CountColour(shot, 260, 30, 320, 40, YELLOW) > 0, cases[i].highlighted);
        EXPECT_EQ(CountColour(shot, 260, 30, 320, 40, WHITE) > 0, !cases[i].highlighted);
        EXPECT_EQ(Reddish(shot.At(60, 70)), cases[i].highlighted);
        EXPECT_EQ(Whitish(shot.At(60, 70)), !cases[i].highlighted);
        EXPECT_GT(CountColour(shot, 260, 230, 290, 240, RED), 0); // EXIT
        EXPECT_GT(CountColour(shot, 260, 10, 320, 20, BLUE), 0);  // SPRITE
    }
}

// Stage 3's outline and stage 4's cross blink: of six shots 8 ms apart, some show them and some don't.
TEST(SpriteScreen, StagesTwoToFourShowTheirHintsMarksAndPreview) {
    std::string dir = SpriteDir("pictures");
    Script s;
    OpenSprites(s);
    PressAndRelease(s, 270, 105); // slot 7, the shield
    MoveAfter(s, 150, 150, 50);
    TakeShot(s, "stage2.png");
    Press(s, 20, 20);
    MoveAfter(s, 100, 39, 39);
    for (int i = 0; i < BLINK_SHOTS; i++) ShotAfter(s, 8, "stage3_" + std::to_string(i) + ".png");
    ReleaseAfter(s, 100, BUTTON_LEFT);
    MoveAfter(s, 150, 200, 200);
    for (int i = 0; i < BLINK_SHOTS; i++) ShotAfter(s, 8, "stage4_" + std::to_string(i) + ".png");
    PressAndRelease(s, 128, 128);
    PressAndRelease(s, 270, 35);
    Drag(s, 20, 20, 39, 39);
    MoveAfter(s, 150, 128, 128);
    TakeShot(s, "stage4_other.png"); // slot 0's centre stage
    PressAfter(s, 50, BUTTON_LEFT);
    ReleaseAfter(s, 60, BUTTON_LEFT);
    SaveAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    CheckSavedSprite(dir, 7, {20, 20, 20, 20, 0, 0});

    Shot stage2 = LoadedShot(dir, "stage2.png");
    EXPECT_TRUE(ShowsReadout(stage2, 150, 50));
    EXPECT_GT(CountColour(stage2, 10, 200, 256, 210, RED), 0); // the hint below, the pointer being high
    EXPECT_GT(CountColour(stage2, 260, 100, 320, 110, YELLOW), 0);

    int outlined = 0;
    for (int i = 0; i < BLINK_SHOTS; i++) {
        std::string file = "stage3_" + std::to_string(i) + ".png";
        Shot shot = LoadedShot(dir, file);
        SCOPED_TRACE(file);
        EXPECT_TRUE(ShowsReadout(shot, 39, 39));
        EXPECT_GT(CountColour(shot, 10, 200, 256, 210, RED), 0);
        int top = CountColour(shot, 20, 20, 40, 21, RED), left = CountColour(shot, 20, 20, 21, 40, RED);
        EXPECT_TRUE(top == 0 || top == 20) << "the outline's top has " << top << " pixels";
        EXPECT_EQ(top, left);
        EXPECT_NE(shot.At(39, 39), RED); // both sides there end on the end point, which lines leave out
        if (top) outlined++;
    }
    EXPECT_TRUE(outlined > 0 && outlined < BLINK_SHOTS) << "stage 3 blinks: " << outlined << " of " << BLINK_SHOTS << " shots outlined";

    int crossed = 0;
    for (int i = 0; i < BLINK_SHOTS; i++) {
        std::string file = "stage4_" + std::to_string(i) + ".png";
        Shot shot = LoadedShot(dir, file);
        SCOPED_TRACE(file);
        EXPECT_TRUE(ShowsReadout(shot, 72, 72));
        EXPECT_EQ(CountColour(shot, 128, 128, 148, 148, CYAN), BLOCK_SIZE * BLOCK_SIZE - CORE_SIZE * CORE_SIZE);
        EXPECT_EQ(CountColour(shot, 128, 128, 148, 148, GREEN), 0);
        EXPECT_EQ(CountColour(shot, 0, 0, 128, 20, BLACK), 128 * 20); // cleared
        EXPECT_GT(CountColour(shot, 10, 20, 256, 30, RED), 0);           // the hint above, the pointer being low
        for (int line = 0; line < 3; line++) EXPECT_GT(CountColour(shot, 10, 30 + 10 * line, 256, 40 + 10 * line, YELLOW), 0);
        int cross = CountColour(shot, 190, 190, 210, 210, YELLOW);
        EXPECT_TRUE(cross == 0 || cross == 8) << "the cross has " << cross << " pixels";
        EXPECT_NE(shot.At(200, 200), YELLOW);
        if (cross) crossed++;
    }
    EXPECT_TRUE(crossed > 0 && crossed < BLINK_SHOTS) << "stage 4 blinks: " << crossed << " of " << BLINK_SHOTS << " shots crossed";

    Shot other = LoadedShot(dir, "stage4_other.png"); // stage 4 of another slot
    EXPECT_GT(CountColour(other, 10, 20, 256, 30, RED), 0);
    EXPECT_EQ(CountColour(other, 0, 30, 256, 60, YELLOW), 0);
}

// ---- ways out -----------------------------------------------------------------

// EXIT and the right button leave only in stages 1 and 2, changing nothing;
// in stages 3 and 4 they are ignored and the slot is completed.
struct Leaving {
    const char* label;
    void (*act)(Script&);
    int32_t expected[VALUE_COUNT];
};

using WaysOut = testing::TestWithParam<Leaving>;

TEST_P(WaysOut, LeaveOnlyBeforeTheDrag) {
    const Leaving& c = GetParam();
    std::string dir = SpriteDir("leaving");
    Script s;
    OpenSprites(s);
    c.act(s);
    ShotAfter(s, 300, "after.png");
    SaveKeepingTheNameAndQuit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    CheckSavedSprite(dir, 0, c.expected);
    Shot after = LoadedShot(dir, "after.png");
    EXPECT_TRUE(ShowsMenuTitle(after));
    EXPECT_EQ(CountColour(after, 260, 230, 290, 240, RED), 0); // no EXIT
}

INSTANTIATE_TEST_SUITE_P(ExitAndTheRightButton, WaysOut, testing::Values(
    Leaving{"EXIT in stage 1", [](Script& s) { PressAndRelease(s, 270, 235); }, {60, 60, 30, 20, 5, 5}},
    Leaving{"right button in stage 1", [](Script& s) { RightClick(s); }, {60, 60, 30, 20, 5, 5}},
    Leaving{"EXIT in stage 2", [](Script& s) { PressAndRelease(s, 270, 35); PressAndRelease(s, 300, 235); }, {60, 60, 30, 20, 5, 5}},
    Leaving{"right button in stage 2", [](Script& s) { PressAndRelease(s, 270, 35); RightClick(s); }, {60, 60, 30, 20, 5, 5}},
    Leaving{"EXIT and right button in stage 3",
     [](Script& s) {
         PressAndRelease(s, 270, 35);
         Press(s, 10, 10);
         MoveAfter(s, 100, 300, 235);
         PressAfter(s, 100, BUTTON_RIGHT);
         ReleaseAfter(s, 100, BUTTON_RIGHT);
         ReleaseAfter(s, 100, BUTTON_LEFT);
         RightClick(s);
         PressAndRelease(s, 130, 140);
         RightClick(s); // the next run's stage 1
     },
     {10, 10, 246, 226, 2, 12}},
    Leaving{"EXIT's top left corner in stage 1", [](Script& s) { PressAndRelease(s, 260, 230); }, {60, 60, 30, 20, 5, 5}},
    Leaving{"EXIT's top right corner in stage 2", [](Script& s) { PressAndRelease(s, 270, 35); PressAndRelease(s, 319, 230); },
     {60, 60, 30, 20, 5, 5}}));

// Escape ends the program from every stage; only stage 1 waits for the left button first.
struct EscapeCase {
    const char* label;
    void (*act)(Script&);
    int status;
};

using Escape = testing::TestWithParam<EscapeCase>;

TEST_P(Escape, EndsTheProgramFromEveryStage) {
    const EscapeCase& c = GetParam();
    std::string dir = SpriteDir("escape");
    Script s;
    OpenSprites(s);
    c.act(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Stages, Escape, testing::Values(
    EscapeCase{"stage 1", [](Script& s) { QuitAfter(s, 100); }, 0},
    EscapeCase{"stage 1, left held", [](Script& s) { Press(s, 100, 100); QuitAfter(s, 100); }, 3},
    EscapeCase{"stage 1, left released later",
     [](Script& s) { Press(s, 100, 100); QuitAfter(s, 100); ReleaseAfter(s, 2000, BUTTON_LEFT); }, 0},
    EscapeCase{"stage 2", [](Script& s) { PressAndRelease(s, 270, 35); QuitAfter(s, 100); }, 0},
    EscapeCase{"stage 3, left held", [](Script& s) { PressAndRelease(s, 270, 35); Press(s, 10, 10); QuitAfter(s, 100); }, 0},
    EscapeCase{"stage 4", [](Script& s) { PressAndRelease(s, 270, 35); PressAndRelease(s, 10, 10); QuitAfter(s, 100); }, 0}));

// Sprite 19 of the fixture holds the extremes of 32-bit values; drawing it must wrap, not fault.
TEST(SpriteScreen, ExtremeRectanglesAreDrawnWithoutFault) {
    std::string dir = SpriteDir("extremes");
    Script s;
    OpenSprites(s);
    MoveAfter(s, 100, 270, 225);
    TakeShot(s, "slot19.png");
    s.Wait(200);
    Quit(s);
    EXPECT_EQ(RunReplay(dir, s.text).status, 0);
    Shot shot = LoadedShot(dir, "slot19.png");
    EXPECT_GT(CountColour(shot, 260, 220, 320, 230, YELLOW), 0);
}
