// The definition file: the writer's exact bytes, round trips through the reader,
// the reader's byte rules on hand-made files, and saves that fail safely.
#include <dirent.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "editor.h"
#include "replay_harness.h"
#include "screen_checks.h"

using namespace std::string_literals;

// Drives WriteDefinitionFile and ReadDefinitionFile through the globals they share:
// DefinitionTable, SuitName, TextureName and DefinitionFileName. A test enters its own folder,
// fills the globals or writes a file by hand, sets DefinitionFileName relative to that folder,
// makes the call and then checks the file or the globals. The fixture marks the whole table with
// UNTOUCHED first, so a cell the reader left alone can be told from one it set to 0. The reader's
// rules are held as a table of byte strings, each with the cells it must change. The last test
// runs the whole editor on a script and judges its screenshots.
static const int32_t UNTOUCHED = 555;
static const char OLD_SUIT[] = "old suit";
static const char OLD_TEXTURE[] = "old.bmp";

// Test folders are made under the folder the program started in, to which each test returns.
static const std::string StartFolder = std::filesystem::current_path().string();

// Entering the folder lets the tests use bare file names and lets FolderEntries list just what the
// test left there.
static void EnterTestDir(const std::string& name) { EXPECT_EQ(chdir(MakeTestDir(name).c_str()), 0); }

static void FillTable(int32_t value) {
    for (auto& section : DefinitionTable)
        for (auto& entry : section)
            for (int32_t& cell : entry) cell = value;
}

static void SetNames(const char* suit, const char* texture) {
    strcpy(SuitName, suit);
    strcpy(TextureName, texture);
}

// Each test starts with every cell UNTOUCHED and the old names, and ends back in the start folder.
template <typename Base>
class WithDefinitionGlobals : public Base {
protected:
    // The globals outlive a test, so without this reset a value left by an earlier test could pass
    // for one the reader had set.
    void SetUp() override {
        FillTable(UNTOUCHED);
        SetNames(OLD_SUIT, OLD_TEXTURE);
    }
    void TearDown() override { EXPECT_EQ(chdir(StartFolder.c_str()), 0); }
};

using DefinitionFile = WithDefinitionGlobals<testing::Test>;

// Names come in the order readdir gives them, which is not sorted, so a whole list is compared
// only where one entry is expected. Names starting with a dot are kept too, so a hidden leftover
// of a save would show.
static std::vector<std::string> FolderEntries(void) {
    std::vector<std::string> names;
    DIR* folder = opendir(".");
    while (dirent* item = readdir(folder))
        if (strcmp(item->d_name, ".") && strcmp(item->d_name, "..")) names.push_back(item->d_name);
    closedir(folder);
    return names;
}

// Every value a line carries is distinct; what the writer must leave out holds 7777.
static void FillKnownDefinition(void) {
    FillTable(7777);
    SetNames("TESTSUIT", "suit.bmp");
    const int32_t performance[] = {30, 0, 250, 120, -40};
    // Entries 0 and 1 of this section belong to the two names, so the plain numbers start at entry
    // 2: entry 2 gets 30 and entry 6 gets -40.
    for (int entry = 2; entry <= 6; entry++) DefinitionTable[SECTION_PERFORMANCE][entry][0] = performance[entry - 2];
    // Mount 0 gets 100 to 104, mount 1 gets 200 to 204, and so on.
    for (int mount = 0; mount < MOUNT_COUNT; mount++)
        for (int value = 0; value < 5; value++) DefinitionTable[SECTION_WEAPONS][mount][value] = (mount + 1) * 100 + value;
    DefinitionTable[SECTION_WEAPONS][2][MOUNT_X] = -45;
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++)
        for (int value = 0; value < 6; value++) DefinitionTable[SECTION_SPRITES][sprite][value] = sprite * 10 + value;
    // Both ends of the 32-bit range go through the writer here, so a number formatted in a
    // narrower type or without its sign would show.
    DefinitionTable[SECTION_SPRITES][5][RECT_X] = INT32_MIN;
    DefinitionTable[SECTION_SPRITES][19][RECT_CENTRE_Y] = INT32_MAX;
    for (int option = 0; option < OPTION_COUNT; option++) DefinitionTable[SECTION_OPTIONS][option][0] = option % 2;
    for (int bone = 0; bone < BONE_COUNT; bone++) {
        DefinitionTable[SECTION_BONES][bone][0] = -bone;
        DefinitionTable[SECTION_BONES][bone][1] = bone * 7;
    }
}


// The layout of the known definition, with its names.
static const std::vector<std::string>& KnownFileLines(void) {
    // Built once, on the first call, and that call also refills the table and the names. Later
    // calls leave the globals alone, so a test can't count on this function to set them up, and
    // must not call it between its own changes and the save they are meant for.
    static const std::vector<std::string> lines = [] {
        FillKnownDefinition();
        return LayoutLines("TESTSUIT", "suit.bmp", DefinitionTable);
    }();
    return lines;
}

TEST_F(DefinitionFile, WriterProducesTheLayoutByteForByte) {
    EnterTestDir("definition_writer_layout");
    EXPECT_EQ(KnownFileLines().size(), 67u);
    EXPECT_EQ(std::count(KnownFileLines().begin(), KnownFileLines().end(), ""), 6);
    // The lines may already have been built by an earlier test, in which case the call above
    // filled nothing and the table still holds UNTOUCHED.
    FillKnownDefinition();
    strcpy(DefinitionFileName, "suit.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    std::string first = ReadFile("suit.csv");
    EXPECT_TRUE(HasLines(first, KnownFileLines()));
    // The second save goes over an existing file rather than making a new one; it must give the
    // same bytes and leave nothing else in the folder.
    EXPECT_EQ(WriteDefinitionFile(), 0);
    EXPECT_EQ(ReadFile("suit.csv"), first);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"suit.csv"});
}

TEST_F(DefinitionFile, EmptyNamesAreRunsOfCommasAndReadBackEmpty) {
    EnterTestDir("definition_empty_names");
    FillKnownDefinition();
    SetNames("", "");
    strcpy(DefinitionFileName, "empty.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    // Taken after the save on purpose: when this test runs alone, this first call puts the known
    // names back into the globals, which before the save would have undone the empty ones.
    std::vector<std::string> lines = KnownFileLines();
    lines[1] = "アームドスーツ名,,,,,";
    lines[2] = "使用テクスチャ名,,,,,";
    EXPECT_TRUE(HasLines(ReadFile("empty.csv"), lines));
    // Old names go back in so that the empty names checked below must come from the file.
    SetNames(OLD_SUIT, OLD_TEXTURE);
    EXPECT_EQ(ReadDefinitionFile(), 0);
    EXPECT_STREQ(SuitName, "");
    EXPECT_STREQ(TextureName, "");
}

TEST_F(DefinitionFile, WrittenFileReadsBackAndWritesAgainTheSame) {
    EnterTestDir("definition_round_trip");
    // The six values are dealt out in turn by next: performance entries 2 to 6 get INT32_MIN,
    // INT32_MAX, 0, -1 and 1, and the first weapon value gets -2147483647. A sprite line has six
    // values, so it holds all six of them.
    const int32_t extremes[] = {INT32_MIN, INT32_MAX, 0, -1, 1, -2147483647};
    FillTable(0);
    int next = 0;
    for (int entry = 2; entry <= 6; entry++) DefinitionTable[SECTION_PERFORMANCE][entry][0] = extremes[next++ % 6];
    for (int mount = 0; mount < MOUNT_COUNT; mount++)
        for (int value = 0; value < 5; value++) DefinitionTable[SECTION_WEAPONS][mount][value] = extremes[next++ % 6];
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++)
        for (int value = 0; value < 6; value++) DefinitionTable[SECTION_SPRITES][sprite][value] = extremes[next++ % 6];
    for (int option = 0; option < OPTION_COUNT; option++) DefinitionTable[SECTION_OPTIONS][option][0] = extremes[next++ % 6];
    for (int bone = 0; bone < BONE_COUNT; bone++)
        for (int value = 0; value < 2; value++) DefinitionTable[SECTION_BONES][bone][value] = extremes[next++ % 6];
    SetNames("ＡＳ－０１ Mk2", "textures/suit 1.bmp");
    int32_t written[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];
    // The table is about to be overwritten by the reader, so the copy is what the cells are
    // compared with.
    memcpy(written, DefinitionTable, sizeof written);
    strcpy(DefinitionFileName, "round.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    std::string first = ReadFile("round.csv");

    FillTable(UNTOUCHED);
    SetNames(OLD_SUIT, OLD_TEXTURE);
    EXPECT_EQ(ReadDefinitionFile(), 0);
    EXPECT_STREQ(SuitName, "ＡＳ－０１ Mk2");
    EXPECT_STREQ(TextureName, "textures/suit 1.bmp");
    written[SECTION_PERFORMANCE][0][0] = 0; // the decimal value of each name
    written[SECTION_PERFORMANCE][1][0] = 0;
    for (int section = 0; section < SECTION_COUNT; section++) {
        for (int entry = 0; entry < ENTRY_COUNT; entry++) {
            for (int value = 0; value < VALUE_COUNT; value++) {
                // True for the cells a line of the file gives a value to: one value for
                // performance and options, two for bones, five for weapons and the whole row for
                // sprites. Performance entries 0 and 1 count as well, because a name's text is
                // also converted to a number.
                int carried = (section == SECTION_PERFORMANCE && entry <= 6 && value == 0) ||
                              (section == SECTION_WEAPONS && entry < MOUNT_COUNT && value < 5) ||
                              (section == SECTION_SPRITES && entry < SPRITE_COUNT) ||
                              (section == SECTION_OPTIONS && entry < OPTION_COUNT && value == 0) ||
                              (section == SECTION_BONES && entry < BONE_COUNT && value < 2);
                // The keys of the parts lines match no entry of their own, so those lines all land
                // in entry 0, which takes two values from each.
                int partsLines = section == SECTION_PARTS && entry == 0 && value < 2;
                int32_t expected = carried ? written[section][entry][value] : partsLines ? 0 : UNTOUCHED;
                EXPECT_EQ(DefinitionTable[section][entry][value], expected);
            }
        }
    }
    // The cells the file doesn't carry held 0 at the first save and hold UNTOUCHED now, apart from
    // the first two of parts entry 0, so equal bytes also show that the writer takes nothing from
    // them.
    EXPECT_EQ(WriteDefinitionFile(), 0);
    EXPECT_EQ(ReadFile("round.csv"), first);
}

struct DecimalCase {
    const char* text;
    int32_t value;
};
// The conversion skips leading white space, takes at most one sign, then digits up to the first
// other byte, and keeps the low 32 bits. So 99999999999 less 23 times 4294967296 gives 1215752191,
// and 2147483648 turns into INT32_MIN. The literal with \xA0 is split because a hex escape would
// otherwise swallow the digits 12.
static const DecimalCase DECIMAL_CASES[] = {
    {"12", 12},           {" 12", 12},          {"\t\n\v\f\r 12", 12}, {"12abc", 12},
    {"abc", 0},           {"", 0},              {"-5", -5},            {"+7", 7},
    {"- 5", 0},           {"+-5", 0},           {"--5", 0},            {"１２", 0},
    {"\xA0" "12", 0},     {"007", 7},           {"12\n", 12},          {"\n", 0},
    {"2147483647", INT32_MAX},                  {"-2147483648", INT32_MIN},
    {"2147483648", INT32_MIN},                  {"-2147483649", INT32_MAX},
    {"4294967296", 0},    {"4294967297", 1},    {"-4294967296", 0},    {"99999999999", 1215752191},
};

TEST_F(DefinitionFile, DecimalValueWrapsAndStopsAtTheFirstNonDigit) {
    for (const DecimalCase& c : DECIMAL_CASES) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(DecimalValue(c.text), c.value);
    }
}

TEST_F(DefinitionFile, ValueTextsReadFromAFileAsTheConversionSays) {
    EnterTestDir("definition_value_texts");
    strcpy(DefinitionFileName, "values.csv");
    for (const DecimalCase& c : DECIMAL_CASES) {
        // A comma, LF or CR can't stand inside a value in a file: the reader splits at commas,
        // ends a line at LF and drops CR, so these texts are tested on DecimalValue alone.
        if (strchr(c.text, ',') || strchr(c.text, '\n') || strchr(c.text, '\r')) continue;
        SCOPED_TRACE(c.text);
        // The x after the value converts to 0 itself, so the empty text must give 0 whether the
        // reader takes the empty field or goes on to the x.
        WriteFile("values.csv", "【性能設定】\r\n重さ,"s + c.text + ",x\r\n");
        // Neighbouring cases expect the same number, such as the first three with 12, so a value
        // left from the case before would hide a line that wasn't read.
        DefinitionTable[SECTION_PERFORMANCE][2][0] = UNTOUCHED;
        EXPECT_EQ(ReadDefinitionFile(), 0);
        EXPECT_EQ(DefinitionTable[SECTION_PERFORMANCE][2][0], c.value);
    }
}

// One table cell by its three indexes. The reader cases write sections as numbers: 0 performance,
// 1 parts, 2 weapons, 3 sprites, 4 options, 5 bones.
struct Cell {
    int section, entry, value;
    int32_t expected;
};
struct ReaderCase {
    const char* label;
    std::string bytes;
    std::vector<Cell> changed; // every other cell keeps UNTOUCHED
    const char* suitName;      // null: keeps OLD_SUIT
    const char* textureName;   // null: keeps OLD_TEXTURE
};

// Bones lines ended by CR alone: with the CRs dropped the first 99-byte piece
// carries two lines and a filler, the second piece starts right at a key.
static std::string CarriageReturnOnlyFile(void) {
    std::string firstLines = "ボーンベース,1,2,\rボーン左腕,3,4,\r";
    // The two CRs don't count towards a piece. At two bytes a character 32 bytes are kept, and 66
    // x's and the comma bring the piece to exactly 99. Its first key takes 1 and 2 and the rest of
    // the piece is ignored, so the second bone stays untouched, while the third line starts a new
    // piece and is read.
    int kept = (int)firstLines.size() - 2;
    return "【ボーン設定】\n" + firstLines + std::string(98 - kept, 'x') + ",\r" + "ボーン胴体,9,8\r";
}

// The reader takes the file in blocks of 64 KB: a bone line straddles each of
// the first eight block edges, the edge falling at another byte of it each time,
// with blank lines between them.
enum { READ_BLOCK = 1 << 16, EDGE_LINES = 8 };

// The key is that of entry bone + 1, which leaves entry 0 for the closing line. The second number
// differs for each bone, so values swapped between lines would show.
static std::string BlockEdgeLine(int bone) { return std::string(BoneKeys[bone + 1]) + ",12345678," + std::to_string(-1000 - bone) + ",\r\n"; }

static std::string BlockEdgeFile(void) {
    std::string bytes = "【ボーン設定】\r\n";
    for (int bone = 0; bone < EDGE_LINES; bone++) {
        std::string line = BlockEdgeLine(bone);
        // How many bytes of the line lie before the edge. For a 28-byte line this gives 1, 4, 7
        // and so on up to 22 for the last bone, so edges fall in the key, in the numbers and at
        // their commas.
        size_t before = 1 + (size_t)bone * (line.size() - 4) / EDGE_LINES; // from the key's second byte to the CR's byte before
        size_t edge = (size_t)(bone + 1) * READ_BLOCK;
        // The line feeds fill up to the point where the line must start: the first edge is at
        // 65536 and before is 1, so the first line starts at byte 65535. The subtraction is
        // unsigned and relies on the lines being far shorter than a block.
        bytes.append(edge - before - bytes.size(), '\n');
        bytes += line;
    }
    // One more line after the last edge shows that the reader carries on past it.
    return bytes + "ボーンベース,5,6,\r\n";
}

static std::vector<Cell> BlockEdgeCells(void) {
    std::vector<Cell> cells = {{5, 0, 0, 5}, {5, 0, 1, 6}};
    for (int bone = 0; bone < EDGE_LINES; bone++) {
        cells.push_back({5, bone + 1, 0, 12345678});
        cells.push_back({5, bone + 1, 1, -1000 - bone});
    }
    return cells;
}

static std::string LongNameFile(void) {
    // At two bytes a character the key and its comma take 17 bytes, so the 82 N's fill the 99-byte
    // piece exactly. What is left, "ok,7", is read as the next line; its key is unknown, so the 7
    // goes to entry 0.
    return "【性能設定】\nアームドスーツ名," + std::string(82, 'N') + "ok,7\n";
}

// The section comes from the last head and sets how many values are taken; the key only picks the
// entry, whichever section it belongs to, and an unknown key picks entry 0. A name key also copies
// each value it takes into the name, so in a section of five the last one, "3", stays. Literals
// with a zero byte need the s suffix, without which the string would end at that byte.
static const std::vector<ReaderCase> READER_CASES = {
    {"empty file", "", {}, nullptr, nullptr},
    {"end line alone", "【設定終了】\r\n", {}, nullptr, nullptr},
    {"one head line", "【ボーン設定】", {}, nullptr, nullptr},
    {"CR LF lines", "【ボーン設定】\r\nボーン胴体,3,-4,\r\n", {{5, 3, 0, 3}, {5, 3, 1, -4}}, nullptr, nullptr},
    {"LF lines, last without line end", "【ボーン設定】\nボーン胴体,3,-4", {{5, 3, 0, 3}, {5, 3, 1, -4}}, nullptr, nullptr},
    {"CR inside a number", "【ボーン設定】\r\nボーンベース,1\r2,3\r\n", {{5, 0, 0, 12}, {5, 0, 1, 3}}, nullptr, nullptr},
    {"CR inside a key", "【ボーン\r設定】\r\nボー\rンベース,1,2\r\n", {{5, 0, 0, 1}, {5, 0, 1, 2}}, nullptr, nullptr},
    {"CR-only line ends in 99-byte pieces", CarriageReturnOnlyFile(),
     {{5, 0, 0, 1}, {5, 0, 1, 2}, {5, 3, 0, 9}, {5, 3, 1, 8}}, nullptr, nullptr},
    {"0x1A in the middle of a line", "【ボーン設定】\nボーンベース,1\x1A" "2,3\nボーン左腕,4,5\n",
     {{5, 0, 0, 1}}, nullptr, nullptr},
    {"99 commas end the reading", "【ボーン設定】\n" + std::string(99, ',') + "\nボーンベース,1,2\n", {}, nullptr, nullptr},
    {"98 commas and LF are an empty line", "【ボーン設定】\n" + std::string(98, ',') + "\nボーンベース,1,2\n",
     {{5, 0, 0, 1}, {5, 0, 1, 2}}, nullptr, nullptr},
    {"commas without a line end end the reading", "【ボーン設定】\n,,,", {}, nullptr, nullptr},
    {"empty line skipped", "【ボーン設定】\n\n,,,\nボーンベース,1,2\n", {{5, 0, 0, 1}, {5, 0, 1, 2}}, nullptr, nullptr},
    {"zero byte ends the piece's text", "【ボーン設定】\nボーンベース,1\0,2\nボーン左腕,3,4\n"s,
     {{5, 0, 0, 1}, {5, 1, 0, 3}, {5, 1, 1, 4}}, nullptr, nullptr},
    {"zero byte first ends the reading", "【ボーン設定】\n\0abc\nボーンベース,1,2\n"s, {}, nullptr, nullptr},
    {"lines across the read blocks' edges", BlockEdgeFile(), BlockEdgeCells(), nullptr, nullptr},
    {"long name cut, its rest a line of its own", LongNameFile(), {{0, 0, 0, 7}},
     "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNNN", nullptr},
    {"key in a foreign section", "【武器設定】\n重さ,3\n", {{2, 2, 0, 3}}, nullptr, nullptr},
    {"weapon key under sprites", "【スプライト】\n武器設定１,1,2,3,4,5,6,7\n",
     {{3, 0, 0, 1}, {3, 0, 1, 2}, {3, 0, 2, 3}, {3, 0, 3, 4}, {3, 0, 4, 5}, {3, 0, 5, 6}}, nullptr, nullptr},
    {"unknown key fills entry 0", "【武器設定】\nナゾ,1,2,3,4,5,6\n",
     {{2, 0, 0, 1}, {2, 0, 1, 2}, {2, 0, 2, 3}, {2, 0, 3, 4}, {2, 0, 4, 5}}, nullptr, nullptr},
    {"parts lines fill parts entry 0", "【パーツ設定】,,,,,\n左腕パーツ座標,4,5,,,\n右肩パーツ座標,6\n",
     {{1, 0, 0, 6}, {1, 0, 1, 5}}, nullptr, nullptr},
    {"keys compared byte for byte", "【性能設定】\n 重さ,1\n重さ ,2\n", {{0, 0, 0, 2}}, nullptr, nullptr},
    {"half-width digit in a key", "【武器設定】\n武器設定2,1,2,3,4,5\n",
     {{2, 0, 0, 1}, {2, 0, 1, 2}, {2, 0, 2, 3}, {2, 0, 3, 4}, {2, 0, 4, 5}}, nullptr, nullptr},
    {"head with blank is no head", "【ボーン設定】 \nボーンベース,1,2\n", {}, nullptr, nullptr},
    {"trailing comma: LF is a value 0", "【ボーン設定】\nボーンベース,5,\n", {{5, 0, 0, 5}, {5, 0, 1, 0}}, nullptr, nullptr},
    {"no trailing comma: y kept", "【ボーン設定】\nボーンベース,5\n", {{5, 0, 0, 5}}, nullptr, nullptr},
    {"fewer values than the section takes", "【スプライト】\nスプライト背中,1,2\n", {{3, 6, 0, 1}, {3, 6, 1, 2}}, nullptr, nullptr},
    {"lines after the end line not read", "【ボーン設定】\nボーンベース,1,2\n【設定終了】\nボーン左腕,3,4\n",
     {{5, 0, 0, 1}, {5, 0, 1, 2}}, nullptr, nullptr},
    {"key line before any head skipped", "ボーンベース,1,2\nナゾ,3\n【ボーン設定】\nボーン左腕,3,4\n",
     {{5, 1, 0, 3}, {5, 1, 1, 4}}, nullptr, nullptr},
    {"last head chooses the section", "【ボーン設定】\n【その他】,1,2\nボーン左腕,3,4\n", {{4, 1, 0, 3}}, nullptr, nullptr},
    {"names", "【性能設定】\nアームドスーツ名,AS-01,,,,\n使用テクスチャ名,12tex.bmp\n", {{0, 0, 0, 0}, {0, 1, 0, 12}}, "AS-01",
     "12tex.bmp"},
    {"empty names", "【性能設定】\nアームドスーツ名,,,,,\n使用テクスチャ名,,,,,\n", {{0, 0, 0, 0}, {0, 1, 0, 0}}, "", ""},
    {"name key without value keeps the name", "【性能設定】\nアームドスーツ名\n", {}, nullptr, nullptr},
    {"name key and a comma empties the name", "【性能設定】\n使用テクスチャ名,\n", {{0, 1, 0, 0}}, nullptr, ""},
    {"name holding a comma", "【性能設定】\nアームドスーツ名,AS,01\n", {{0, 0, 0, 0}}, "AS", nullptr},
    {"name key in a section of five", "【武器設定】\n使用テクスチャ名,a.bmp,b.bmp,3\n",
     {{2, 1, 0, 0}, {2, 1, 1, 0}, {2, 1, 2, 3}}, nullptr, "3"},
};

using Reader = WithDefinitionGlobals<testing::TestWithParam<ReaderCase>>;

TEST_P(Reader, FollowsItsByteRules) {
    const ReaderCase& c = GetParam();
    EnterTestDir("definition_reader_cases");
    strcpy(DefinitionFileName, "case.csv");
    WriteFile("case.csv", c.bytes);
    EXPECT_EQ(ReadDefinitionFile(), 0);
    int32_t expected[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];
    // The expected table starts untouched and takes just the listed changes, so a value the reader
    // puts in a wrong cell fails the case as surely as one it misses.
    for (auto& section : expected)
        for (auto& entry : section)
            for (int32_t& cell : entry) cell = UNTOUCHED;
    for (const Cell& cell : c.changed) expected[cell.section][cell.entry][cell.value] = cell.expected;
    for (int section = 0; section < SECTION_COUNT; section++)
        for (int entry = 0; entry < ENTRY_COUNT; entry++)
            for (int value = 0; value < VALUE_COUNT; value++)
                EXPECT_EQ(DefinitionTable[section][entry][value], expected[section][entry][value])
                    << "cell " << section << "/" << entry << "/" << value;
    EXPECT_EQ(std::string(SuitName), c.suitName ? c.suitName : OLD_SUIT);
    EXPECT_EQ(std::string(TextureName), c.textureName ? c.textureName : OLD_TEXTURE);
}

INSTANTIATE_TEST_SUITE_P(Files, Reader, testing::ValuesIn(READER_CASES));

TEST_F(DefinitionFile, NoLineFeedInANameFromAnyLine) {
    EnterTestDir("definition_name_line_feed");
    strcpy(DefinitionFileName, "names.csv");
    // After the CRs are dropped, one name stands right before its LF and the other line has
    // nothing but the LF after its comma; in both the LF must not become part of the name.
    WriteFile("names.csv", "【性能設定】\r\n使用テクスチャ名,tex.bmp\r\nアームドスーツ名,\r\n");
    EXPECT_EQ(ReadDefinitionFile(), 0);
    EXPECT_STREQ(TextureName, "tex.bmp");
    EXPECT_STREQ(SuitName, "");
}

TEST_F(DefinitionFile, SecondLoadLaysOverTheFirst) {
    EnterTestDir("definition_second_load");
    FillTable(0);
    SetNames("", "DEFAULT.bmp");
    WriteFile("first.csv", "【性能設定】\nアームドスーツ名,FIRST\n使用テクスチャ名,first.bmp\n重さ,10\n"
                           "【ボーン設定】\nボーンベース,1,2,\nボーン左腕,3,4,\n【設定終了】\n");
    // Carries neither names nor a bone base line, and gives a single value for its one bone, so
    // what it omits must survive from the first file, down to that bone's second value of 4.
    WriteFile("second.csv", "【性能設定】\r\n重さ,20\r\n【ボーン設定】\r\nボーン左腕,5\r\n");
    strcpy(DefinitionFileName, "first.csv");
    EXPECT_EQ(ReadDefinitionFile(), 0);
    DefinitionTable[SECTION_OPTIONS][3][0] = 1; // as a screen would leave it
    strcpy(DefinitionFileName, "second.csv");
    EXPECT_EQ(ReadDefinitionFile(), 0);
    EXPECT_STREQ(SuitName, "FIRST");
    EXPECT_STREQ(TextureName, "first.bmp");
    EXPECT_EQ(DefinitionTable[SECTION_PERFORMANCE][2][0], 20);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][0][0], 1);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][0][1], 2);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][1][0], 5);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][1][1], 4);
    EXPECT_EQ(DefinitionTable[SECTION_OPTIONS][3][0], 1);
}

TEST_F(DefinitionFile, LargeFileIsReadToItsEnd) {
    EnterTestDir("definition_large_file");
    std::string bytes = "【ボーン設定】\r\n";
    // Each line overwrites the same two cells, so they end with the last line's 99999 and -99999.
    // At 17 bytes or more a line, the file spans over twenty read blocks.
    for (int line = 0; line < 100000; line++) bytes += "ボーン右肩," + std::to_string(line) + "," + std::to_string(-line) + ",\r\n";
    // A different bone on the last line proves that the reader got to the end and didn't stop
    // somewhere among the repeated lines.
    bytes += "ボーン武器,6,7,\r\n";
    WriteFile("large.csv", bytes);
    strcpy(DefinitionFileName, "large.csv");
    EXPECT_EQ(ReadDefinitionFile(), 0);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][8][0], 99999);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][8][1], -99999);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][6][0], 6);
    EXPECT_EQ(DefinitionTable[SECTION_BONES][6][1], 7);
}

TEST_F(DefinitionFile, SaveKeepsTheTargetsPermissions) {
    EnterTestDir("definition_save_mode");
    FillKnownDefinition();
    WriteFile("kept.csv", "old");
    // Under the common umask of 022 a new file would get 0644, so 0640 afterwards shows that the
    // mode was carried over from the old file.
    EXPECT_EQ(chmod("kept.csv", 0640), 0);
    strcpy(DefinitionFileName, "kept.csv");
    EXPECT_EQ(WriteDefinitionFile(), 0);
    struct stat status;
    EXPECT_EQ(stat("kept.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(HasLines(ReadFile("kept.csv"), KnownFileLines()));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"kept.csv"});
}

TEST_F(DefinitionFile, FailedSaveLeavesTheOldFileAndNoTemporary) {
    EnterTestDir("definition_save_failures");
    FillKnownDefinition();
    const std::string old = "old bytes\r\n";
    WriteFile("locked.csv", old);
    EXPECT_EQ(chmod("locked.csv", 0444), 0);
    EXPECT_EQ(mkdir("folder.csv", 0755), 0);
    // Four ways to fail: a folder that doesn't exist, a file without write permission, a folder in
    // the file's place, and a path that goes through a plain file.
    const char* targets[] = {"missing/suit.csv", "locked.csv", "folder.csv", "locked.csv/suit.csv"};
    for (const char* target : targets) {
        SCOPED_TRACE(target);
        strcpy(DefinitionFileName, target);
        EXPECT_EQ(WriteDefinitionFile(), -1);
    }
    EXPECT_EQ(ReadFile("locked.csv"), old);
    struct stat status;
    EXPECT_EQ(stat("locked.csv", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0444u);
    std::vector<std::string> left = FolderEntries();
    // With two entries in no fixed order, the count and the two names are checked apart; together
    // they rule out a leftover temporary.
    EXPECT_EQ(left.size(), 2u);
    EXPECT_TRUE(FileExists("locked.csv") && FileExists("folder.csv"));
    EXPECT_FALSE(FileExists("missing"));
}

TEST_F(DefinitionFile, SaveThatCannotBeWrittenOutLeavesTheOldFile) {
    EnterTestDir("definition_save_write_error");
    FillKnownDefinition();
    const std::string old = "old bytes\r\n";
    WriteFile("full.csv", old);
    strcpy(DefinitionFileName, "full.csv");
    // A file-size limit below the layout's length makes the write itself fail, as a full disk would.
    struct rlimit saved, small;
    EXPECT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    small = saved;
    // The layout has 67 lines, 61 of them not empty, so it is longer than 100 bytes and can't be
    // written in full. Only the soft limit is lowered, which lets the process raise it again
    // without privileges.
    small.rlim_cur = 100;
    // By default this signal ends the process when a write passes the limit; ignored, the write
    // returns an error that the writer can report.
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The result is kept and judged after the limit is lifted, because the limit covers every file
    // the process writes, including test output sent to a file.
    int result = WriteDefinitionFile();
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
    signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, -1);
    EXPECT_EQ(ReadFile("full.csv"), old);
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"full.csv"});
}

// Start-up without DEFAULT.csv: the red message on its band, a wait for any key,
// then the editor carries on; with the file there is no message.
TEST_F(DefinitionFile, MissingDefinitionFileIsReportedAtStartUp) {
    const uint32_t red = 0xFF0000;
    std::string dir = MakeTestDir("definition_missing_at_start");
    // With the texture in place, the definition is the one file the start-up lacks, so the red
    // message can only be about it.
    WriteBlankTexture(dir);
    Script answered;
    answered.At(0, "shot waiting.png");
    answered.Wait(200);
    TapKey(answered, KEY_ENTER);
    answered.At(150, "shot after.png");
    answered.Wait(100);
    Quit(answered);
    EXPECT_EQ(RunReplay(dir, answered.text).status, 0);
    Shot waiting = LoadedShot(dir, "waiting.png"), after = LoadedShot(dir, "after.png");
    EXPECT_GT(CountColour(waiting, 112, 115, 320, 125, red), 100);
    // Equal counts for the whole screen and the band mean that no red lies outside the band.
    EXPECT_EQ(CountColour(waiting, 0, 0, 320, 240, red), CountColour(waiting, 112, 115, 320, 125, red));
    EXPECT_EQ(CountColour(after, 112, 115, 320, 125, red), 0);
    EXPECT_GT(CountColour(after, 0, 0, 320, 240, 0xFFFFFF), 0); // the menu

    std::string present = MakeTestDir("definition_present_at_start");
    WriteBlankTexture(present);
    WriteFile(present + "/DEFAULT.csv", EmptyDefinition);
    // No key is pressed before quitting: the picture is taken at once and must already be free of
    // the message.
    Script menu;
    menu.At(0, "shot menu.png");
    menu.Wait(100);
    Quit(menu);
    EXPECT_EQ(RunReplay(present, menu.text).status, 0);
    EXPECT_EQ(CountColour(LoadedShot(present, "menu.png"), 112, 115, 320, 125, red), 0);
}
