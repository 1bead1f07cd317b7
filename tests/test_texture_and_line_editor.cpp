// The texture and its sprite cuts, the line editor, and LOAD and SAVE around them:
// end to end through the replay runner, and in-process on the headless backend.
#include <stdio.h>
#include <string.h>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "editor.h"
#include "in_process.h"
#include "platform.h"
#include "renderer.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum {
    EDIT_X = 100,
    LOAD_EDIT_Y = 90,
    SAVE_EDIT_Y = 100,
    EDIT_LIMIT = 24,
    CHAR_ADVANCE = 6,
    TEXT_ROWS = 13,
    BAND_TOP = 115,
    BAND_BOTTOM = 125,
    MESSAGE_X = 112,
};

static const uint32_t BLACK = 0x000000, NEAR_BLACK = 0x010101, RED = 0xFF0000, BLUE = 0x0000FF,
                      YELLOW = 0xFFFF00;
// Red made for full screen (RGB565) and drawn after the switch to a window reads as this.
static const uint32_t FORMER_FORMAT_RED = 0x00F800;

static const char TextureMissing[] = "テクスチャファイルなし";
static const char DefinitionMissing[] = "コンフィグファイルなし";

// ---- fixtures ---------------------------------------------------------------

struct Definition {
    std::string suitName, textureName = "DEFAULT.bmp";
    int32_t sprites[SPRITE_COUNT][VALUE_COUNT] = {};
};

// The lines SAVE writes for a definition whose other values are all 0.
static std::vector<std::string> WrittenLines(const Definition& d) {
    DefinitionValues table = {};
    memcpy(table[SECTION_SPRITES], d.sprites, sizeof d.sprites);
    return LayoutLines(d.suitName, d.textureName, table);
}

static std::string WrittenFile(const Definition& d) { return JoinLines(WrittenLines(d)); }

static std::string WithLfEnds(std::string text) {
    size_t at;
    while ((at = text.find("\r\n")) != std::string::npos) text.erase(at, 1);
    return text;
}

// A folder whose DEFAULT.csv names DEFAULT.bmp, which is there.
static std::string SuitDir(const std::string& name, const Definition& d) {
    std::string dir = MakeTestDir(name);
    WriteFile(dir + "/DEFAULT.csv", WrittenFile(d));
    WriteTexture(dir + "/DEFAULT.bmp", 0x80);
    return dir;
}

// ---- scripts ------------------------------------------------------------------

// A key that answers a failure message: pressed 100 ms on, then 170 ms for the screen after it.
static void AnswerMessage(Script& script) {
    script.Wait(100);
    TapKey(script, KEY_SPACE);
    script.Wait(170);
}

// The sprites screen opened from the menu, shot as sheet.png, and left.
static void ShootTheSheet(Script& script) {
    OpenMenuItem(script, MENU_SPRITES);
    script.At(100, "shot sheet.png");
    LeaveWithRightButton(script);
}

// ---- screenshots ----------------------------------------------------------------

static bool ShowsFailure(const Shot& shot, const char* message, uint32_t colour) {
    return ShowsText(shot, colour, MESSAGE_X, BAND_TOP, message, EDIT_X, BAND_TOP, SCREEN_WIDTH, BAND_BOTTOM);
}

// The line editor's text in its box; the caret and the box show in other colours.
static bool ShowsLine(const Shot& shot, int y, const char* line) {
    return ShowsText(shot, YELLOW, EDIT_X, y, line, EDIT_X, y, SCREEN_WIDTH, y + TEXT_ROWS);
}

static bool CaretAt(const Shot& shot, int y, int length, uint32_t colour) {
    int x = EDIT_X + CHAR_ADVANCE * length;
    return AnyPixel(shot, x, y, x + CHAR_ADVANCE, y + TEXT_ROWS, colour) &&
           !AnyPixel(shot, EDIT_X, y, x, y + TEXT_ROWS, colour);
}

// ---- start-up ------------------------------------------------------------------

TEST(TextureAndLineEditor, StartUpLoadsTheTextureTheDefinitionNames) {
    Definition d;
    d.textureName = "suit.bmp";
    std::string dir = SuitDir("start_named_texture", d);
    WriteTexture(dir + "/suit.bmp", 0xC0);
    Script script;
    script.At(0, "shot menu.png");
    ShootTheSheet(script);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    Shot menu = LoadedShot(dir, "menu.png");
    EXPECT_FALSE(ShowsFailureBand(menu));
    EXPECT_TRUE(ShowsText(menu, YELLOW, 0, 220, "suit.bmp", 0, 220, 200, 230));
    Shot sheet = LoadedShot(dir, "sheet.png");
    EXPECT_EQ(sheet.At(40, 30), TexturePixel(0xC0, 40, 30));
    EXPECT_EQ(sheet.At(63, 47), TexturePixel(0xC0, 63, 47));
}

// Without DEFAULT.csv the reader's failure shows; DEFAULT.bmp loads all the same.
TEST(TextureAndLineEditor, StartUpWithoutADefinitionFile) {
    std::string dir = MakeTestDir("start_no_definition");
    WriteTexture(dir + "/DEFAULT.bmp", 0x80);
    Script script;
    script.At(0, "shot failure.png");
    AnswerMessage(script);
    script.At(0, "shot menu.png");
    ShootTheSheet(script);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsFailure(LoadedShot(dir, "failure.png"), DefinitionMissing, RED));
    EXPECT_TRUE(ShowsMenuWithoutFailure(LoadedShot(dir, "menu.png")));
    EXPECT_EQ(LoadedShot(dir, "sheet.png").At(40, 30), TexturePixel(0x80, 40, 30));
}

// The texture failure at start-up, and again when Alt+Enter loads it again after the
// switch; there the message comes in the colours made for the former screen format.
struct BrokenTexture {
    const char* label;
    const char* fileBytes; // nullptr: no such file
};

using TextureFailure = testing::TestWithParam<BrokenTexture>;

TEST_P(TextureFailure, ShowsAtStartUpAndAfterTheSwitch) {
    const BrokenTexture& c = GetParam();
    Definition d;
    d.textureName = "broken.bmp";
    std::string dir = SuitDir("texture_failure", d);
    if (c.fileBytes) WriteFile(dir + "/broken.bmp", c.fileBytes);
    Script script;
    script.At(0, "shot start.png");
    AnswerMessage(script);
    script.At(0, "shot menu.png");
    script.Wait(100);
    AltEnter(script, KEY_LEFT_ALT, 50);
    script.At(150, "shot switch.png");
    AnswerMessage(script);
    script.At(0, "shot window.png");
    script.Wait(100);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsFailure(LoadedShot(dir, "start.png"), TextureMissing, RED));
    EXPECT_TRUE(ShowsMenuWithoutFailure(LoadedShot(dir, "menu.png")));
    EXPECT_TRUE(ShowsFailure(LoadedShot(dir, "switch.png"), TextureMissing, FORMER_FORMAT_RED));
    EXPECT_TRUE(ShowsMenuTitle(LoadedShot(dir, "window.png")));
}

INSTANTIATE_TEST_SUITE_P(Textures, TextureFailure, testing::Values(
    BrokenTexture{"missing", nullptr}, BrokenTexture{"not an image", "BM this is no bitmap"}));

// ---- LOAD ------------------------------------------------------------------------

// The second file sets the suit name, the texture and sprite 1; the rest stays from the first.
TEST(TextureAndLineEditor, LoadLaysASecondDefinitionOverTheFirst) {
    Definition first;
    first.suitName = "FIRST";
    first.textureName = "a.bmp";
    int32_t sprite0[VALUE_COUNT] = {1, 2, 3, 4, 5, 6}, sprite19[VALUE_COUNT] = {7, 8, 9, 10, 11, 12};
    memcpy(first.sprites[0], sprite0, sizeof sprite0);
    memcpy(first.sprites[19], sprite19, sizeof sprite19);
    std::string dir = SuitDir("load_over", first);
    WriteTexture(dir + "/a.bmp", 0x40);
    WriteTexture(dir + "/b.bmp", 0xC0);
    WriteFile(dir + "/second.csv", "【性能設定】\r\n"
                                   "アームドスーツ名,SECOND,\r\n"
                                   "使用テクスチャ名,b.bmp,\r\n"
                                   "【スプライト】\r\n"
                                   "スプライト胴１,10,20,30,40,1,2,\r\n"
                                   "【設定終了】\r\n");
    Script script;
    OpenMenuItem(script, MENU_LOAD);
    TypeOver(script, "second.csv");
    script.At(0, "shot typed.png");
    EndLine(script, BYTE_ENTER);
    script.At(0, "shot menu.png");
    ShootTheSheet(script);
    OpenMenuItem(script, MENU_SAVE);
    EndLine(script, BYTE_ENTER);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsLine(LoadedShot(dir, "typed.png"), LOAD_EDIT_Y, "second.csv"));
    Shot menu = LoadedShot(dir, "menu.png");
    EXPECT_TRUE(ShowsText(menu, YELLOW, 0, 210, "SECOND", 0, 210, 200, 220));
    // from row 231: the descenders of the line above reach row 230
    EXPECT_TRUE(ShowsText(menu, YELLOW, 0, 230, "second.csv", 0, 231, 200, 240));
    EXPECT_EQ(LoadedShot(dir, "sheet.png").At(50, 40), TexturePixel(0xC0, 50, 40));
    Definition laid = first;
    laid.suitName = "SECOND";
    laid.textureName = "b.bmp";
    int32_t sprite1[VALUE_COUNT] = {10, 20, 30, 40, 1, 2};
    memcpy(laid.sprites[1], sprite1, sizeof sprite1);
    EXPECT_TRUE(HasLines(ReadFile(dir + "/second.csv"), WrittenLines(laid)));
    EXPECT_TRUE(HasLines(ReadFile(dir + "/DEFAULT.csv"), WrittenLines(first)));
}

// Escape's byte keeps the name: the missing DEFAULT.csv is read again, not other.csv.
TEST(TextureAndLineEditor, LoadCancelledReadsTheCurrentNameAgain) {
    std::string dir = MakeTestDir("load_cancelled");
    WriteTexture(dir + "/DEFAULT.bmp", 0x80);
    std::string other = "【性能設定】\r\nアームドスーツ名,OTHER,\r\n【設定終了】\r\n";
    WriteFile(dir + "/other.csv", other);
    Script script;
    TapKey(script, KEY_SPACE); // past the start-up failure
    script.Wait(170);
    OpenMenuItem(script, MENU_LOAD);
    TypeOver(script, "other.csv");
    script.At(0, "byte " + std::to_string(BYTE_ESCAPE));
    script.At(100, "shot failure.png");
    AnswerMessage(script);
    script.At(0, "shot menu.png");
    OpenMenuItem(script, MENU_SAVE);
    EndLine(script, BYTE_ENTER);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsFailure(LoadedShot(dir, "failure.png"), DefinitionMissing, RED));
    EXPECT_TRUE(ShowsText(LoadedShot(dir, "menu.png"), YELLOW, 0, 230, "DEFAULT.csv", 0, 231, 200, 240)); // see above
    EXPECT_TRUE(HasLines(ReadFile(dir + "/DEFAULT.csv"), WrittenLines(Definition())));
    EXPECT_EQ(ReadFile(dir + "/other.csv"), other);
}

// The new texture fails: its message shows, the sheet has no texture to draw, and
// the sprites stay those of the old one (checked in-process below).
TEST(TextureAndLineEditor, LoadWhoseTextureFailsShowsTheFailure) {
    Definition first;
    std::string dir = SuitDir("load_texture_fails", first);
    WriteFile(dir + "/second.csv", "【性能設定】\r\n使用テクスチャ名,gone.bmp,\r\n【設定終了】\r\n");
    Script script;
    OpenMenuItem(script, MENU_LOAD);
    TypeOver(script, "second.csv");
    script.At(0, "byte " + std::to_string(BYTE_ENTER));
    script.At(100, "shot failure.png");
    AnswerMessage(script);
    ShootTheSheet(script);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(ShowsFailure(LoadedShot(dir, "failure.png"), TextureMissing, RED));
    EXPECT_EQ(LoadedShot(dir, "sheet.png").At(40, 30), BLACK);
}

// ---- SAVE ------------------------------------------------------------------------

// DEFAULT.csv starts with LF line ends, so its rewrite on a cancelled SAVE shows.
TEST(TextureAndLineEditor, SaveCancelledWritesTheCurrentNameAndTypedWritesTheNewOne) {
    Definition d;
    d.suitName = "SUIT";
    int32_t sprite[VALUE_COUNT] = {-2147483647 - 1, 2147483647, -5, 0, 64, -48};
    memcpy(d.sprites[4], sprite, sizeof sprite);
    std::string dir = SuitDir("save_both", d);
    WriteFile(dir + "/DEFAULT.csv", WithLfEnds(WrittenFile(d)));
    Script script;
    OpenMenuItem(script, MENU_SAVE);
    Type(script, "zz");
    EndLine(script, BYTE_ESCAPE);
    SaveAsAndQuit(script, "typed.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(HasLines(ReadFile(dir + "/DEFAULT.csv"), WrittenLines(d)));
    EXPECT_TRUE(HasLines(ReadFile(dir + "/typed.csv"), WrittenLines(d)));
    EXPECT_FALSE(FileExists(dir + "/DEFAULT.csvzz"));
}

// ---- the line editor -------------------------------------------------------------

// Each case edits the name "DEFAULT.csv" for SAVE and must leave the file written
// under the name expected; a name that must not be written is checked too.
struct LineEditing {
    const char* label;
    void (*type)(Script& script);
    const char* written;
    const char* notWritten;
};

using LineEditorRules = testing::TestWithParam<LineEditing>;

TEST_P(LineEditorRules, WriteTheEditedName) {
    const LineEditing& editing = GetParam();
    std::string dir = SuitDir("line_editor_rules", Definition());
    Script script;
    OpenMenuItem(script, MENU_SAVE);
    editing.type(script);
    script.Wait(600);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_TRUE(HasLines(ReadFile(dir + "/" + editing.written), WrittenLines(Definition())));
    if (editing.notWritten) {
        EXPECT_FALSE(FileExists(dir + "/" + editing.notWritten));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LineEditorRules, testing::Values(
    LineEditing{"Enter on the unchanged line", [](Script& s) { EndLine(s, BYTE_ENTER); }, "DEFAULT.csv", nullptr},
    LineEditing{"typing stops at 24 bytes", [](Script& s) {
        Type(s, "abcdefghijklmnopqrstuvwxyz");
        EndLine(s, BYTE_ENTER);
    }, "DEFAULT.csvabcdefghijklm", "DEFAULT.csvabcdefghijklmn"},
    LineEditing{"Backspace on an empty line", [](Script& s) {
        Backspaces(s, 13);
        Type(s, "b.csv");
        EndLine(s, BYTE_ENTER);
    }, "b.csv", nullptr},
    // a 24-byte name saved, then edited at the limit: one Backspace takes exactly one more
    LineEditing{"a line at the limit", [](Script& s) {
        Type(s, "0123456789abc");
        EndLine(s, BYTE_ENTER);
        OpenMenuItem(s, MENU_SAVE);
        Type(s, "X");
        Backspaces(s, 1);
        Type(s, "YZ");
        EndLine(s, BYTE_ENTER);
    }, "DEFAULT.csv0123456789abY", "DEFAULT.csv0123456789abX"},
    // Tab, the Delete and arrow bytes and 128-255 are dropped, and a double-byte
    // character whole: of the UTF-8 text "ｱア", queued as 0xB1 0x83 0x41, nothing stays
    LineEditing{"only bytes 32-127 are taken", [](Script& s) {
        Backspaces(s, 11);
        for (int dropped : {9, 16, 28, 31, 1, 128, 200, 255}) s.At(0, "byte " + std::to_string(dropped));
        Type(s, "\xEF\xBD\xB1\xE3\x82\xA2");
        s.At(0, "byte 127");
        Type(s, ".csv");
        EndLine(s, BYTE_ENTER);
    }, "\x7F.csv", "A\x7F.csv"},
    // テスト is queued as 0x83 0x65 0x83 0x58 0x83 0x67: no trail byte becomes a letter
    LineEditing{"typed Japanese adds nothing", [](Script& s) {
        Backspaces(s, 11);
        Type(s, "a" + std::string(u8"テスト") + "b.csv");
        EndLine(s, BYTE_ENTER);
    }, "ab.csv", "aeXgb.csv"},
    LineEditing{"a percent sign is stored as itself", [](Script& s) {
        Backspaces(s, 11);
        Type(s, "%n%s%d");
        EndLine(s, BYTE_ENTER);
    }, "%n%s%d", nullptr},
    LineEditing{"Escape's byte cancels", [](Script& s) { Type(s, "zz"); EndLine(s, BYTE_ESCAPE); }, "DEFAULT.csv", "DEFAULT.csvzz"},
    LineEditing{"Escape's key accepts and ends the run", [](Script& s) { Type(s, "zz"); Quit(s); }, "DEFAULT.csvzz", nullptr}));

// The suit name テスト from the file, edited on the performance screen: Backspace
// takes one byte, not one character, and typing Japanese adds nothing.
struct SuitNameEdit {
    const char* label;
    int backspaces;
    const char* typed; // UTF-8, as the script holds it
    const char* saved; // Shift-JIS
};

using SuitNameEdits = testing::TestWithParam<SuitNameEdit>;

TEST_P(SuitNameEdits, SaveTheNameAsEdited) {
    const SuitNameEdit& c = GetParam();
    std::string dir = DefinitionDir("suit_name_edit", "【性能設定】\r\nアームドスーツ名,テスト,\r\n【設定終了】\r\n");
    Script script;
    OpenMenuItem(script, MENU_PERFORMANCE);
    Click(script, 50, RowY(0));
    Backspaces(script, c.backspaces);
    script.Wait(100);
    Type(script, c.typed);
    EndLine(script, BYTE_ENTER);
    LeaveWithRightButton(script);
    SaveAsAndQuit(script, "saved.csv");
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    EXPECT_EQ(SavedField(ReadFile(dir + "/saved.csv"), "アームドスーツ名"), c.saved);
}

INSTANTIATE_TEST_SUITE_P(Cases, SuitNameEdits, testing::Values(
    SuitNameEdit{"one Backspace leaves half a character", 1, "", "テス\x83"},
    SuitNameEdit{"two remove the character", 2, "", "テス"},
    SuitNameEdit{"typed Japanese adds nothing", 0, u8"x日本y", "テストxy"}));

// The box over the menu's last frame, the text shown as typed (never as a format) and
// the caret behind it, red for 16 passes of 20 ms, then blue, then red again. What was
// typed before the editor opened never reaches the line.
TEST(TextureAndLineEditor, LineEditorDrawsItsBoxTextAndBlinkingCaret) {
    std::string dir = SuitDir("line_editor_look", Definition());
    // Shots 30 ms, 440 ms and 740 ms after the click's release.
    Script script;
    script.At(0, "text typed on the menu");
    MoveTo(script, 50, RowY(MENU_SAVE));
    script.At(100, "press left");
    script.At(100, "release left");
    script.At(30, "shot opened.png");
    Backspaces(script, 11);
    script.At(0, "text %n%s%d");
    script.At(410, "shot blue.png");
    script.At(300, "shot red.png");
    EndLine(script, BYTE_ESCAPE);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    Shot opened = LoadedShot(dir, "opened.png");
    EXPECT_TRUE(ShowsLine(opened, SAVE_EDIT_Y, "DEFAULT.csv"));
    EXPECT_TRUE(CaretAt(opened, SAVE_EDIT_Y, 11, RED));
    EXPECT_TRUE(ShowsMenuTitle(opened)); // the menu stays under the box
    Shot blue = LoadedShot(dir, "blue.png");
    EXPECT_TRUE(ShowsLine(blue, SAVE_EDIT_Y, "%n%s%d"));
    EXPECT_TRUE(CaretAt(blue, SAVE_EDIT_Y, 6, BLUE));
    EXPECT_FALSE(AnyPixel(blue, EDIT_X, SAVE_EDIT_Y, SCREEN_WIDTH, SAVE_EDIT_Y + TEXT_ROWS, RED));
    Shot red = LoadedShot(dir, "red.png");
    EXPECT_TRUE(ShowsLine(red, SAVE_EDIT_Y, "%n%s%d"));
    EXPECT_TRUE(CaretAt(red, SAVE_EDIT_Y, 6, RED));
}

// After Alt+Enter the box, in the window's near-black, and the text typed since show again.
TEST(TextureAndLineEditor, LineEditorShowsAgainAfterADisplaySwitch) {
    std::string dir = SuitDir("line_editor_switch", Definition());
    Script script;
    OpenMenuItem(script, MENU_SAVE);
    script.At(0, "text ab");
    script.Wait(100);
    AltEnter(script, KEY_LEFT_ALT, 20);
    script.At(80, "text cd");
    script.At(200, "shot window.png");
    EndLine(script, BYTE_ENTER);
    Quit(script);
    EXPECT_EQ(RunReplay(dir, script.text).status, 0);
    Shot window = LoadedShot(dir, "window.png");
    EXPECT_TRUE(ShowsLine(window, SAVE_EDIT_Y, "DEFAULT.csvabcd"));
    EXPECT_TRUE(CaretAt(window, SAVE_EDIT_Y, 15, RED) || CaretAt(window, SAVE_EDIT_Y, 15, BLUE));
    bool boxed = true;
    for (int x = EDIT_X + CHAR_ADVANCE * 16; x < SCREEN_WIDTH; x++)
        for (int y = SAVE_EDIT_Y; y < SAVE_EDIT_Y + 10; y++) boxed = boxed && window.At(x, y) == NEAR_BLACK;
    EXPECT_TRUE(boxed);
    EXPECT_TRUE(HasLines(ReadFile(dir + "/DEFAULT.csvabcd"), WrittenLines(Definition())));
}

// Only reachable in-process: the editor called with the run flag already cleared.
TEST(TextureAndLineEditor, LineEditorWithTheRunFlagAlreadyCleared) {
    Script queued;
    queued.time = 0;
    queued.At(0, "text queued");
    ASSERT_NO_FATAL_FAILURE(StartHeadless(queued));
    strcpy(LineBuffer, "keep");
    GfxSelectTarget(GFX_VISIBLE_SCREEN);
    uint64_t version = RendererVisibleVersion();
    RunFlag = 0;
    EXPECT_EQ(EditLine(EDIT_X, SAVE_EDIT_Y, EDIT_LIMIT), 0);
    EXPECT_EQ(RendererVisibleVersion(), version);
    EXPECT_STREQ(LineBuffer, "keep");
    EXPECT_EQ(InputNextChar(0), 0);
    GfxRect(0, 0, 10, 10, ImageTable[COLOUR_WHITE], 1); // lands on the back screen
    EXPECT_EQ(RendererVisibleVersion(), version);
    RunFlag = 1;
}

// ---- sprite cuts, in-process ----------------------------------------------------

// Every rectangle and mount starts at 0.
class SpriteCuts : public testing::Test {
protected:
    void SetUp() override { memset(DefinitionTable, 0, sizeof DefinitionTable); }
};

static std::string TexturePath(const std::string& dir, const char* name) {
    std::string path = dir + "/" + name;
    EXPECT_LT(path.size(), NAME_SIZE);
    return path;
}

// Whether the image blitted at (0, 0) on a cleared back screen covers exactly
// width x height from the texture's (x, y) on, and nothing else.
static bool DrawsPart(int image, uint32_t shade, int x, int y, int width, int height) {
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxClearTarget();
    GfxBlit(0, 0, image, 0);
    const uint32_t* drawn = RendererTargetPixels(GFX_BACK_SCREEN);
    for (int row = 0; row < SCREEN_HEIGHT; row++)
        for (int column = 0; column < SCREEN_WIDTH; column++) {
            bool inside = column < width && row < height;
            uint32_t want = inside ? TexturePixel(shade, x + column, y + row) : BLACK;
            if (drawn[row * SCREEN_WIDTH + column] != want) return false;
        }
    return true;
}

TEST_F(SpriteCuts, SpritesAreCutAsTheirRectanglesSayEdgesIncluded) {
    struct Case {
        int32_t x, y, width, height;
        int shownWidth, shownHeight; // 0: draws nothing
        bool noHandle;               // -1 expected
    } cases[] = {
        {8, 4, 10, 6, 10, 6, false},
        {60, 0, 10, 5, 4, 5, false},                  // past the right edge
        {0, 40, 5, 20, 5, 8, false},                  // past the bottom edge
        {63, 47, 1, 1, 1, 1, false},                  // the last pixel
        {10, 10, 2147483647, 2147483647, 54, 38, false},
        {64, 0, 4, 4, 0, 0, true},                    // x is the texture's width
        {0, 48, 4, 4, 0, 0, true},                    // y is its height
        {0, 0, 0, 0, 0, 0, false},                    // never set
        {-1, 0, 4, 4, 0, 0, false},
        {0, -2147483647 - 1, 4, 4, 0, 0, false},
        {2147483647, 0, 4, 4, 0, 0, false},
        {5, 5, -5, 4, 0, 0, false},
        {5, 5, 4, -2147483647 - 1, 0, 0, false},
    };
    const int caseCount = sizeof cases / sizeof cases[0];
    std::string dir = MakeTestDir("cuts");
    WriteTexture(dir + "/cuts.bmp", 0x80);
    ASSERT_NO_FATAL_FAILURE(StartHeadless(Script()));
    for (int i = 0; i < caseCount; i++) SetSprite(i, cases[i].x, cases[i].y, cases[i].width, cases[i].height);
    strcpy(TextureName, TexturePath(dir, "cuts.bmp").c_str());
    EXPECT_EQ(LoadTextureAndSprites(), 0);
    EXPECT_TRUE(DrawsPart(TextureImage, 0x80, 0, 0, TEXTURE_WIDTH, TEXTURE_HEIGHT));
    for (int i = 0; i < caseCount; i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message() << "sprite " << i << " (" << c.x << ", " << c.y << ", " << c.width << ", "
                                        << c.height << ")");
        if (c.noHandle) {
            EXPECT_EQ(ImageTable[i], -1);
        }
        EXPECT_TRUE(DrawsPart(ImageTable[i], 0x80, c.x, c.y, c.shownWidth, c.shownHeight));
    }
    SCOPED_TRACE("the unused sprites");
    for (int i = caseCount; i < SPRITE_COUNT; i++) EXPECT_TRUE(DrawsPart(ImageTable[i], 0x80, 0, 0, 0, 0));
}

// A failed load changes nothing but TextureImage: the old sprites go on drawing.
TEST_F(SpriteCuts, AFailedLoadKeepsTheOldSprites) {
    std::string dir = MakeTestDir("keeps_old_sprites");
    WriteTexture(dir + "/old.bmp", 0x40);
    Script key;
    key.time = 0;
    key.Wait(100);
    TapKey(key, KEY_SPACE);
    ASSERT_NO_FATAL_FAILURE(StartHeadless(key));
    SetSprite(0, 2, 3, 8, 9);
    strcpy(TextureName, TexturePath(dir, "old.bmp").c_str());
    EXPECT_EQ(LoadTextureAndSprites(), 0);
    int32_t before[SPRITE_COUNT];
    memcpy(before, ImageTable, sizeof before);
    strcpy(TextureName, TexturePath(dir, "gone.bmp").c_str());
    SetSprite(0, 20, 20, 4, 4);
    EXPECT_EQ(LoadTextureAndSprites(), -1);
    EXPECT_EQ(TextureImage, -1);
    EXPECT_EQ(std::vector<int32_t>(std::begin(before), std::end(before)),
              std::vector<int32_t>(ImageTable, ImageTable + SPRITE_COUNT));
    EXPECT_GE(SysTimeMs(), 100u); // the failure waited for the key
    EXPECT_TRUE(DrawsPart(ImageTable[0], 0x40, 2, 3, 8, 9));
}

// Alt+Enter frees every image and cuts all twenty again, from the rectangles as they stand.
TEST_F(SpriteCuts, AltEnterCutsTheSpritesAgain) {
    std::string dir = MakeTestDir("alt_enter_cuts");
    WriteTexture(dir + "/suit.bmp", 0xC0);
    Script altEnter;
    altEnter.time = 0;
    AltEnter(altEnter, KEY_LEFT_ALT, 10);
    ASSERT_NO_FATAL_FAILURE(StartHeadless(altEnter));
    SetSprite(0, 1, 1, 5, 5);
    strcpy(TextureName, TexturePath(dir, "suit.bmp").c_str());
    EXPECT_EQ(LoadTextureAndSprites(), 0);
    int32_t before[SPRITE_COUNT];
    memcpy(before, ImageTable, sizeof before);
    int oldTexture = TextureImage;
    SetSprite(1, 30, 20, 6, 7);
    int windowed = WindowedFlag;
    KeyboardStep();
    EXPECT_EQ(WindowedFlag, 1 - windowed);
    EXPECT_TRUE(DrawsPart(oldTexture, 0xC0, 0, 0, 0, 0));
    EXPECT_TRUE(DrawsPart(before[0], 0xC0, 0, 0, 0, 0));
    for (int i = 0; i < SPRITE_COUNT; i++) EXPECT_NE(ImageTable[i], before[i]) << "sprite " << i;
    EXPECT_TRUE(DrawsPart(ImageTable[0], 0xC0, 1, 1, 5, 5));
    EXPECT_TRUE(DrawsPart(ImageTable[1], 0xC0, 30, 20, 6, 7));
    EXPECT_TRUE(DrawsPart(TextureImage, 0xC0, 0, 0, TEXTURE_WIDTH, TEXTURE_HEIGHT));
}
