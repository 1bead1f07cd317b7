// Running the headless editor on a script in a fresh folder, and reading what
// it left behind: screenshots, written files, its exit status.
#pragma once
#include <stdint.h>
#include <string>
#include <vector>

struct ReplayResult {
    int status = -1;        // the runner's exit status (255 for an editor result of -1)
    std::string errorText;  // what it wrote on stderr
    long peakKilobytes = -1; // its peak resident memory
    double cpuSeconds = -1;  // the processor time it took, its own children's included
};

// A new empty folder of that name under the build's test folder, the running
// case's own: the name is followed by the case's number in its program.
std::string MakeTestDir(const std::string& name);
void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path); // empty when missing
bool FileExists(const std::string& path);

// Runs as-editor-replay in dir on the script text; options go before the script name
// (for instance "--no-vblank --clock-start 4294967000").
ReplayResult RunReplay(const std::string& dir, const std::string& script,
                       const std::string& options = "");

// The editor's own start-up (StartEditor) in this program, on the headless
// platform, once; a test that draws or runs a screen in process calls it first.
void StartEditorInProcess(void);

struct Shot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, rows top first
    uint32_t At(int x, int y) const { return pixels[y * width + x] & 0xFFFFFF; }
};
bool LoadShot(const std::string& path, Shot& shot);

// A 24-bit BMP fixture from 0x00RRGGBB pixels, rows top first.
void WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);

// The sample suit (sample/DEFAULT.csv and DEFAULT.bmp) copied into dir.
void CopySample(const std::string& dir);

// A definition file of nothing but its end line.
extern const char EmptyDefinition[];
// A 4x4 DEFAULT.bmp in dir, all of it the transparent green, so start-up finds a texture.
void WriteBlankTexture(const std::string& dir);
// A new test folder with definition as its DEFAULT.csv and a blank DEFAULT.bmp.
std::string DefinitionDir(const std::string& name, const std::string& definition = EmptyDefinition);

// Where the values of the line "key,..." of a saved file (its lines end in CR LF) start; npos without it.
size_t SavedValuesAt(const std::string& file, const std::string& key);
// The first value of that line; "(none)" without the line.
std::string SavedField(const std::string& file, const std::string& key);
// The whole line without its end; empty without the line.
std::string SavedLine(const std::string& file, const std::string& key);
// Checks the first value of each key's line in a saved file; a differing one is told on stderr.
void CheckSavedFields(const std::string& file, const char* const keys[], const std::string expected[], int count);
