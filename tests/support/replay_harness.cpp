/*
 * Gives tests a folder of their own, runs the replay program in it as a child process, and reads
 * back what it left: status, error text, resource use, images and saved definitions. A typical
 * path goes from DefinitionDir or MakeTestDir through RunReplay to ReadFile and the Saved
 * functions, which look up lines by key. StartEditorInProcess is the other way in, with the editor
 * inside the test program itself.
 */
#include "replay_harness.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "editor.h"
#include "image_file.h"

static const char ScriptName[] = "script.txt";
static const char ErrorTextName[] = "stderr.txt";
static const char OutputTextName[] = "stdout.txt";
// The shell's convention: 127 for a program that could not be run, 128 plus the signal's number
// for one that was killed.
enum { EXEC_FAILED = 127, SIGNAL_STATUS_BASE = 128 };

// The cases of one program run side by side, so each gets folders of its own,
// told apart by the case's number in the program (short, as names must fit NAME_SIZE).
static std::string CaseFolder(const std::string& name) {
    const testing::UnitTest* program = testing::UnitTest::GetInstance();
    const testing::TestInfo* running = program->current_test_info();
    int number = 0;
    // Numbers run on across the suites: after a first suite of 3 cases, the second case of the
    // next is 4. Outside a running case nothing matches and the bare name is used.
    for (int suite = 0; suite < program->total_test_suite_count(); suite++) {
        const testing::TestSuite* cases = program->GetTestSuite(suite);
        for (int at = 0; at < cases->total_test_count(); at++, number++)
            if (cases->GetTestInfo(at) == running) return name + "-" + std::to_string(number);
    }
    return name;
}

std::string MakeTestDir(const std::string& name) {
    std::filesystem::path dir = std::filesystem::current_path() / "replay-runs" / CaseFolder(name);
    // Clears what an earlier run left, so a stale file can't pass for a new result. A second call
    // with the same name in one case empties the folder again.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    // Only reported, not returned: the caller goes on without the file.
    if (!file) {
        fprintf(stderr, "cannot write %s\n", path.c_str());
        return;
    }
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::string ReadFile(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    // A missing file reads as empty, the same as a file of no bytes; FileExists tells them apart.
    if (!file) return bytes;
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
    fclose(file);
    return bytes;
}

bool FileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

static void RedirectTo(int descriptor, const std::string& path, int flags) {
    int file = open(path.c_str(), flags, 0644);
    // Runs in the forked child, where _exit ends it without running the test program's exit
    // handlers or flushing its copied output buffers.
    if (file < 0) _exit(EXEC_FAILED);
    dup2(file, descriptor);
    close(file);
}

ReplayResult RunReplay(const std::string& dir, const std::string& script, const std::string& options) {
    WriteFile(dir + "/" + ScriptName, script);
    std::vector<std::string> words = {REPLAY_RUNNER};
    std::istringstream optionWords(options);
    for (std::string word; optionWords >> word;) words.push_back(word);
    words.push_back(ScriptName);
    std::vector<char*> argv;
    // The pointers are taken only once the words are complete: another push_back could move the
    // strings and leave argv dangling.
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    ReplayResult result;
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        // Comes first because the script and both output files are named relative to dir. A
        // relative REPLAY_RUNNER would be looked up from there as well.
        if (chdir(dir.c_str()) != 0) _exit(EXEC_FAILED);
        RedirectTo(STDIN_FILENO, "/dev/null", O_RDONLY);
        RedirectTo(STDOUT_FILENO, OutputTextName, O_WRONLY | O_CREAT | O_TRUNC);
        RedirectTo(STDERR_FILENO, ErrorTextName, O_WRONLY | O_CREAT | O_TRUNC);
        execv(argv[0], argv.data());
        // Reached only when execv fails, since on success it doesn't return.
        _exit(EXEC_FAILED);
    }
    if (child < 0) return result;
    int status = 0;
    rusage usage;
    // wait4 reports the usage of this one child, where getrusage would add up all children waited
    // for so far.
    if (wait4(child, &status, 0, &usage) != child) return result;
    result.peakKilobytes = usage.ru_maxrss;
    result.cpuSeconds = usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                        (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    // An exit with 2 gives 2; a child killed by SIGSEGV, signal 11, gives 139.
    if (WIFEXITED(status)) result.status = WEXITSTATUS(status);
    else if (WIFSIGNALED(status)) result.status = SIGNAL_STATUS_BASE + WTERMSIG(status);
    result.errorText = ReadFile(dir + "/" + ErrorTextName);
    return result;
}

void StartEditorInProcess(void) {
    // The static starts the editor once per program. Later calls check the same stored result, so
    // after one failed start each later call fails too, without trying again.
    static const int started = StartEditor();
    ASSERT_EQ(started, 0) << "the editor does not start (are the fonts installed?)";
}

bool LoadShot(const std::string& path, Shot& shot) {
    ImagePixels image;
    if (!ImageFileLoad(path.c_str(), image)) return false;
    shot.width = image.width;
    shot.height = image.height;
    shot.pixels.resize(image.argb.size());
    // Drops the alpha byte, so that shots compare by colour alone.
    for (size_t at = 0; at < image.argb.size(); at++) shot.pixels[at] = image.argb[at] & 0xFFFFFF;
    return true;
}

static void PutLittleEndian(std::string& bytes, uint32_t value, int size) {
    // Lowest byte first: 0x0102 in 2 bytes is written as 02 01.
    for (int at = 0; at < size; at++) bytes.push_back((char)(value >> (8 * at)));
}

void WriteBmp24(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels) {
    enum { FILE_HEADER_SIZE = 14, INFO_HEADER_SIZE = 40, BITS_PER_PIXEL = 24 };
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets 16.
    uint32_t rowSize = (uint32_t)(width * 3 + 3) & ~3u;
    uint32_t dataSize = rowSize * (uint32_t)height;
    std::string bytes = "BM";
    PutLittleEndian(bytes, FILE_HEADER_SIZE + INFO_HEADER_SIZE + dataSize, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, FILE_HEADER_SIZE + INFO_HEADER_SIZE, 4);
    PutLittleEndian(bytes, INFO_HEADER_SIZE, 4);
    PutLittleEndian(bytes, (uint32_t)width, 4);
    PutLittleEndian(bytes, (uint32_t)height, 4);
    PutLittleEndian(bytes, 1, 2); // planes
    PutLittleEndian(bytes, BITS_PER_PIXEL, 2);
    PutLittleEndian(bytes, 0, 4); // no compression
    PutLittleEndian(bytes, dataSize, 4);
    PutLittleEndian(bytes, 2835, 4); // 72 dpi
    PutLittleEndian(bytes, 2835, 4);
    PutLittleEndian(bytes, 0, 4);
    PutLittleEndian(bytes, 0, 4);
    // A positive height means the bottom row is stored first, while pixels holds the top row
    // first. Each pixel's three low bytes go out as blue, green, red.
    for (int y = height - 1; y >= 0; y--) {
        for (int x = 0; x < width; x++) PutLittleEndian(bytes, pixels[(size_t)y * width + x], 3);
        bytes.append(rowSize - (uint32_t)width * 3, '\0');
    }
    WriteFile(path, bytes);
}

void CopySample(const std::string& dir) {
    for (const char* name : {"DEFAULT.csv", "DEFAULT.bmp"})
        WriteFile(dir + "/" + name, ReadFile(std::string(PROJECT_SOURCE_DIR "/sample/") + name));
}

const char EmptyDefinition[] = "【設定終了】\r\n";

void WriteBlankTexture(const std::string& dir) {
    enum { SIZE = 4 };
    // One plain green throughout, for tests in which the texture's content doesn't matter.
    WriteBmp24(dir + "/DEFAULT.bmp", SIZE, SIZE, std::vector<uint32_t>(SIZE * SIZE, 0x00FF00));
}

std::string DefinitionDir(const std::string& name, const std::string& definition) {
    std::string dir = MakeTestDir(name);
    WriteFile(dir + "/DEFAULT.csv", definition);
    WriteBlankTexture(dir);
    return dir;
}

size_t SavedValuesAt(const std::string& file, const std::string& key) {
    // The line end before the key and the comma after it make the match a whole key: "速度" alone
    // would also be found inside "最高速度". A key on the file's very first line has no line end
    // before it and isn't found.
    std::string start = "\r\n" + key + ",";
    size_t at = file.find(start);
    return at == std::string::npos ? at : at + start.size();
}

std::string SavedField(const std::string& file, const std::string& key) {
    size_t at = SavedValuesAt(file, key);
    if (at == std::string::npos) return "(none)";
    // Stops at the next comma or line end: "重さ,50,..." gives "50". A key with nothing after its
    // comma gives an empty string, distinct from "(none)".
    return file.substr(at, file.find_first_of(",\r\n", at) - at);
}

std::string SavedLine(const std::string& file, const std::string& key) {
    size_t at = SavedValuesAt(file, key);
    if (at == std::string::npos) return "";
    // Steps back over the comma and the key, counted in bytes, to the start of the line.
    size_t start = at - key.size() - 1;
    return file.substr(start, file.find("\r\n", start) - start);
}

void CheckSavedFields(const std::string& file, const char* const keys[], const std::string expected[], int count) {
    // ReadFile returns nothing for a file that was never saved; this says so before each key fails
    // with "(none)". EXPECT goes on after a failure, so one run shows all the wrong fields.
    EXPECT_FALSE(file.empty());
    for (int line = 0; line < count; line++) EXPECT_EQ(SavedField(file, keys[line]), expected[line]) << "key " << line;
}
