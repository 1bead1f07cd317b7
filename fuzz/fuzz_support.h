// What the fuzz targets share: the editor started on the headless platform,
// files of this process's own for the bytes under test, and the guard over
// every editor global that a routine under test must leave alone.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include <fuzzer/FuzzedDataProvider.h>

// The editor's own start-up (StartEditor), decoding textures in this process;
// a run stops if it fails.
void FuzzStartEditor(void);
// A path in this process's own scratch folder (removed at exit); it lasts until the next call.
const char* FuzzScratchPath(const char* name);
void FuzzWriteFile(const char* path, const uint8_t* data, size_t size);
// A small texture with every colour class the renderer treats apart (green is the key).
void FuzzWriteTexture(const char* path);
// Stops the run with a message; libFuzzer keeps the input that did it.
[[noreturn]] void FuzzFail(const char* what);
#define FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) FuzzFail(#condition); \
    } while (0)

// A 32-bit value that is often one of the edges of the range.
int32_t PickValue(FuzzedDataProvider& provider);

// Every shared editor global except DefinitionTable, SuitName and TextureName.
void SnapshotGuardedGlobals(void);
bool GuardedGlobalsUnchanged(void);
