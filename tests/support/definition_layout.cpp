/*
 * Builds the text a saved definition should have and compares a real file with it. LayoutLines
 * puts the keys and fixed lines together with the table's values, JoinLines turns such lines into
 * file bytes, and FileLines takes bytes apart again for HasLines. The key arrays are in table
 * order, so an entry's index picks both its key and its row of values; moving a key would pair it
 * with another entry's values.
 */
#include "definition_layout.h"

// The first two entries are names, which LayoutLines takes from its string parameters; the numbers
// from the table start at entry 2.
const char* const PerformanceKeys[PERFORMANCE_KEY_COUNT] = {
    "アームドスーツ名", "使用テクスチャ名", "重さ", "速度", "最高速度", "最低速度", "出力",
};

const char* const MountKeys[MOUNT_COUNT] = {"武器設定１", "武器設定２", "武器設定３", "武器設定４", "武器設定５"};

const char* const SpriteKeys[SPRITE_COUNT] = {
    "スプライト腕１", "スプライト胴１", "スプライト左脚", "スプライト右脚", "スプライト盾１",
    "スプライト銃Ｘ", "スプライト背中", "スプライト盾２", "スプライト飛脚１", "スプライト飛脚２",
    "スプライト銃１", "スプライト銃２", "スプライト銃３", "スプライト銃４", "スプライト銃５",
    "スプライト銃６", "スプライトパンチ", "スプライト胴傾１", "スプライト胴傾２", "スプライトターン",
};

const char* const OptionKeys[OPTION_COUNT] = {"オプションビット", "ターンピック", "シールドタイプ", "オートエイミング",
                                              "パンチタイプ"};

const char* const BoneKeys[BONE_COUNT] = {"ボーンベース", "ボーン左腕", "ボーン左脚", "ボーン胴体", "ボーンブースター",
                                          "ボーン右脚", "ボーン武器", "ボーン右腕", "ボーン右肩"};

// The last three are how many leading values of a table row are written after the key; further
// values in the row don't reach the text.
enum { FIRST_WRITTEN_PERFORMANCE = 2, MOUNT_VALUES = 5, SPRITE_VALUES = 6, BONE_VALUES = 2 };

// What follows the value of performance entries 2-6: their comment fields.
static const char* const PerformanceTails[PERFORMANCE_KEY_COUNT - FIRST_WRITTEN_PERFORMANCE] = {
    ",着地時のタイムラグ,,,", ",,,,", ",ダッシュ時の速度", ",歩き時の速度", ",ダッシュ加速度",
};

// Whole lines with their zeros fixed: nothing in the table changes them.
static const char* const PartsLines[] = {
    "ベース座標,0,0,,,", "左腕パーツ座標,0,0,,,", "左脚座標,0,0,,,",       "胴座標,0,0,,,",
    "ブースター座標,0,0,,,", "右脚座標,0,0,,,",   "右腕パーツ座標,0,0,,,", "右肩パーツ座標,0,0,,,",
};

// The key and the first count values of the entry, each after a comma.
static std::string DataLine(const char* key, const int32_t* values, int count) {
    std::string line = key;
    // The values 3 and -4 with a count of 2 give the key followed by ",3,-4", with no comma at the
    // end; callers add what their section needs.
    for (int value = 0; value < count; value++) line += "," + std::to_string(values[value]);
    return line;
}

std::vector<std::string> LayoutLines(const std::string& suitName, const std::string& textureName,
                                     const DefinitionValues& table) {
    // The lines add up section by section, blank lines and headings included: 8 for performance,
    // 10 for parts, 7 for weapons, 22 for sprites, 7 for options, 11 for bones and 2 for the end,
    // 67 in all.
    std::vector<std::string> lines = {"【性能設定】,,,,,", std::string(PerformanceKeys[0]) + "," + suitName + ",,,,",
                                      std::string(PerformanceKeys[1]) + "," + textureName + ",,,,"};
    // Entry 2 takes tail 0: a value of 50 gives "重さ,50,着地時のタイムラグ,,,".
    for (int entry = FIRST_WRITTEN_PERFORMANCE; entry < PERFORMANCE_KEY_COUNT; entry++)
        lines.push_back(DataLine(PerformanceKeys[entry], table[SECTION_PERFORMANCE][entry], 1) +
                        PerformanceTails[entry - FIRST_WRITTEN_PERFORMANCE]);
    lines.insert(lines.end(), {"", "【パーツ設定】,,,,,"});
    lines.insert(lines.end(), std::begin(PartsLines), std::end(PartsLines));
    lines.insert(lines.end(), {"", "【武器設定】,Ｘ,Ｙ,武器番号,スプライト,隠しフラグ"});
    for (int mount = 0; mount < MOUNT_COUNT; mount++)
        lines.push_back(DataLine(MountKeys[mount], table[SECTION_WEAPONS][mount], MOUNT_VALUES));
    lines.insert(lines.end(), {"", "【スプライト】"});
    // Sprite, option and bone lines end in a comma after their last value; the weapon lines above
    // don't.
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++)
        lines.push_back(DataLine(SpriteKeys[sprite], table[SECTION_SPRITES][sprite], SPRITE_VALUES) + ",");
    lines.insert(lines.end(), {"", "【その他】"});
    for (int option = 0; option < OPTION_COUNT; option++)
        lines.push_back(DataLine(OptionKeys[option], table[SECTION_OPTIONS][option], 1) + ",");
    lines.insert(lines.end(), {"", "【ボーン設定】"});
    for (int bone = 0; bone < BONE_COUNT; bone++)
        lines.push_back(DataLine(BoneKeys[bone], table[SECTION_BONES][bone], BONE_VALUES) + ",");
    lines.insert(lines.end(), {"", "【設定終了】"});
    return lines;
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string bytes;
    // The last line gets its CR LF too, which HasLines relies on to accept the result.
    for (const std::string& line : lines) bytes += line + "\r\n";
    return bytes;
}

std::vector<std::string> FileLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Steps past both bytes of each CR LF, so a blank line is kept as an empty string. A lone LF
    // doesn't split a line but stays inside it, where a comparison shows it.
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    // "a\r\nb" gives "a" and "b (no line end)", so a file cut short before its last CR LF doesn't
    // equal the expected lines.
    if (start < bytes.size()) lines.push_back(bytes.substr(start) + " (no line end)");
    return lines;
}

testing::AssertionResult HasLines(const std::string& bytes, const std::vector<std::string>& lines) {
    std::vector<std::string> held = FileLines(bytes);
    for (size_t line = 0; line < held.size() || line < lines.size(); line++) {
        const char* missing = "(no such line)";
        std::string got = line < held.size() ? held[line] : missing;
        std::string expected = line < lines.size() ? lines[line] : missing;
        if (got != expected)
            return testing::AssertionFailure() << "line " << line + 1 << " is \"" << got << "\", not \"" << expected << "\"";
    }
    return testing::AssertionSuccess();
}
