// The armed-suit definition file: the fixed layout that SAVE writes and the
// byte scanner that LOAD reads it with (and anything shaped like it).
#include "editor.h"

#include <stdio.h>
#include <string.h>

#include "platform.h"

// Saving lays the whole file out in a fixed memory image and hands it over in one call. Loading
// cuts the input into short pieces at line feeds, and each piece either changes the current
// section or stores values there. Both directions share the key lists, where a key's position is
// its entry number in DefinitionTable, and the number of values a line holds. The buffers and the
// key table are static, so two calls must not overlap.
struct KeyText {
    const char* bytes;
    int length;
};
// Takes a string literal only: sizeof counts its bytes as compiled, and the 1 taken off is the
// closing zero. A pointer would give the wrong length.
#define KEY_TEXT(text) {text, (int)sizeof(text) - 1}

enum { NAME_ENTRY_COUNT = 2 }; // the suit and texture names are performance entries 0 and 1
enum { PERFORMANCE_KEY_COUNT = 7, PARTS_LINE_COUNT = 8, KEY_LIST_COUNT = 5 };
enum { NO_SECTION = -1 };
enum { PIECE_LIMIT = 99, READ_BLOCK_SIZE = 1 << 16, FILE_IMAGE_SIZE = 1 << 13 };
enum { LINE_FEED = 0x0A, CARRIAGE_RETURN = 0x0D, END_OF_INPUT = 0x1A };

static const KeyText HeadKeys[SECTION_COUNT] = {
    KEY_TEXT("【性能設定】"), KEY_TEXT("【パーツ設定】"), KEY_TEXT("【武器設定】"),
    KEY_TEXT("【スプライト】"), KEY_TEXT("【その他】"),     KEY_TEXT("【ボーン設定】"),
};
static const KeyText EndKey = KEY_TEXT("【設定終了】");
// Indexed by section and used by both writer and reader, so a change here alters the saved layout
// and what is loaded from a line.
static const int ValuesPerLine[SECTION_COUNT] = {1, 2, 5, 6, 1, 2};

static const KeyText PerformanceKeys[PERFORMANCE_KEY_COUNT] = {
    KEY_TEXT("アームドスーツ名"), KEY_TEXT("使用テクスチャ名"), KEY_TEXT("重さ"), KEY_TEXT("速度"),
    KEY_TEXT("最高速度"),         KEY_TEXT("最低速度"),         KEY_TEXT("出力"),
};
static const KeyText WeaponKeys[MOUNT_COUNT] = {
    KEY_TEXT("武器設定１"), KEY_TEXT("武器設定２"), KEY_TEXT("武器設定３"),
    KEY_TEXT("武器設定４"), KEY_TEXT("武器設定５"),
};
static const KeyText SpriteKeys[SPRITE_COUNT] = {
    KEY_TEXT("スプライト腕１"),   KEY_TEXT("スプライト胴１"),   KEY_TEXT("スプライト左脚"),
    KEY_TEXT("スプライト右脚"),   KEY_TEXT("スプライト盾１"),   KEY_TEXT("スプライト銃Ｘ"),
    KEY_TEXT("スプライト背中"),   KEY_TEXT("スプライト盾２"),   KEY_TEXT("スプライト飛脚１"),
    KEY_TEXT("スプライト飛脚２"), KEY_TEXT("スプライト銃１"),   KEY_TEXT("スプライト銃２"),
    KEY_TEXT("スプライト銃３"),   KEY_TEXT("スプライト銃４"),   KEY_TEXT("スプライト銃５"),
    KEY_TEXT("スプライト銃６"),   KEY_TEXT("スプライトパンチ"), KEY_TEXT("スプライト胴傾１"),
    KEY_TEXT("スプライト胴傾２"), KEY_TEXT("スプライトターン"),
};
static const KeyText OptionKeys[OPTION_COUNT] = {
    KEY_TEXT("オプションビット"), KEY_TEXT("ターンピック"),   KEY_TEXT("シールドタイプ"),
    KEY_TEXT("オートエイミング"), KEY_TEXT("パンチタイプ"),
};
static const KeyText BoneKeys[BONE_COUNT] = {
    KEY_TEXT("ボーンベース"), KEY_TEXT("ボーン左腕"), KEY_TEXT("ボーン左脚"),
    KEY_TEXT("ボーン胴体"),   KEY_TEXT("ボーンブースター"), KEY_TEXT("ボーン右脚"),
    KEY_TEXT("ボーン武器"),   KEY_TEXT("ボーン右腕"), KEY_TEXT("ボーン右肩"),
};

// The reader consults the lists in this order; the performance list comes first.
static const KeyText* const KeyLists[KEY_LIST_COUNT] = {
    PerformanceKeys, WeaponKeys, SpriteKeys, OptionKeys, BoneKeys,
};
static const int KeyListLengths[KEY_LIST_COUNT] = {
    PERFORMANCE_KEY_COUNT, MOUNT_COUNT, SPRITE_COUNT, OPTION_COUNT, BONE_COUNT,
};
static char* const NameBuffers[NAME_ENTRY_COUNT] = {SuitName, TextureName};

// What the writer puts after a head key, and after the values of each line.
static const char* const HeadTails[SECTION_COUNT] = {
    ",,,,,", ",,,,,", ",Ｘ,Ｙ,武器番号,スプライト,隠しフラグ", "", "", "",
};
static const char* const PerformanceTails[PERFORMANCE_KEY_COUNT] = {
    ",,,,", ",,,,", ",着地時のタイムラグ,,,", ",,,,", ",ダッシュ時の速度", ",歩き時の速度", ",ダッシュ加速度",
};
static const char* const LineTails[SECTION_COUNT] = {"", "", "", ",", ",", ","};
static const char* const PartsLines[PARTS_LINE_COUNT] = {
    "ベース座標,0,0,,,",     "左腕パーツ座標,0,0,,,", "左脚座標,0,0,,,",       "胴座標,0,0,,,",
    "ブースター座標,0,0,,,", "右脚座標,0,0,,,",       "右腕パーツ座標,0,0,,,", "右肩パーツ座標,0,0,,,",
};

// ---- writer -----------------------------------------------------------------

static char FileImage[FILE_IMAGE_SIZE];
static int FileImageLength;
static int FileImageOverflow;

// Bytes that don't fit are left out whole and the flag stays set. Shorter ones may still be added
// after that, so the image is complete only while the flag is clear.
static void PutBytes(const char* bytes, int length) {
    if (length > FILE_IMAGE_SIZE - FileImageLength) {
        FileImageOverflow = 1;
        return;
    }
    memcpy(FileImage + FileImageLength, bytes, (size_t)length);
    FileImageLength += length;
}

static void PutText(const char* text) { PutBytes(text, (int)strlen(text)); }

static void PutKey(const KeyText& key) { PutBytes(key.bytes, key.length); }

static void EndLine(void) { PutBytes("\r\n", 2); }

static void PutDecimal(int32_t value) {
    char digits[10];
    int count = 0;
    // Negating as unsigned keeps the lowest value right: -2147483648 gives 2147483648, whose ten
    // digits just fill the buffer.
    uint32_t magnitude = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
    // The digits come out last first and are put in reverse. The test at the end lets 0 still give
    // one digit.
    do {
        digits[count++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0) PutBytes("-", 1);
    while (count) PutBytes(&digits[--count], 1);
}

static void PutHead(int section) {
    PutKey(HeadKeys[section]);
    PutText(HeadTails[section]);
    EndLine();
}

// A weapon entry holding 30, 5, 0, 0, 0 becomes the key followed by ",30,5,0,0,0", then the tail
// and the line end.
static void PutValueLine(const KeyText& key, int section, int entry, const char* tail) {
    PutKey(key);
    for (int value = 0; value < ValuesPerLine[section]; value++) {
        PutBytes(",", 1);
        PutDecimal(DefinitionTable[section][entry][value]);
    }
    PutText(tail);
    EndLine();
}

static void PutSection(int section, const KeyText* keys, int keyCount) {
    PutHead(section);
    for (int entry = 0; entry < keyCount; entry++)
        PutValueLine(keys[entry], section, entry, LineTails[section]);
    EndLine();
}

// The two names come from their own buffers rather than the table, and the parts lines are
// constant text, so table values of the parts section are not saved.
static void LayOutFile(void) {
    FileImageLength = 0;
    FileImageOverflow = 0;
    PutHead(SECTION_PERFORMANCE);
    for (int entry = 0; entry < NAME_ENTRY_COUNT; entry++) {
        PutKey(PerformanceKeys[entry]);
        PutBytes(",", 1);
        PutBytes(NameBuffers[entry], (int)strnlen(NameBuffers[entry], NAME_SIZE));
        PutText(PerformanceTails[entry]);
        EndLine();
    }
    for (int entry = NAME_ENTRY_COUNT; entry < PERFORMANCE_KEY_COUNT; entry++)
        PutValueLine(PerformanceKeys[entry], SECTION_PERFORMANCE, entry, PerformanceTails[entry]);
    EndLine();
    PutHead(SECTION_PARTS);
    for (int line = 0; line < PARTS_LINE_COUNT; line++) {
        PutText(PartsLines[line]);
        EndLine();
    }
    EndLine();
    PutSection(SECTION_WEAPONS, WeaponKeys, MOUNT_COUNT);
    PutSection(SECTION_SPRITES, SpriteKeys, SPRITE_COUNT);
    PutSection(SECTION_OPTIONS, OptionKeys, OPTION_COUNT);
    PutSection(SECTION_BONES, BoneKeys, BONE_COUNT);
    PutKey(EndKey);
    EndLine();
}

int WriteDefinitionFile(void) {
    LayOutFile();
    // Checked before the save call, so an image that overflowed never reaches the file.
    if (FileImageOverflow) return -1;
    return SysSaveFile(DefinitionFileName, FileImage, FileImageLength);
}

// ---- reader -----------------------------------------------------------------

static unsigned char ReadBlock[READ_BLOCK_SIZE];

// Skips white space, takes one sign, then digits up to the first other byte. Text without digits
// gives 0, and large numbers wrap at 32 bits: "4294967297" gives 1.
int32_t DecimalValue(const char* text) {
    const unsigned char* at = (const unsigned char*)text;
    while (*at == ' ' || (*at >= '\t' && *at <= '\r')) at++;
    int negative = *at == '-';
    if (*at == '-' || *at == '+') at++;
    uint32_t value = 0;
    while (*at >= '0' && *at <= '9') value = value * 10u + (uint32_t)(*at++ - '0');
    return (int32_t)(negative ? 0u - value : value);
}

static int KeyEquals(const char* key, int length, const KeyText& text) {
    return length == text.length && memcmp(key, text.bytes, (size_t)length) == 0;
}

// The next run of bytes between commas, up to the zero byte that ends the text;
// its length, 0 when there is none.
static int NextToken(const char* text, int* cursor, int* start) {
    // A run of commas counts as one separator, so empty fields vanish: "key,,5" gives the key and
    // then 5 as the first value.
    int at = *cursor;
    while (text[at] == ',') at++;
    *start = at;
    while (text[at] != ',' && text[at] != 0) at++;
    *cursor = at;
    return at - *start;
}

// A name from a token: without the line feed that may end it, cut to fit a name buffer.
static void CopyTokenAsName(char* name, const char* token, int length) {
    if (length > 0 && token[length - 1] == LINE_FEED) length--;
    // The cut leaves one byte for the closing zero.
    if (length > NAME_SIZE - 1) length = NAME_SIZE - 1;
    memcpy(name, token, (size_t)length);
    name[length] = 0;
}

// Every key the reader knows, heads and end included, in an open-addressed
// table filled on first use, so a piece costs one probe or two, not a scan.
enum { KNOWN_KEY_SLOT_BITS = 7, KNOWN_KEY_SLOTS = 1 << KNOWN_KEY_SLOT_BITS, KNOWN_KEY_HASHED_BYTES = 4 };
enum KeyKind { KEY_UNKNOWN, KEY_HEAD, KEY_END, KEY_ENTRY, KEY_NAME };
struct KnownKey {
    const KeyText* text;
    KeyKind kind;
    int number; // the section of a head, the entry of a list key
};
// A slot with a null text is empty, and that is what ends a search. The 53 keys leave most of the
// 128 slots empty; keep some free when adding keys, or searches for unknown ones would not end.
static KnownKey KnownKeys[KNOWN_KEY_SLOTS];
static int KnownKeysFilled;

// Keys within a list share their first bytes and differ in their last ones.
static uint32_t KeySlot(const char* key, int length) {
    uint32_t hash = (uint32_t)length;
    int first = length > KNOWN_KEY_HASHED_BYTES ? length - KNOWN_KEY_HASHED_BYTES : 0;
    for (int at = first; at < length; at++) hash = hash * 31u + (unsigned char)key[at];
    // The top 7 bits of the 32-bit product give a slot from 0 to 127.
    return (hash * 2654435761u) >> (32 - KNOWN_KEY_SLOT_BITS);
}

static void AddKnownKey(const KeyText* text, KeyKind kind, int number) {
    // A taken slot passes the key on to the next one, going round from 127 to 0. FindKnownKey must
    // step the same way to meet it.
    uint32_t slot = KeySlot(text->bytes, text->length);
    while (KnownKeys[slot].text) slot = (slot + 1) % KNOWN_KEY_SLOTS;
    KnownKeys[slot] = {text, kind, number};
}

static void FillKnownKeys(void) {
    for (int head = 0; head < SECTION_COUNT; head++) AddKnownKey(&HeadKeys[head], KEY_HEAD, head);
    AddKnownKey(&EndKey, KEY_END, 0);
    for (int list = 0; list < KEY_LIST_COUNT; list++) {
        for (int entry = 0; entry < KeyListLengths[list]; entry++) {
            // List 0 is the performance list, whose first two entries are text for the name
            // buffers.
            int isName = list == 0 && entry < NAME_ENTRY_COUNT;
            AddKnownKey(&KeyLists[list][entry], isName ? KEY_NAME : KEY_ENTRY, entry);
        }
    }
    KnownKeysFilled = 1;
}

// Null for a key the reader does not know.
static const KnownKey* FindKnownKey(const char* key, int length) {
    for (uint32_t slot = KeySlot(key, length); KnownKeys[slot].text; slot = (slot + 1) % KNOWN_KEY_SLOTS)
        if (KeyEquals(key, length, *KnownKeys[slot].text)) return &KnownKeys[slot];
    return nullptr;
}

// One piece of at most PIECE_LIMIT bytes, zero-terminated in piece; 0 when the
// reading ends with it.
static int ReadPiece(char* piece, int* section) {
    int cursor = 0, keyStart;
    int keyLength = NextToken(piece, &cursor, &keyStart);
    // A piece of nothing but commas has no token and ends the whole reading.
    if (keyLength == 0) return 0;
    const char* key = piece + keyStart;
    if (key[keyLength - 1] == LINE_FEED) keyLength--;
    // The token was just a line feed: a blank line, which is passed over.
    if (keyLength == 0) return 1;
    const KnownKey* known = FindKnownKey(key, keyLength);
    KeyKind kind = known ? known->kind : KEY_UNKNOWN;
    // Only the section changes; anything after the head on its line is ignored.
    if (kind == KEY_HEAD) {
        *section = known->number;
        return 1;
    }
    if (kind == KEY_END) return 0;
    // Values before the first head have no section to go to and are dropped.
    if (*section == NO_SECTION) return 1;
    int entry = kind == KEY_UNKNOWN ? 0 : known->number;
    char* name = kind == KEY_NAME ? NameBuffers[entry] : nullptr;
    // The section comes from the last head and the entry from the key, whichever list holds that
    // key. An unknown key stands for entry 0.
    int32_t* values = DefinitionTable[*section][entry];
    for (int value = 0; value < ValuesPerLine[*section]; value++) {
        int tokenStart;
        int tokenLength = NextToken(piece, &cursor, &tokenStart);
        // Values missing from a short line keep what the table held before.
        if (tokenLength == 0) break;
        // A name goes to its buffer, and the table also gets whatever number its text converts to.
        if (name) CopyTokenAsName(name, piece + tokenStart, tokenLength);
        // A token ends at a comma or the zero byte, neither of which the conversion takes.
        values[value] = DecimalValue(piece + tokenStart);
    }
    return 1;
}

// The result tells whether the file could be opened, not whether the end key was met. Entries that
// the file doesn't mention keep their values.
int ReadDefinitionFile(void) {
    FILE* file = SysOpenFileForReading(DefinitionFileName);
    if (!file) {
        ShowFailure("コンフィグファイルなし");
        return -1;
    }
    if (!KnownKeysFilled) FillKnownKeys();
    char piece[PIECE_LIMIT + 1];
    // Kept outside the block loop, so a line split between two blocks is still joined into one
    // piece.
    int pieceLength = 0;
    int section = NO_SECTION;
    int reading = 1, inputLeft = 1;
    while (reading && inputLeft) {
        size_t count = fread(ReadBlock, 1, sizeof ReadBlock, file);
        if (count == 0) break;
        const unsigned char* end = ReadBlock + count;
        for (const unsigned char* at = ReadBlock; at < end;) {
            unsigned char byte = *at++;
            // One comparison lets most bytes pass, as both special bytes lie at or below 0x1A.
            if (byte <= END_OF_INPUT) {
                // Dropped before it is stored, so it takes no room in the piece and CR LF reads
                // like LF.
                if (byte == CARRIAGE_RETURN) continue;
                if (byte == END_OF_INPUT) {
                    // Unlike the end key, this byte leaves reading set, so an unfinished piece
                    // before it is still read below.
                    inputLeft = 0;
                    break;
                }
            }
            piece[pieceLength++] = (char)byte;
            // A longer line is split: 150 bytes give pieces of 99 and 51, and the second one's
            // first token is taken as a key. The array's extra byte holds the closing zero.
            if (byte == LINE_FEED || pieceLength == PIECE_LIMIT) {
                piece[pieceLength] = 0;
                pieceLength = 0;
                reading = ReadPiece(piece, &section);
                if (!reading) break;
            }
        }
    }
    // The last line may lack a line feed; it is read here unless an earlier piece ended the
    // reading.
    if (reading && pieceLength > 0) {
        piece[pieceLength] = 0;
        ReadPiece(piece, &section);
    }
    fclose(file);
    return 0;
}
