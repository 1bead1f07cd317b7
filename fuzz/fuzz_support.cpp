/*
 * Gives the fuzz targets their common groundwork: a private scratch folder, files written into it,
 * a striped test bitmap, integers biased towards range edges, and a byte-for-byte guard over
 * editor globals. The folder is made on the first request for a path and removed at normal exit.
 * Failures go through FuzzFail, which aborts the process. The guard works in pairs: a snapshot
 * must come before the comparison that reads it.
 */
#include "fuzz_support.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <string>
#include <vector>

#include "editor.h"
#include "image_file.h"
#include "platform.h"

// Empty until FuzzScratchPath makes the folder, which is how that function knows its first call.
static std::string ScratchFolder;

static void RemoveScratchFolder(void) {
    std::error_code ignored;
    // The error_code overload reports failure without throwing, so a failed removal cannot disturb
    // the exit.
    std::filesystem::remove_all(ScratchFolder, ignored);
}

const char* FuzzScratchPath(const char* name) {
    static std::string path;
    if (ScratchFolder.empty()) {
        const char* tmp = getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp. mkdtemp overwrites the six X's in place, so
        // it needs this writable string.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/as-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) FuzzFail("cannot make a scratch folder");
        ScratchFolder = pattern;
        atexit(RemoveScratchFolder);
    }
    path = ScratchFolder + "/" + name;
    // A length equal to NAME_SIZE is refused too, since the terminating zero needs a byte.
    if (path.size() >= NAME_SIZE) FuzzFail("the scratch path does not fit a name buffer");
    return path.c_str();
}

void FuzzWriteFile(const char* path, const uint8_t* data, size_t size) {
    FILE* file = fopen(path, "wb");
    if (!file) FuzzFail("cannot write a scratch file");
    bool ok = fwrite(data, 1, size, file) == size;
    // fclose comes first in the test so that the file is closed even after a short write; it also
    // reports buffered bytes that could not be flushed.
    if (fclose(file) != 0 || !ok) FuzzFail("cannot write a scratch file");
}

static void PutLittleEndian(std::vector<uint8_t>& bytes, uint32_t value, int size) {
    // Low byte first: 24 in two bytes becomes 0x18, 0x00.
    for (int at = 0; at < size; at++) bytes.push_back((uint8_t)(value >> (8 * at)));
}

void FuzzWriteTexture(const char* path) {
    // A row is 40 * 3 = 120 bytes, already the multiple of four that BMP rows need, so no padding
    // is written.
    enum { SIDE = 40, HEADER_SIZE = 54, INFO_SIZE = 40, ROW_BYTES = SIDE * 3 };
    // Written low byte first, each 0xRRGGBB value comes out as blue, green, red, the order of a
    // 24-bit BMP.
    static const uint32_t Stripes[] = {0x00FF00, 0xFF0000, 0x0000FF, 0xFFFFFF, 0x000000, 0x808080, 0x00FE00};
    std::vector<uint8_t> bytes = {'B', 'M'};
    PutLittleEndian(bytes, HEADER_SIZE + ROW_BYTES * SIDE, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, HEADER_SIZE, 4);
    PutLittleEndian(bytes, INFO_SIZE, 4);
    PutLittleEndian(bytes, SIDE, 4);
    PutLittleEndian(bytes, SIDE, 4);
    PutLittleEndian(bytes, 1, 2);
    PutLittleEndian(bytes, 24, 2);
    // These 24 zero bytes complete the 40-byte info header.
    for (int field = 0; field < 6; field++) PutLittleEndian(bytes, 0, 4);
    for (int y = 0; y < SIDE; y++)
        for (int x = 0; x < SIDE; x++)
            PutLittleEndian(bytes, Stripes[(x / 3 + y / 5) % (sizeof Stripes / sizeof Stripes[0])], 3);
    FuzzWriteFile(path, bytes.data(), bytes.size());
}

void FuzzFail(const char* what) {
    fprintf(stderr, "fuzz check failed: %s\n", what);
    // abort skips the atexit handlers, so the scratch folder stays behind after a failure.
    abort();
}

// A fuzz target decodes textures in its own process, where its per-input timeout
// bounds them: a child for every input would leave the fuzzer little time to fuzz.
void FuzzStartEditor(void) {
    ImageFileDecodeInProcess(true);
    if (StartEditor() != 0) FuzzFail("the editor does not start (are the fonts installed?)");
}

int32_t PickValue(FuzzedDataProvider& provider) {
    static const int32_t Edges[] = {INT32_MIN, INT32_MAX, INT32_MIN + 1, INT32_MAX - 1, -1, 0, 1, 255, 256, 4096};
    enum { EDGE_COUNT = sizeof Edges / sizeof Edges[0], RAW_VALUE = 128 };
    uint8_t choice = provider.ConsumeIntegral<uint8_t>();
    // Bytes 0 to 127 pick an edge, so 23 gives Edges[3], INT32_MAX - 1; higher bytes take a raw
    // value. Exhausted input reads as 0 and so yields INT32_MIN.
    if (choice < RAW_VALUE) return Edges[choice % EDGE_COUNT];
    return provider.ConsumeIntegral<int32_t>();
}

// ---- guard over the globals -------------------------------------------------

struct GuardedGlobal {
    const void* address;
    size_t size;
};
#define GUARDED(name) {&name, sizeof name}
static const GuardedGlobal GuardedGlobals[] = {
    GUARDED(DefinitionFileName), GUARDED(LineBuffer),      GUARDED(ImageTable),    GUARDED(TextureImage),
    GUARDED(RunFlag),            GUARDED(WindowedFlag),    GUARDED(KeyStateTable), GUARDED(SineTable),
    GUARDED(CosineTable),        GUARDED(PacingFlag),      GUARDED(LastPacedTime), GUARDED(FpsWindowStart),
    GUARDED(FpsCount),           GUARDED(FpsShown),        GUARDED(RotatedOffset), GUARDED(PoseTable),
    GUARDED(LastPoseJoints),     GUARDED(WeaponTypeNames), GUARDED(SpriteSlotNames), GUARDED(SheetScroll),
};
// One copy per entry of GuardedGlobals, in the same order, which lets the comparison pair them by
// index.
static std::vector<std::vector<uint8_t>> GuardedCopies;

void SnapshotGuardedGlobals(void) {
    GuardedCopies.clear();
    for (const GuardedGlobal& global : GuardedGlobals) {
        const uint8_t* bytes = (const uint8_t*)global.address;
        GuardedCopies.emplace_back(bytes, bytes + global.size);
    }
}

bool GuardedGlobalsUnchanged(void) {
    size_t at = 0;
    for (const GuardedGlobal& global : GuardedGlobals)
        if (memcmp(global.address, GuardedCopies[at++].data(), global.size) != 0) return false;
    return true;
}

// SDL2_image 2.6's SVG reader leaks 16 bytes for each file it refuses; its
// allocations carry no deeper stack than SDL2's own malloc, so all of SDL2's are let pass.
extern "C" const char* __lsan_default_suppressions(void) { return "leak:libSDL2-2.0.so\n"; }
