// The definition file as SAVE writes it, laid out once for the tests: the keys
// of its lines, and its 67 lines filled from a table and the two names.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editor.h"

// The keys of the data lines, by entry: the performance section's from its two names on.
enum { PERFORMANCE_KEY_COUNT = 7 };
extern const char* const PerformanceKeys[PERFORMANCE_KEY_COUNT];
extern const char* const MountKeys[MOUNT_COUNT];
extern const char* const SpriteKeys[SPRITE_COUNT];
extern const char* const OptionKeys[OPTION_COUNT];
extern const char* const BoneKeys[BONE_COUNT];

typedef int32_t DefinitionValues[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];

// The 67 lines without their ends, each value in decimal where the layout takes it.
std::vector<std::string> LayoutLines(const std::string& suitName, const std::string& textureName,
                                     const DefinitionValues& table);
// The lines each ended by CR LF, as the file holds them.
std::string JoinLines(const std::vector<std::string>& lines);
// A file's lines without their CR LF, to compare line by line; bytes after the
// last CR LF come last, marked as a line without its end.
std::vector<std::string> FileLines(const std::string& bytes);
// Whether the file holds exactly those lines, each ended by CR LF; a failure tells
// the first line that differs.
testing::AssertionResult HasLines(const std::string& bytes, const std::vector<std::string>& lines);
