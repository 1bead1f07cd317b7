// The monkey: long random replay scripts (pointer, buttons, typed text, keys,
// Alt+Enter, switching away and back, LOAD and SAVE of good and broken files)
// run headless for a virtual hour per seed. Nothing may crash or be reported
// by the sanitizers, the editor must still be running at the end, and every
// file it saved must read back. Fixed seeds; for longer runs by hand set
// MONKEY_SEEDS, MONKEY_FIRST_SEED and MONKEY_HOURS.
// Also measures the memory after many LOADs: each LOAD frees the texture it replaces.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "editor.h"
#include "replay_harness.h"
#include "script_builder.h"

enum {
    DEFAULT_SEEDS = 4,
    DEFAULT_FIRST_SEED = 1,
    DEFAULT_HOURS = 1,
    MS_PER_HOUR = 3600 * 1000,
    END_SEQUENCE_MS = 3000,
    IDLE_MIN_MS = 5000,
    IDLE_MAX_MS = 35000,
    BURST_MIN_MS = 2000,
    BURST_MAX_MS = 15000,
    BURST_ROOM_MS = 30000, // the longest burst with its macro, kept clear of the end
    PRESS_MS = 80,         // longer than any pass, so that a pass sees the press
    NAME_CLEAR_BYTES = 30, // more backspaces than a name can hold
    SCREEN_LEFT = -30,
    SCREEN_RIGHT = 350,
    SCREEN_TOP = -30,
    SCREEN_BOTTOM = 270,
    MENU_X = 10,
    MENU_RIGHT = 100,
    MENU_FIRST_ROW_Y = 30,
    MENU_ROW_HEIGHT = 10,
    MENU_SCREEN_ROWS = 6, // performance to bones, the parts row included
    NAME_LIMIT = 24,
    GARBAGE_BYTES = 4096,
    KEY_CODE_COUNT = 256,
    NAME_LINE_FIRST = 1, // the suit and texture name lines of a written file
    NAME_LINE_LAST = 2,
    MEMORY_LOADS = 100,
    MEMORY_FREE_ALL_EVERY = 10,
    // The sample texture is 256x256: a LOAD holds the old one, the new one and its decoding at most.
    MEMORY_LOAD_SLACK_KB = 4 * 256 * 256 * 4 / 1024,
};

static const int EditingBytes[3] = {BYTE_BACKSPACE, BYTE_ENTER, BYTE_ESCAPE};
static const char FinalShot[] = "monkey-final.png";
static const char ReadBackName[] = "monkey-read-back.csv";

// ---- random numbers ----------------------------------------------------------

struct Random {
    uint64_t state;
    uint32_t Below(uint32_t count) {
        state += 0x9E3779B97F4A7C15ull;
        uint64_t mixed = state;
        mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
        mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
        mixed ^= mixed >> 31;
        return (uint32_t)(mixed % count);
    }
    int Between(int low, int high) { return low + (int)Below((uint32_t)(high - low + 1)); }
    bool Percent(int chance) { return (int)Below(100) < chance; }
};

// ---- the files it plays with -----------------------------------------------------

// Every number of the sample turned into one of the two extremes.
static std::string Extremes(const std::string& definition) {
    static const char* const Values[] = {"-2147483648", "2147483647"};
    std::string out;
    int next = 0;
    for (size_t at = 0; at < definition.size();) {
        bool number = (definition[at] >= '0' && definition[at] <= '9') ||
                      (definition[at] == '-' && at + 1 < definition.size() && definition[at + 1] >= '0' &&
                       definition[at + 1] <= '9');
        if (!number) {
            out += definition[at++];
            continue;
        }
        at++;
        while (at < definition.size() && definition[at] >= '0' && definition[at] <= '9') at++;
        out += Values[next];
        next = 1 - next;
    }
    return out;
}

static std::string WithTexture(const std::string& definition, const std::string& texture) {
    std::string out = definition;
    size_t at = out.find("DEFAULT.bmp");
    if (at != std::string::npos) out.replace(at, strlen("DEFAULT.bmp"), texture);
    return out;
}

static std::string GarbageDefinition(Random& random) {
    static const char* const Pieces[] = {
        "【性能設定】", "【武器設定】", "【スプライト】", "【ボーン設定】", "【その他】", "アームドスーツ名",
        "使用テクスチャ名", "武器設定３", "スプライト銃Ｘ", "ボーン右腕", ",", ",,", "\r\n", "\n", "\r",
        "-", "2147483647", "99999999999", "DEFAULT.bmp",
    };
    std::string bytes;
    while (bytes.size() < GARBAGE_BYTES) {
        if (random.Percent(70)) bytes += Pieces[random.Below(sizeof Pieces / sizeof Pieces[0])];
        else bytes += (char)random.Below(256);
    }
    return bytes;
}

struct Fixture {
    std::string name, bytes;
};

static std::vector<Fixture> MakeFixtures(uint64_t seed) {
    Random random = {seed * 7919};
    std::string sample = ReadFile(PROJECT_SOURCE_DIR "/sample/DEFAULT.csv");
    std::string texture = ReadFile(PROJECT_SOURCE_DIR "/sample/DEFAULT.bmp");
    std::string badTexture = "BM";
    for (int at = 0; at < GARBAGE_BYTES; at++) badTexture += (char)random.Below(256);
    return {
        {"DEFAULT.csv", sample},
        {"DEFAULT.bmp", texture},
        {"EXTREME.csv", Extremes(sample)},
        {"GARBAGE.csv", GarbageDefinition(random)},
        {"NOTEX.csv", WithTexture(sample, "MISSING.bmp")},
        {"BADTEX.csv", WithTexture(sample, "BADTEX.bmp")},
        {"BADTEX.bmp", badTexture},
        {"CUT.csv", WithTexture(sample, "CUT.bmp")},
        {"CUT.bmp", texture.substr(0, texture.size() / 3)},
        {"EMPTY.csv", ""},
    };
}

static const char* const LoadNames[] = {
    "DEFAULT.csv", "EXTREME.csv", "GARBAGE.csv", "NOTEX.csv", "BADTEX.csv", "CUT.csv",
    "EMPTY.csv",   "FOLDER.csv",  "MISSING.csv", "S1.csv",    "S2.csv",     "S3.csv",
};
static const char* const SaveNames[] = {"S1.csv", "S2.csv", "S3.csv"};
static const char FolderName[] = "FOLDER.csv";

// ---- the script -----------------------------------------------------------------

struct Monkey {
    Random random;
    Script script;
    int loads = 0, saves = 0, bursts = 0; // as the script asks for them

    void At(int delay, const std::string& event) { script.At(delay, event); }
    // Anywhere, off the screen too, but never on END: a press there ends the run.
    void Move(int x, int y) {
        bool onEnd = x >= MENU_X && x <= MENU_RIGHT && y >= MENU_FIRST_ROW_Y + MENU_ROW_HEIGHT * MENU_END &&
                     y < MENU_FIRST_ROW_Y + MENU_ROW_HEIGHT * (MENU_END + 1);
        if (onEnd) y += MENU_ROW_HEIGHT;
        At(random.Between(0, 30), "move " + std::to_string(x) + " " + std::to_string(y));
    }
    void MoveAnywhere() {
        switch (random.Below(4)) {
        case 0: Move(random.Between(260, 319), random.Between(25, 239)); break;     // a list
        case 1: Move(random.Between(0, 319), random.Percent(50) ? 0 : 239); break; // a scrolling edge
        default: Move(random.Between(SCREEN_LEFT, SCREEN_RIGHT), random.Between(SCREEN_TOP, SCREEN_BOTTOM)); break;
        }
    }
    void Click(const char* button) {
        At(random.Between(30, 100), std::string("press ") + button);
        At(random.Between(PRESS_MS, 2 * PRESS_MS), std::string("release ") + button);
    }
    void ClickAt(int x, int y) {
        Move(x, y);
        Click("left");
    }
    void Type(const std::string& text) { At(random.Between(10, 60), "text " + text); }
    void Byte(int value) { At(random.Between(10, 60), "byte " + std::to_string(value)); }
    std::string RandomText(int length) {
        std::string text;
        while ((int)text.size() < length) {
            char c = (char)random.Between(32, 126);
            if (c != '/') text += c; // a name holding a slash could save outside the folder
        }
        return text;
    }

    // Leaves a line editor, a failure message, the sprites screen's centre pick and any
    // screen, so that what follows starts on the menu as a rule.
    void BackToMenu() {
        Byte(BYTE_ESCAPE);
        Move(200, 5);
        Click("right");
        Click("left");
        Click("right");
        Click("left");
        Click("right");
        At(150, "move 200 5");
    }
    void PickMenuRow(int row) {
        ClickAt(random.Between(MENU_X, MENU_RIGHT), MENU_FIRST_ROW_Y + MENU_ROW_HEIGHT * row + random.Between(0, 9));
    }
    void EnterName(const std::string& name) {
        At(200, "byte " + std::to_string(BYTE_BACKSPACE));
        for (int i = 1; i < NAME_CLEAR_BYTES; i++) At(0, "byte " + std::to_string(BYTE_BACKSPACE));
        if (!name.empty()) At(0, "text " + name);
        At(0, "byte " + std::to_string(random.Percent(90) ? BYTE_ENTER : BYTE_ESCAPE));
        script.Wait(1000); // the line editor takes one byte a pass
    }
    void LoadOrSave() {
        bool load = random.Percent(60);
        (load ? loads : saves)++;
        BackToMenu();
        PickMenuRow(load ? MENU_LOAD : MENU_SAVE);
        std::string name;
        if (random.Percent(15)) name = RandomText(random.Between(1, NAME_LIMIT));
        else if (load) name = LoadNames[random.Below(sizeof LoadNames / sizeof LoadNames[0])];
        else name = SaveNames[random.Below(sizeof SaveNames / sizeof SaveNames[0])];
        EnterName(name);
    }
    void AltEnter() {
        int alt = random.Percent(50) ? 56 : 184;
        At(random.Between(20, 200), "keydown " + std::to_string(alt));
        At(random.Between(10, 50), "keydown 28");
        At(random.Between(10, 50), "keyup 28");
        At(random.Between(0, 30), "keyup " + std::to_string(alt));
    }
    void AnyKey() {
        int code = random.Between(KEY_ESCAPE + 1, KEY_CODE_COUNT - 1);
        At(random.Between(10, 200), "keydown " + std::to_string(code));
        At(random.Between(10, 500), "keyup " + std::to_string(code));
    }
    void Drag() {
        MoveAnywhere();
        At(random.Between(30, 100), "press left");
        for (int step = random.Between(1, 6); step > 0; step--) MoveAnywhere();
        At(random.Between(PRESS_MS, 300), "release left");
    }
    void SwitchAway(int awayMs) {
        At(random.Between(10, 200), "deactivate");
        At(awayMs, "activate");
    }
    void ChaosEvent() {
        int roll = (int)random.Below(100);
        if (roll < 30) MoveAnywhere();
        else if (roll < 48) ClickAt(random.Between(SCREEN_LEFT, SCREEN_RIGHT), random.Between(SCREEN_TOP, SCREEN_BOTTOM));
        else if (roll < 55) Drag();
        else if (roll < 58) Click("right");
        else if (roll < 66) Type(random.Percent(80) ? RandomText(random.Between(1, 12)) : u8"テスト％"); // the script is UTF-8
        else if (roll < 73) Byte(random.Percent(50) ? EditingBytes[random.Below(3)] : random.Between(0, 255));
        else if (roll < 76) AltEnter();
        else if (roll < 80) AnyKey();
        else if (roll < 83) SwitchAway(random.Between(50, 3000));
        else script.Wait(random.Between(50, 1500));
    }
    // One burst of activity: as a rule a LOAD or SAVE first, then a screen opened, then chaos.
    void Burst() {
        bursts++;
        if (random.Percent(60)) LoadOrSave();
        if (random.Percent(85)) {
            BackToMenu();
            PickMenuRow((int)random.Below(MENU_SCREEN_ROWS));
        }
        int end = script.time + random.Between(BURST_MIN_MS, BURST_MAX_MS);
        while (script.time < end) ChaosEvent();
    }
    // The fixed end: back on the menu, a shot to show the editor still runs, then Escape
    // (pressed again in case a failure message takes a press) or closing the window.
    void Finish(int endMs, bool byClosing) {
        script.time = std::max(script.time, endMs - END_SEQUENCE_MS);
        BackToMenu();
        script.time = std::max(script.time, endMs);
        At(0, std::string("shot ") + FinalShot);
        if (byClosing) {
            At(100, "close");
            return;
        }
        for (int press = 0; press < 3; press++) {
            At(200, "keydown 1");
            if (press < 2) At(200, "keyup 1");
        }
    }
};

static Monkey MonkeyScript(uint64_t seed, int hours) {
    Monkey monkey;
    monkey.random.state = seed;
    monkey.script.text = "# monkey seed " + std::to_string(seed) + "\n";
    int endMs = monkey.script.time + hours * MS_PER_HOUR;
    while (monkey.script.time < endMs - BURST_ROOM_MS - IDLE_MAX_MS) {
        monkey.Burst();
        monkey.SwitchAway(monkey.random.Between(IDLE_MIN_MS, IDLE_MAX_MS));
    }
    monkey.Finish(endMs, seed % 2 == 1);
    return monkey;
}

// ---- checks -----------------------------------------------------------------------

static int EnvironmentNumber(const char* name, int fallback) {
    const char* text = getenv(name);
    return text && atoi(text) > 0 ? atoi(text) : fallback;
}

static std::vector<std::string> SplitLines(const std::string& bytes) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) end = bytes.size();
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// A saved file read back and written again gives the same bytes; a name line
// may lose what followed a comma typed into the name.
static void CheckReadsBack(const std::string& relativeDir, const std::string& name) {
    std::string saved = ReadFile(relativeDir + "/" + name);
    memset(DefinitionTable, 0, sizeof DefinitionTable);
    SuitName[0] = TextureName[0] = 0;
    CopyName(DefinitionFileName, (relativeDir + "/" + name).c_str());
    EXPECT_EQ(ReadDefinitionFile(), 0);
    CopyName(DefinitionFileName, (relativeDir + "/" + ReadBackName).c_str());
    EXPECT_EQ(WriteDefinitionFile(), 0);
    std::vector<std::string> original = SplitLines(saved), again = SplitLines(ReadFile(DefinitionFileName));
    remove(DefinitionFileName);
    EXPECT_EQ(original.size(), again.size());
    for (size_t line = 0; line < original.size() && line < again.size(); line++) {
        bool same = original[line] == again[line];
        if (!same && line >= NAME_LINE_FIRST && line <= NAME_LINE_LAST) {
            size_t kept = again[line].find(",,,,");
            same = kept != std::string::npos && original[line].compare(0, kept + 1, again[line], 0, kept + 1) == 0;
        }
        if (!same) {
            ADD_FAILURE() << name << " line " << line + 1 << " does not read back";
            return;
        }
    }
}

// The runner started on the script from a child process of its own, so that
// several seeds run at once; the child's exit status is the runner's.
static pid_t StartReplay(const std::string& dir, const std::string& script) {
    fflush(stdout);
    pid_t child = fork();
    if (child == 0) _exit(RunReplay(dir, script).status & 0xFF);
    return child;
}

static int FinishReplay(pid_t child) {
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// The writer's temporary beside its target: the target's name, ".tmp" and digits.
static bool IsTemporaryName(const std::string& name) {
    size_t at = name.rfind(".tmp");
    if (at == std::string::npos || at + 4 == name.size()) return false;
    return name.find_first_not_of("0123456789", at + 4) == std::string::npos;
}

struct SeedRun {
    uint64_t seed;
    std::string dir, relativeDir;
    Monkey monkey;
    pid_t child;
};

TEST(Monkey, MonkeyRunsAnHourPerSeedAndEverySaveReadsBack) {
    int seeds = EnvironmentNumber("MONKEY_SEEDS", DEFAULT_SEEDS);
    int firstSeed = EnvironmentNumber("MONKEY_FIRST_SEED", DEFAULT_FIRST_SEED);
    int hours = EnvironmentNumber("MONKEY_HOURS", DEFAULT_HOURS);
    std::vector<SeedRun> runs;
    for (int at = 0; at < seeds; at++) {
        SeedRun run;
        run.seed = (uint64_t)(firstSeed + at);
        std::string name = "monkey-" + std::to_string(run.seed);
        run.dir = MakeTestDir(name);
        run.relativeDir = std::filesystem::relative(run.dir).string();
        for (const Fixture& fixture : MakeFixtures(run.seed)) WriteFile(run.dir + "/" + fixture.name, fixture.bytes);
        std::filesystem::create_directory(run.dir + "/" + FolderName);
        run.monkey = MonkeyScript(run.seed, hours);
        run.child = StartReplay(run.dir, run.monkey.script.text);
        runs.push_back(run);
    }

    for (SeedRun& run : runs) {
        std::string label = "seed " + std::to_string(run.seed);
        SCOPED_TRACE(label.c_str());
        int status = FinishReplay(run.child);
        std::string errorText = ReadFile(run.dir + "/stderr.txt");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(errorText.find("runtime error"), std::string::npos) << errorText;
        EXPECT_EQ(errorText.find("Sanitizer"), std::string::npos) << errorText;
        Shot shot;
        EXPECT_TRUE(LoadShot(run.dir + "/" + FinalShot, shot)); // still running at the end of the hour

        std::set<std::string> untouched = {"script.txt", "stdout.txt", "stderr.txt", FinalShot, FolderName};
        for (const Fixture& fixture : MakeFixtures(run.seed))
            if (ReadFile(run.dir + "/" + fixture.name) == fixture.bytes) untouched.insert(fixture.name);
        int saved = 0;
        for (const auto& entry : std::filesystem::directory_iterator(run.dir)) {
            std::string name = entry.path().filename().string();
            EXPECT_FALSE(IsTemporaryName(name)) << name; // no half-done save left behind
            if (!entry.is_regular_file() || untouched.count(name)) continue;
            CheckReadsBack(run.relativeDir, name);
            saved++;
        }
        printf("%s: %d virtual hour(s), %d bursts, %d LOADs and %d SAVEs asked for, exit %d, %d saved files read back\n",
               label.c_str(), hours, run.monkey.bursts, run.monkey.loads, run.monkey.saves, status, saved);
    }
}

// ---- memory after many LOADs -----------------------------------------------------

// The runner's peak memory on the script; -1 when the run failed.
static long PeakKilobytes(const std::string& dir, const std::string& script) {
    ReplayResult result = RunReplay(dir, script);
    return result.status == 0 ? result.peakKilobytes : -1;
}

// LOADs with the name entry cancelled, which reads DEFAULT.csv and loads its texture
// again; a display switch there and back every few LOADs frees all images.
static std::string LoadsScript(int loads, int freeAllEvery) {
    Monkey monkey;
    monkey.random.state = 1;
    for (int load = 1; load <= loads; load++) {
        monkey.At(100, "move 20 95");
        monkey.At(100, "press left");
        monkey.At(PRESS_MS, "release left");
        monkey.At(200, "byte 27");
        monkey.script.Wait(200);
        if (freeAllEvery && load % freeAllEvery == 0) {
            monkey.AltEnter();
            monkey.script.Wait(200);
            monkey.AltEnter();
        }
    }
    monkey.At(500, "keydown 1");
    return monkey.script.text;
}

TEST(Monkey, RepeatedLoadsHoldOneTextureAtATime) {
    std::string dir = MakeTestDir("monkey-loads");
    CopySample(dir);
    long none = PeakKilobytes(dir, LoadsScript(0, 0));
    long kept = PeakKilobytes(dir, LoadsScript(MEMORY_LOADS, 0));
    long freed = PeakKilobytes(dir, LoadsScript(MEMORY_LOADS, MEMORY_FREE_ALL_EVERY));
    EXPECT_TRUE(none > 0 && kept > 0 && freed > 0);
    printf("peak memory: %ld KB with no LOAD, %ld KB after %d LOADs (%.0f KB a LOAD), %ld KB with all images "
           "freed every %d LOADs\n",
           none, kept, MEMORY_LOADS, (double)(kept - none) / MEMORY_LOADS, freed, MEMORY_FREE_ALL_EVERY);
#ifndef __SANITIZE_ADDRESS__ // the sanitizer keeps freed memory in quarantine
    EXPECT_LT(kept, none + MEMORY_LOAD_SLACK_KB);
    EXPECT_LT(freed, none + MEMORY_LOAD_SLACK_KB);
#endif
}
