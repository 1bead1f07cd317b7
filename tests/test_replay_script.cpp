// The replay script, its virtual clock and the runner's exit statuses.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include "check.h"
#include "platform.h"
#include "replay.h"
#include "replay_harness.h"

static void Load(const std::string& script, uint32_t clockStartMs = 0) {
    std::string error;
    CHECK(ReplayLoadScript(script, &error));
    ReplaySetClockStart(clockStartMs);
    ReplaySetVBlankAvailable(true);
}

static void StartOnce(void) {
    static const bool started = SysStartup() == 0;
    CHECK(started);
}

static int KeyHeld(int code) {
    unsigned char states[256];
    InputGetKeyStates(states);
    return states[code];
}

static int RestoreCount;
static void CountRestore(void) { RestoreCount++; }

TEST(broken_lines_are_refused_with_their_number) {
    struct Case {
        const char* label;
        const char* script;
        int line;
    };
    static const Case cases[] = {
        {"unknown verb", "# a replay\n\n100 jump\n", 3},
        {"no time", "move 1 2\n", 1},
        {"negative time", "-5 move 1 2\n", 1},
        {"time glued to the verb", "100move 1 2\n", 1},
        {"time beyond the clock", "1234567890123 close\n", 1},
        {"no verb", "100 close\n100\n", 2},
        {"move with one number", "100 move 1\n", 1},
        {"move with a word", "100 move 1 x\n", 1},
        {"move past 32 bits", "100 move 2147483648 0\n", 1},
        {"middle button", "100 press middle\n", 1},
        {"key 256", "100 keydown 256\n", 1},
        {"key -1", "100 keyup -1\n", 1},
        {"byte 256", "100 byte 256\n", 1},
        {"byte with two values", "100 byte 1 2\n", 1},
        {"shot without a file", "100 shot\n", 1},
        {"close with an argument", "100 close now\n", 1},
        {"text glued to its verb", "100 text\tabc\n", 1},
        {"text not UTF-8", "100 text \xFF\n", 1},
        {"text outside Shift-JIS", "100 text \xF0\x9F\x98\x80\n", 1},
        {"time going back", "200 move 0 0\n200 move 1 1\n199 close\n", 3},
        {"CR LF line ends", "100 close\r\n\r\n100 jump\r\n", 3},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.label;
        std::string error;
        CHECK(!ReplayLoadScript(c.script, &error));
        CHECK_EQ(error.rfind("line " + std::to_string(c.line) + ": ", 0), 0u);
    }
    TestCaseLabel = nullptr;
}

TEST(comments_blank_lines_and_line_ends_are_accepted) {
    Load("\xEF\xBB\xBF# starts with a byte-order mark\r\n"
         "\r\n"
         "   \t\n"
         "100 keydown 28   # Enter\r\n"
         "  150\tmove  -7 260\n"
         "200 text a#b \n"
         "200 byte 27 # Escape\n"
         "300 close");
    SysSleep(99);
    CHECK_EQ(KeyHeld(28), 0);
    SysSleep(1);
    CHECK_EQ(KeyHeld(28), 1);
    SysSleep(50);
    int x = 0, y = 0;
    InputGetMousePos(&x, &y);
    CHECK_EQ(x, -7);
    CHECK_EQ(y, 260);
    SysSleep(50);
    for (int typed : {(int)'a', (int)'#', (int)'b', (int)' ', 27}) CHECK_EQ(InputNextChar(1), typed);
    CHECK_EQ(InputNextChar(1), 0);
    CHECK_EQ(SysPumpMessages(), 0);
    SysSleep(100);
    CHECK_EQ(SysPumpMessages(), -1);
}

TEST(events_apply_as_the_clock_reaches_them) {
    // あ, the full-width tilde and half-width ｱ, then a raw byte
    Load("100 keydown 1\n100 move -5 300\n150 press right\n150 press left\n160 release right\n"
         "200 text \xE3\x81\x82\xEF\xBD\x9E\xEF\xBD\xB1z\n200 byte 200\n300 keyup 1\n300 byte 9\n");
    SysSleep(99);
    CHECK_EQ(KeyHeld(1), 0);
    SysSleep(1);
    CHECK_EQ(KeyHeld(1), 1);
    int x = 0, y = 0;
    InputGetMousePos(&x, &y);
    CHECK_EQ(x, -5);
    CHECK_EQ(y, 300);
    SysSleep(55);
    CHECK_EQ(InputGetMouseButtons(), INPUT_MOUSE_LEFT | INPUT_MOUSE_RIGHT);
    SysSleep(5);
    CHECK_EQ(InputGetMouseButtons(), INPUT_MOUSE_LEFT);
    SysSleep(40);
    CHECK_EQ(InputNextChar(0), 0x82);
    CHECK_EQ(InputNextChar(0), 0x82);
    for (int typed : {0x82, 0xA0, 0x81, 0x60, 0xB1, (int)'z', 200}) CHECK_EQ(InputNextChar(1), typed);
    CHECK_EQ(InputNextChar(1), 0);
    SysSleep(100);
    // let go since the last reading: seen that once more
    CHECK_EQ(KeyHeld(1), 1);
    SysSleep(1);
    CHECK_EQ(KeyHeld(1), 0);
    InputFlushChars();
    CHECK_EQ(InputNextChar(1), 0);
}

TEST(sleeps_and_presents_move_the_clock) {
    Load("");
    StartOnce();
    GfxSetVBlankWait(1);
    CHECK_EQ(SysTimeUs(), 0u);
    // with vertical-blank wait: to the next 1/60 s tick, strictly after now
    for (uint64_t tick : {16666u, 33333u, 50000u, 66666u}) {
        GfxPresent();
        CHECK_EQ(SysTimeUs(), tick);
    }
    SysSleep(1);
    CHECK_EQ(SysTimeUs(), 67666u);
    GfxPresent();
    CHECK_EQ(SysTimeUs(), 83333u);
    // without it, or with --no-vblank: 1 ms each
    GfxSetVBlankWait(0);
    GfxPresent();
    CHECK_EQ(SysTimeUs(), 84333u);
    GfxSetVBlankWait(1);
    ReplaySetVBlankAvailable(false);
    GfxPresent();
    CHECK_EQ(SysTimeUs(), 85333u);
    SysSleep(0);
    SysSleep(-5);
    CHECK_EQ(SysTimeUs(), 85333u);
    CHECK_EQ(SysTimeMs(), 85u);
}

TEST(millisecond_clock_starts_where_asked_and_wraps_round) {
    Load("", 4294967000u);
    CHECK_EQ(SysTimeMs(), 4294967000u);
    CHECK_EQ(SysTimeUs(), 4294967000000u);
    SysSleep(500);
    CHECK_EQ(SysTimeMs(), 204u);
    CHECK_EQ(SysTimeUs(), 4294967500000u);
}

TEST(wait_any_input_wants_everything_released_then_a_press) {
    Load("0 press left\n500 release left\n600 move 3 3\n800 keydown 28\n900 close\n");
    SysWaitAnyInput();
    CHECK_EQ(SysTimeMs(), 800u);
    CHECK_EQ(KeyHeld(28), 1);
    // Enter stays held: only the close ends the next wait
    SysWaitAnyInput();
    CHECK_EQ(SysTimeMs(), 900u);
    SysWaitAnyInput();
    CHECK_EQ(SysTimeMs(), 900u);
}

TEST(inactive_window_holds_the_pump_until_activated) {
    Load("100 deactivate\n300 activate\n400 deactivate\n500 activate\n600 deactivate\n610 activate\n"
         "700 close\n");
    StartOnce();
    GfxSetRestoreHandler(CountRestore);
    RestoreCount = 0;
    SysSleep(150);
    CHECK_EQ(SysPumpMessages(), 0);
    CHECK_EQ(SysTimeMs(), 300u);
    CHECK_EQ(RestoreCount, 1);
    // in a window coming back rebuilds nothing
    CHECK_EQ(SysSetWindowed(1), 0);
    SysSleep(150);
    CHECK_EQ(SysPumpMessages(), 0);
    CHECK_EQ(SysTimeMs(), 500u);
    CHECK_EQ(RestoreCount, 1);
    CHECK_EQ(SysSetWindowed(0), 0);
    // away and back within one sleep: the next pump restores at once
    SysSleep(150);
    CHECK_EQ(RestoreCount, 1);
    CHECK_EQ(SysPumpMessages(), 0);
    CHECK_EQ(SysTimeMs(), 650u);
    CHECK_EQ(RestoreCount, 2);
    SysSleep(100);
    CHECK_EQ(SysPumpMessages(), -1);
    CHECK_EQ(SysPumpMessages(), -1);
    CHECK_EQ(RestoreCount, 2);
    GfxSetRestoreHandler(nullptr);
}

TEST(runner_closes_the_window_a_minute_after_the_last_line) {
    Load("1000 keyup 1\n");
    SysSleep(60999);
    CHECK_EQ(SysPumpMessages(), 0);
    CHECK(!ReplayClosedByRunner());
    SysSleep(1);
    CHECK_EQ(SysPumpMessages(), -1);
    CHECK(ReplayClosedByRunner());

    Load("1000 keyup 1\n");
    SysWaitAnyInput();
    CHECK_EQ(SysTimeMs(), 61000u);
    CHECK(ReplayClosedByRunner());

    Load("1000 close\n");
    SysSleep(61000);
    CHECK_EQ(SysPumpMessages(), -1);
    CHECK(!ReplayClosedByRunner());
}

// An editor stuck polling after that is ended 10 s later with status 3.
TEST(runner_gives_up_on_an_editor_that_never_returns) {
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        Load("1000 move 1 1\n");
        for (;;) {
            InputGetMouseButtons();
            SysSleep(10);
        }
    }
    int status = 0;
    CHECK_EQ(waitpid(child, &status, 0), child);
    CHECK(WIFEXITED(status));
    CHECK_EQ(WEXITSTATUS(status), 3);
}

TEST(shot_shows_the_visible_screen) {
    std::string dir = MakeTestDir("replay_shot");
    Load("10 shot " + dir + "/drawn.png\n20 shot " + dir + "/presented.png\n");
    StartOnce();
    int white = GfxMakeColour(255, 255, 255);
    GfxSetVBlankWait(0);
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxClearTarget();
    GfxPresent();
    GfxRect(0, 0, 10, 10, white, 1);
    GfxSelectTarget(GFX_VISIBLE_SCREEN);
    GfxRect(20, 0, 30, 10, white, 1);
    SysSleep(15);
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxPresent();
    SysSleep(5);

    Shot drawn, presented;
    CHECK(LoadShot(dir + "/drawn.png", drawn));
    CHECK(LoadShot(dir + "/presented.png", presented));
    if (drawn.width != 320 || drawn.height != 240 || presented.width != 320) return;
    CHECK_EQ(drawn.At(5, 5), 0u);
    CHECK_EQ(drawn.At(25, 5), 0xFFFFFFu);
    CHECK_EQ(presented.At(5, 5), 0xFFFFFFu);
    CHECK_EQ(presented.At(25, 5), 0u);
}

TEST(runner_refuses_broken_scripts_and_bad_arguments_before_running) {
    struct Case {
        const char* label;
        const char* options;
        const char* script;
        const char* said;
    };
    static const Case cases[] = {
        {"broken line", "", "1100 shot early.png\n1200 jump\n", "line 2: "},
        {"time going back", "", "1100 shot early.png\n1000 keydown 1\n", "line 2: "},
        {"clock start missing", "--clock-start", "1100 shot early.png\n", "usage"},
        {"clock start past 32 bits", "--clock-start 4294967296", "1100 shot early.png\n", "usage"},
        {"clock start negative", "--clock-start -1", "1100 shot early.png\n", "usage"},
        {"unknown option", "--fast", "1100 shot early.png\n", "usage"},
        {"two scripts", "other.txt", "1100 shot early.png\n", "usage"},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.label;
        std::string dir = DefinitionDir("replay_refused");
        ReplayResult run = RunReplay(dir, c.script, c.options);
        CHECK_EQ(run.status, 2);
        CHECK(run.errorText.find(c.said) != std::string::npos);
        CHECK(!FileExists(dir + "/early.png"));
    }
    TestCaseLabel = nullptr;
}

TEST(runner_exits_with_the_editor_result) {
    struct Case {
        const char* label;
        const char* options;
        const char* script;
    };
    static const Case cases[] = {
        {"Escape", "", "1100 shot menu.png\n1200 keydown 1\n"},
        {"Escape, no vertical blank", "--no-vblank", "1100 shot menu.png\n1200 keydown 1\n"},
        {"clock wrapping", "--no-vblank --clock-start 4294967000", "1100 shot menu.png\n1200 keydown 1\n"},
        {"window closed", "", "1100 shot menu.png\n1200 close\n"},
    };
    for (const Case& c : cases) {
        TestCaseLabel = c.label;
        std::string dir = DefinitionDir("replay_result");
        ReplayResult run = RunReplay(dir, c.script, c.options);
        CHECK_EQ(run.status, 0);
        Shot shot;
        CHECK(LoadShot(dir + "/menu.png", shot));
        CHECK_EQ(shot.width, 320);
        CHECK_EQ(shot.height, 240);
    }
    TestCaseLabel = nullptr;
}

TEST(runner_closing_the_window_itself_exits_3) {
    std::string dir = DefinitionDir("replay_auto_close");
    ReplayResult run = RunReplay(dir, "# nothing ends the editor\n1200 move 5 5\n");
    CHECK_EQ(run.status, 3);
    CHECK(run.errorText.find("closed the window") != std::string::npos);
}

// The editor's start-up fails when the platform finds no fonts: the runner runs
// in a mount namespace of its own with an empty folder over the system fonts.
// Needs the right to make one (root); without it the case is left out.
TEST(editor_result_minus_1_exits_255) {
    enum { NO_NAMESPACE = 126, EXEC_FAILED = 127 };
    std::string dir = DefinitionDir("replay_no_start");
    WriteFile(dir + "/script.txt", "1200 keydown 1\n");
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(EXEC_FAILED);
        int errors = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(EXEC_FAILED);
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/usr/share/fonts", "tmpfs", 0, nullptr) != 0)
            _exit(NO_NAMESPACE);
        execl(REPLAY_RUNNER, REPLAY_RUNNER, "script.txt", (char*)nullptr);
        _exit(EXEC_FAILED);
    }
    int status = 0;
    CHECK_EQ(waitpid(child, &status, 0), child);
    CHECK(WIFEXITED(status));
    if (WEXITSTATUS(status) == NO_NAMESPACE) {
        printf("editor_result_minus_1_exits_255: left out, no mount namespace allowed\n");
        return;
    }
    CHECK_EQ(WEXITSTATUS(status), 255);
}
