// A save never loses the old definition. Killed at random moments while it saves
// over an existing file, the editor leaves the old file or the new one, byte for
// byte; a save that fails mid-write (a file-size limit, a read-only place, a full
// place) leaves the old file and no temporary, says so, and the editor runs on.
#include <errno.h>
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "definition_layout.h"
#include "editor.h"
#include "replay_harness.h"
#include "screen_checks.h"
#include "script_builder.h"

enum {
    WRITER_KILLS = 300,
    WRITER_KILL_WITHIN_US = 20000,
    EDITOR_KILLS = 60,
    EDITOR_SAVES = 40,
    NO_NAMESPACE = 126,
    EXEC_FAILED = 127,
    SIZE_LIMIT = 1024,
    FULL_PLACE_BYTES = 64 * 1024,
};
static const char Target[] = "DEFAULT.csv";
static const char Texture[] = "DEFAULT.bmp";
static const uint32_t Blue = 0x0000FF;

static std::vector<std::string> Entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Values of every width, so the file runs to a few kilobytes; the two versions
// differ only in the first option switch, the one a click on the options screen toggles.
static void FillDefinition(int32_t firstSwitch) {
    int32_t* values = &DefinitionTable[0][0][0];
    for (int at = 0; at < SECTION_COUNT * ENTRY_COUNT * VALUE_COUNT; at++)
        values[at] = (int32_t)((uint32_t)at * 2654435761u);
    DefinitionTable[SECTION_OPTIONS][0][0] = firstSwitch;
    CopyName(SuitName, "kill test suit");
    CopyName(TextureName, Texture);
}

// The bytes the writer makes of the definition, saved as name in the current folder.
static std::string Written(const char* name) {
    CopyName(DefinitionFileName, name);
    EXPECT_EQ(WriteDefinitionFile(), 0);
    return ReadFile(name);
}

// Leftovers of saves that died mid-write are named after the target; they are counted and removed.
static int RemoveTemporaries(const std::string& dir, const std::vector<std::string>& kept) {
    int removed = 0;
    for (const std::string& name : Entries(dir)) {
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) continue;
        EXPECT_EQ(name.rfind(std::string(Target) + ".tmp", 0), 0);
        std::filesystem::remove(dir + "/" + name);
        removed++;
    }
    return removed;
}

struct KillCount {
    int old = 0, next = 0, temporaries = 0;
};

static void CheckAfterKill(const std::string& dir, const std::string& old, const std::string& next,
                           const std::vector<std::string>& kept, KillCount* count) {
    std::string bytes = ReadFile(dir + "/" + Target);
    EXPECT_TRUE(bytes == old || bytes == next);
    count->old += bytes == old;
    count->next += bytes == next;
    count->temporaries += RemoveTemporaries(dir, kept);
}

// The writer alone, in a child that saves the two versions in turn until it is killed.
TEST(SaveKill, KilledWriterLeavesTheOldFileOrTheNew) {
    std::string dir = MakeTestDir("save_kill_writer");
    std::string home = std::filesystem::current_path();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    FillDefinition(1);
    std::string next = Written(Target);
    FillDefinition(0);
    std::string old = Written(Target);
    EXPECT_NE(old, next);
    std::mt19937 random(20250101);
    std::uniform_int_distribution<int> delayUs(0, WRITER_KILL_WITHIN_US);
    KillCount count;
    for (int attempt = 0; attempt < WRITER_KILLS; attempt++) {
        fflush(stdout);
        fflush(stderr);
        pid_t child = fork();
        if (child == 0) {
            for (int32_t firstSwitch = 1;; firstSwitch = 1 - firstSwitch) {
                DefinitionTable[SECTION_OPTIONS][0][0] = firstSwitch;
                WriteDefinitionFile();
            }
        }
        usleep((useconds_t)delayUs(random));
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        CheckAfterKill(dir, old, next, {Target}, &count);
    }
    EXPECT_EQ(chdir(home.c_str()), 0);
    printf("writer killed %d times: old file %d, new file %d, %d of them mid-write\n", WRITER_KILLS, count.old,
           count.next, count.temporaries);
    EXPECT_TRUE(count.old > 0 && count.next > 0 && count.temporaries > 0);
}

// SAVE through the menu, then the first option switch toggled on the options screen,
// again and again. A screen reads the pointer a pass before the buttons, so each
// press comes well after its move.
static void QuickClick(Script& script, int x, int y) {
    MoveTo(script, x, y);
    script.At(100, "press left");
    script.At(50, "release left");
}

static std::string SaveAndToggleScript(void) {
    Script script;
    for (int save = 0; save < EDITOR_SAVES; save++) {
        QuickClick(script, 20, RowY(MENU_SAVE));
        script.At(150, "byte " + std::to_string(BYTE_ENTER));
        script.Wait(100);
        QuickClick(script, 20, RowY(MENU_OPTIONS));
        script.Wait(150);
        QuickClick(script, 20, RowY(0)); // its first row
        script.At(150, "press right");
        script.At(50, "release right");
        script.Wait(100);
    }
    Quit(script);
    return script.text;
}

static pid_t StartRunner(const std::string& dir) {
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int output = open("/dev/null", O_WRONLY);
        if (chdir(dir.c_str()) != 0 || output < 0 || dup2(output, STDOUT_FILENO) < 0 ||
            dup2(output, STDERR_FILENO) < 0)
            _exit(EXEC_FAILED);
        execl(REPLAY_RUNNER, REPLAY_RUNNER, "script.txt", (char*)nullptr);
        _exit(EXEC_FAILED);
    }
    return child;
}

static double Seconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// The editor itself, killed anywhere in a run of saves; first timed whole, and
// checked to have saved the new version as its last.
TEST(SaveKill, KilledEditorLeavesTheOldFileOrTheNew) {
    std::string dir = MakeTestDir("save_kill_editor");
    std::string home = std::filesystem::current_path();
    EXPECT_EQ(chdir(dir.c_str()), 0);
    FillDefinition(1);
    std::string next = Written(Target);
    FillDefinition(0);
    std::string old = Written(Target);
    EXPECT_EQ(chdir(home.c_str()), 0);
    WriteBmp24(dir + "/" + Texture, 4, 4, std::vector<uint32_t>(16, 0x00FF00));
    WriteFile(dir + "/script.txt", SaveAndToggleScript());
    std::vector<std::string> kept = {Target, Texture, "script.txt"};

    double start = Seconds();
    int status = -1;
    waitpid(StartRunner(dir), &status, 0);
    double wholeRun = Seconds() - start;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // the last save follows an odd number of toggles from the old version: it wrote the new one
    EXPECT_TRUE(HasLines(ReadFile(dir + "/" + Target), FileLines(next)));
    EXPECT_EQ(RemoveTemporaries(dir, kept), 0);

    std::mt19937 random(20250102);
    std::uniform_real_distribution<double> delay(0, wholeRun);
    KillCount count;
    for (int attempt = 0; attempt < EDITOR_KILLS; attempt++) {
        WriteFile(dir + "/" + Target, old);
        pid_t runner = StartRunner(dir);
        usleep((useconds_t)(delay(random) * 1e6));
        kill(runner, SIGKILL);
        waitpid(runner, nullptr, 0);
        CheckAfterKill(dir, old, next, kept, &count);
    }
    printf("editor killed %d times within its %.2f s run: old file %d, new file %d, %d of them mid-write\n",
           EDITOR_KILLS, wholeRun, count.old, count.next, count.temporaries);
    EXPECT_TRUE(count.old > 0 && count.next > 0);
}

// ---- saves that fail mid-write ------------------------------------------------

enum Place { SIZE_LIMITED, READ_ONLY, FULL };

static bool CopyInto(const std::string& from, const std::string& to) {
    std::error_code error;
    for (const char* name : {Target, Texture})
        std::filesystem::copy_file(from + "/" + name, to + "/" + name, error);
    return !error;
}

// The old files put in the place: copied in, shown read-only through a bind mount,
// or copied onto a small tmpfs that is then filled up; false when it cannot be made here.
static bool MakePlace(Place place, const std::string& seed, const std::string& folder) {
    if (place == SIZE_LIMITED) return CopyInto(seed, folder);
    if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
    if (place == READ_ONLY)
        return mount(seed.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
               mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
    std::string size = "size=" + std::to_string(FULL_PLACE_BYTES);
    if (mount("none", folder.c_str(), "tmpfs", 0, size.c_str()) != 0 || !CopyInto(seed, folder)) return false;
    int filler = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT, 0644);
    if (filler < 0) return false;
    static const char Block[4096] = {};
    while (write(filler, Block, sizeof Block) > 0) {
    }
    bool full = errno == ENOSPC;
    close(filler);
    return full;
}

// Runs the editor in the place and leaves, outside it, its status, the target's
// bytes and the place's listing; in a child of its own, as the place may be a
// mount that only this child sees.
static int RunInPlace(Place place, const std::string& dir) {
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        std::string folder = dir + "/place";
        if (!MakePlace(place, dir + "/seed", folder)) _exit(place == SIZE_LIMITED ? EXEC_FAILED : NO_NAMESPACE);
        pid_t runner = fork();
        if (runner == 0) {
            int output = open((dir + "/output.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (chdir(folder.c_str()) != 0 || output < 0 || dup2(output, STDOUT_FILENO) < 0 ||
                dup2(output, STDERR_FILENO) < 0)
                _exit(EXEC_FAILED);
            if (place == SIZE_LIMITED) {
                struct rlimit limit = {SIZE_LIMIT, SIZE_LIMIT};
                signal(SIGXFSZ, SIG_IGN);
                if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(EXEC_FAILED);
            }
            execl(REPLAY_RUNNER, REPLAY_RUNNER, (dir + "/script.txt").c_str(), (char*)nullptr);
            _exit(EXEC_FAILED);
        }
        int status = -1;
        waitpid(runner, &status, 0);
        WriteFile(dir + "/status.txt", std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        WriteFile(dir + "/after.csv", ReadFile(folder + "/" + Target));
        std::string listing;
        for (const std::string& name : Entries(folder)) listing += name + "\n";
        WriteFile(dir + "/listing.txt", listing);
        _exit(0);
    }
    int status = -1;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct FailingPlace {
    const char* label;
    const char* folder;
    Place place;
    const char* listing;
};

using FailedSave = testing::TestWithParam<FailingPlace>;

TEST_P(FailedSave, LeavesTheOldFileAndTheEditorRunning) {
    const FailingPlace& c = GetParam();
    std::string dir = MakeTestDir(c.folder);
    std::filesystem::create_directories(dir + "/seed");
    std::filesystem::create_directories(dir + "/place");
    std::string home = std::filesystem::current_path();
    EXPECT_EQ(chdir((dir + "/seed").c_str()), 0);
    FillDefinition(0);
    std::string old = Written(Target);
    EXPECT_EQ(chdir(home.c_str()), 0);
    EXPECT_GT(old.size(), SIZE_LIMIT);
    WriteBmp24(dir + "/seed/" + Texture, 4, 4, std::vector<uint32_t>(16, 0x00FF00));
    // SAVE, its message answered, then the options screen, then a shot of the menu;
    // the shots are taken outside the place
    Script script;
    QuickClick(script, 20, RowY(MENU_SAVE));
    script.At(140, "byte " + std::to_string(BYTE_ENTER));
    script.At(200, "shot " + dir + "/message.png");
    TapKey(script, KEY_SPACE);
    script.Wait(150);
    QuickClick(script, 20, RowY(MENU_OPTIONS));
    script.At(140, "press right");
    script.At(50, "release right");
    script.At(150, "shot " + dir + "/menu.png");
    script.Wait(100);
    Quit(script);
    WriteFile(dir + "/script.txt", script.text);
    int result = RunInPlace(c.place, dir);
    if (result == NO_NAMESPACE) GTEST_SKIP() << "no private mount allowed here";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ReadFile(dir + "/status.txt"), "0");
    EXPECT_TRUE(HasLines(ReadFile(dir + "/after.csv"), FileLines(old)));
    EXPECT_EQ(ReadFile(dir + "/listing.txt"), c.listing);
    // under the size limit the shots too may be refused; elsewhere they show the message, then the menu
    if (c.place == SIZE_LIMITED) return;
    Shot message;
    ASSERT_TRUE(LoadShot(dir + "/message.png", message));
    EXPECT_TRUE(ShowsFailureMessage(message, "セーブできません"));
    Shot menu;
    ASSERT_TRUE(LoadShot(dir + "/menu.png", menu));
    ASSERT_EQ(menu.width, 320);
    int blue = 0;
    for (int y = 10; y < 20; y++)
        for (int x = 10; x < 40; x++) blue += menu.At(x, y) == Blue;
    EXPECT_GT(blue, 0);
}

INSTANTIATE_TEST_SUITE_P(Places, FailedSave, testing::Values(
    FailingPlace{"file size limit", "save_fails_size_limit", SIZE_LIMITED, "DEFAULT.bmp\nDEFAULT.csv\n"},
    FailingPlace{"read-only place", "save_fails_read_only", READ_ONLY, "DEFAULT.bmp\nDEFAULT.csv\n"},
    FailingPlace{"full place", "save_fails_full", FULL, "DEFAULT.bmp\nDEFAULT.csv\nfiller\n"}));
