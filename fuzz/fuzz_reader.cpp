// The definition-file reader on arbitrary bytes: no fault, both names ended
// within their buffers, nothing changed but the definition and its two names,
// and the same definition as a plain scanner that takes the format's rules
// one step at a time (line pieces, tokens, keys, decimal values).
#include <string.h>

#include <string>
#include <vector>

#include "editor.h"
#include "fuzz_support.h"

// A name key is eight two-byte CP932 characters; with its comma that takes 17 of a piece's 99
// bytes, leaving at most 82 for the name.
enum { PIECE_LIMIT = 99, LONGEST_NAME = 82, NO_SECTION = -1, NAME_KEY_COUNT = 2 };

static const char* const HeadKeys[SECTION_COUNT] = {
    "【性能設定】", "【パーツ設定】", "【武器設定】", "【スプライト】", "【その他】", "【ボーン設定】",
};
static const char EndKey[] = "【設定終了】";
// Indexed by section, in the order of HeadKeys.
static const int ValuesPerLine[SECTION_COUNT] = {1, 2, 5, 6, 1, 2};
// In the order the reader consults them; the first two keys are the names.
static const std::vector<std::vector<std::string>> KeyLists = {
    {"アームドスーツ名", "使用テクスチャ名", "重さ", "速度", "最高速度", "最低速度", "出力"},
    {"武器設定１", "武器設定２", "武器設定３", "武器設定４", "武器設定５"},
    {"スプライト腕１", "スプライト胴１", "スプライト左脚", "スプライト右脚", "スプライト盾１",
     "スプライト銃Ｘ", "スプライト背中", "スプライト盾２", "スプライト飛脚１", "スプライト飛脚２",
     "スプライト銃１", "スプライト銃２", "スプライト銃３", "スプライト銃４", "スプライト銃５",
     "スプライト銃６", "スプライトパンチ", "スプライト胴傾１", "スプライト胴傾２", "スプライトターン"},
    {"オプションビット", "ターンピック", "シールドタイプ", "オートエイミング", "パンチタイプ"},
    {"ボーンベース", "ボーン左腕", "ボーン左脚", "ボーン胴体", "ボーンブースター", "ボーン右脚",
     "ボーン武器", "ボーン右腕", "ボーン右肩"},
};

// The result the plain scanner expects, kept apart from the editor's globals so the two can be
// compared.
struct Definition {
    int32_t table[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];
    std::string names[NAME_KEY_COUNT];
};

// Skips leading white space, takes one optional sign and stops at the first non-digit: "12a" gives
// 12, and a token without digits gives 0.
static int32_t PlainDecimal(const std::string& token) {
    size_t at = 0;
    while (at < token.size() && (token[at] == ' ' || (token[at] >= '\t' && token[at] <= '\r'))) at++;
    bool negative = at < token.size() && token[at] == '-';
    if (at < token.size() && (token[at] == '-' || token[at] == '+')) at++;
    uint32_t value = 0;
    // Unsigned, so long numbers wrap modulo 2^32: 4294967297 becomes 1.
    for (; at < token.size() && token[at] >= '0' && token[at] <= '9'; at++) value = value * 10u + (uint32_t)(token[at] - '0');
    return (int32_t)(negative ? 0u - value : value);
}

// Empty fields vanish, as with strtok: "a,,b" gives two tokens, so the values after a gap move up
// one place. Text after a zero byte is ignored.
static std::vector<std::string> Tokens(const std::string& piece) {
    std::vector<std::string> tokens;
    std::string text = piece.substr(0, piece.find('\0'));
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(',', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) tokens.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return tokens;
}

static std::string LessFinalLineFeed(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Returns false when the reading ends at this piece.
static bool ReadPiece(const std::string& piece, int* section, Definition* definition) {
    std::vector<std::string> tokens = Tokens(piece);
    // A piece of nothing but commas, or one starting with a zero byte, ends the whole reading. A
    // blank line still has its line feed as a token, so it is merely skipped below.
    if (tokens.empty()) return false;
    std::string key = LessFinalLineFeed(tokens[0]);
    if (key.empty()) return true;
    for (int head = 0; head < SECTION_COUNT; head++) {
        if (key == HeadKeys[head]) {
            *section = head;
            return true;
        }
    }
    if (key == EndKey) return false;
    if (*section == NO_SECTION) return true; // a line before the first head is skipped
    // An unknown key keeps entry 0, so its values land in the current section's first entry. Every
    // list is searched whatever the section, so a key out of place still supplies its own entry
    // number.
    int entry = 0, name = -1;
    for (size_t list = 0; list < KeyLists.size(); list++)
        for (size_t at = 0; at < KeyLists[list].size(); at++)
            if (key == KeyLists[list][at]) {
                entry = (int)at;
                if (list == 0 && at < NAME_KEY_COUNT) name = (int)at;
            }
    // Surplus tokens are ignored, and missing ones leave the old values in place.
    for (int value = 0; value < ValuesPerLine[*section] && value + 1 < (int)tokens.size(); value++) {
        const std::string& token = tokens[value + 1];
        // In a section with several values per line, each token replaces the name, so the last one
        // taken stays. The token is also stored as a number below.
        if (name >= 0) definition->names[name] = LessFinalLineFeed(token);
        definition->table[*section][entry][value] = PlainDecimal(token);
    }
    return true;
}

static void PlainRead(const uint8_t* data, size_t size, Definition* definition) {
    std::string input;
    // Follows text-mode reading: byte 0x1A ends the input and carriage returns are dropped.
    for (size_t at = 0; at < size && data[at] != 0x1A; at++)
        if (data[at] != '\r') input.push_back((char)data[at]);
    int section = NO_SECTION;
    for (size_t at = 0; at < input.size();) {
        size_t length = 0;
        // A piece ends after its line feed or at 99 bytes, and the rest of a long line is read as
        // a piece of its own: 150 bytes give 99 and 51. The length test comes first so that the
        // byte before the piece is never looked at.
        while (at + length < input.size() && length < PIECE_LIMIT && (length == 0 || input[at + length - 1] != '\n'))
            length++;
        if (!ReadPiece(input.substr(at, length), &section, definition)) return;
        at += length;
    }
}

// Gives every input the same varied starting values, so results don't depend on the previous input
// and a write to the wrong entry shows up.
static void SetStartingDefinition(void) {
    int32_t* values = &DefinitionTable[0][0][0];
    uint32_t value = 0x9E3779B9u;
    for (int at = 0; at < SECTION_COUNT * ENTRY_COUNT * VALUE_COUNT; at++) {
        values[at] = (int32_t)value;
        value = value * 1664525u + 1013904223u;
    }
    CopyName(SuitName, "suit before");
    CopyName(TextureName, "texture before.bmp");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartEditor();
    CopyName(DefinitionFileName, FuzzScratchPath("input.csv"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzWriteFile(DefinitionFileName, data, size);
    SetStartingDefinition();
    Definition expected;
    // Copied before the reader runs, because whatever the input doesn't set must keep its starting
    // value.
    memcpy(expected.table, DefinitionTable, sizeof expected.table);
    expected.names[0] = SuitName;
    expected.names[1] = TextureName;
    PlainRead(data, size, &expected);

    // Taken directly before the read, so a difference can come only from the reader.
    SnapshotGuardedGlobals();
    FUZZ_CHECK(ReadDefinitionFile() == 0);
    FUZZ_CHECK(GuardedGlobalsUnchanged());
    for (const char* name : {SuitName, TextureName}) {
        // The terminator is checked first, since strlen would run past a buffer that has none.
        FUZZ_CHECK(memchr(name, 0, NAME_SIZE) != nullptr);
        FUZZ_CHECK(strlen(name) <= LONGEST_NAME);
    }
    FUZZ_CHECK(memcmp(DefinitionTable, expected.table, sizeof expected.table) == 0);
    FUZZ_CHECK(expected.names[0] == SuitName);
    FUZZ_CHECK(expected.names[1] == TextureName);
    return 0;
}
