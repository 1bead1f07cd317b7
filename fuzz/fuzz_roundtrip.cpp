// Read, write, read again: the second read gives back every value the writer
// writes and every name it can carry (not empty, no comma or LF, at most 82
// bytes); the file is the fixed 67-line layout, a second write of what was
// read back is byte-identical, and no temporary is left beside it.
#include <string.h>

#include <filesystem>
#include <string>

#include "editor.h"
#include "fuzz_support.h"

// The performance section is compared only in entries 2 to 6, which makes 6 - 2 + 1 = 5 entries of
// one value each.
enum { LAYOUT_LINES = 67, LONGEST_NAME = 82, PERFORMANCE_FIRST_VALUE = 2, PERFORMANCE_LAST_VALUE = 6 };

// One block of DefinitionTable that must survive the round trip: the first valueCount values of
// each of entryCount entries, counted from firstEntry. Values outside these blocks are not
// compared with the first read.
struct WrittenPart {
    int section, firstEntry, entryCount, valueCount;
};
static const WrittenPart WrittenParts[] = {
    {SECTION_PERFORMANCE, PERFORMANCE_FIRST_VALUE, PERFORMANCE_LAST_VALUE - PERFORMANCE_FIRST_VALUE + 1, 1},
    {SECTION_WEAPONS, 0, MOUNT_COUNT, 5},
    {SECTION_SPRITES, 0, SPRITE_COUNT, 6},
    {SECTION_OPTIONS, 0, OPTION_COUNT, 1},
    {SECTION_BONES, 0, BONE_COUNT, 2},
};

static std::string InputPath, SavedPath;

// A file that cannot be opened comes back as no bytes, which IsLayout then refuses because it
// counts no lines.
static std::string FileBytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (!file) return bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    fclose(file);
    return bytes;
}

static bool NameCarried(const char* name) {
    size_t length = strlen(name);
    return length > 0 && length <= LONGEST_NAME && !strchr(name, ',') && !strchr(name, '\n');
}

// Each LF must follow a CR and the last byte must be an LF, so 67 counted lines leave no room for
// an unterminated tail.
static bool IsLayout(const std::string& bytes) {
    int lines = 0;
    for (size_t at = 0; (at = bytes.find('\n', at)) != std::string::npos; at++, lines++)
        if (at == 0 || bytes[at - 1] != '\r') return false;
    return lines == LAYOUT_LINES && !bytes.empty() && bytes.back() == '\n';
}

// A definition drawn from the input's hash, a quarter of its values range edges.
static void SetStartingDefinition(const uint8_t* data, size_t size) {
    static const int32_t Edges[] = {INT32_MIN, INT32_MAX, -1, 0, 1};
    // FNV-1a folds the input into the seed, so the same input gives the same starting table
    // whatever earlier runs left in the globals.
    uint64_t state = 14695981039346656037ull;
    for (size_t at = 0; at < size; at++) state = (state ^ data[at]) * 1099511628211ull;
    int32_t* values = &DefinitionTable[0][0][0];
    for (int at = 0; at < SECTION_COUNT * ENTRY_COUNT * VALUE_COUNT; at++) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The upper half is used because the low bits of such a generator repeat after short
        // periods. The two lowest bits of the draw choose edge or raw, and the bits above them
        // choose the edge: 12 gives Edges[3], which is 0, while 13 is stored as it is.
        uint32_t draw = (uint32_t)(state >> 32);
        values[at] = draw % 4 == 0 ? Edges[(draw >> 2) % (sizeof Edges / sizeof Edges[0])] : (int32_t)draw;
    }
    CopyName(SuitName, "suit before");
    CopyName(TextureName, "texture before.bmp");
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartEditor();
    // The returned pointer is good only until the next call, so each path is copied into its own
    // string.
    InputPath = FuzzScratchPath("input.csv");
    SavedPath = FuzzScratchPath("saved.csv");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SetStartingDefinition(data, size);
    FuzzWriteFile(InputPath.c_str(), data, size);
    CopyName(DefinitionFileName, InputPath.c_str());
    FUZZ_CHECK(ReadDefinitionFile() == 0);

    int32_t firstRead[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];
    memcpy(firstRead, DefinitionTable, sizeof firstRead);
    std::string suitName = SuitName, textureName = TextureName;
    CopyName(DefinitionFileName, SavedPath.c_str());
    FUZZ_CHECK(WriteDefinitionFile() == 0);
    std::string saved = FileBytes(SavedPath);
    FUZZ_CHECK(IsLayout(saved));

    int32_t* values = &DefinitionTable[0][0][0];
    // A complement differs from its value in every bit (5 becomes -6), so a compared value that
    // the second read fails to set cannot match by chance.
    for (int at = 0; at < SECTION_COUNT * ENTRY_COUNT * VALUE_COUNT; at++) values[at] = ~values[at];
    CopyName(SuitName, "scrambled");
    CopyName(TextureName, "scrambled");
    FUZZ_CHECK(ReadDefinitionFile() == 0);

    for (const WrittenPart& part : WrittenParts)
        for (int entry = part.firstEntry; entry < part.firstEntry + part.entryCount; entry++)
            for (int value = 0; value < part.valueCount; value++)
                FUZZ_CHECK(DefinitionTable[part.section][entry][value] == firstRead[part.section][entry][value]);
    // These two values are in no WrittenParts row: they must come back as 0 whatever the first
    // read held.
    FUZZ_CHECK(DefinitionTable[SECTION_PARTS][0][0] == 0 && DefinitionTable[SECTION_PARTS][0][1] == 0);
    bool namesCarried = NameCarried(suitName.c_str()) && NameCarried(textureName.c_str());
    if (NameCarried(suitName.c_str())) FUZZ_CHECK(suitName == SuitName);
    if (NameCarried(textureName.c_str())) FUZZ_CHECK(textureName == TextureName);

    // A name that is not carried may read back differently and change the bytes, so the second
    // write is compared only when both names qualify.
    if (namesCarried) {
        FUZZ_CHECK(WriteDefinitionFile() == 0);
        FUZZ_CHECK(FileBytes(SavedPath) == saved);
    }
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(SavedPath).parent_path())) {
        (void)entry;
        files++;
    }
    // Both paths share one scratch folder, so exactly input.csv and saved.csv may be in it.
    FUZZ_CHECK(files == 2);
    return 0;
}
