// The replay script, its virtual clock and the runner's exit statuses.
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "case_table.h"
#include "platform.h"
#include "replay.h"
#include "replay_harness.h"
#include "script_builder.h"

// Checks replay scripts at two levels. Some tests load a script in this process, push its virtual
// clock forward with sleeps, presents and waits, and read back the input, time and shots that
// result. The others start a child process and judge its exit status, error text and shots.
// In-process tests begin with a load that also sets the clock start and the vertical blank,
// because that state is shared and an earlier test may have changed it. Time moves only through
// the calls a test makes, so exact milliseconds can be expected.
static void Load(const std::string& script, uint32_t clockStartMs = 0) {
    std::string error;
    EXPECT_TRUE(ReplayLoadScript(script, &error));
    ReplaySetClockStart(clockStartMs);
    ReplaySetVBlankAvailable(true);
}

// Each call counts as one reading of the keyboard, which matters because a key released since the
// last reading still shows as held once more. The code must be 0-255, as it indexes the array
// directly.
static int KeyHeld(int code) {
    unsigned char states[256];
    InputGetKeyStates(states);
    return states[code];
}

// Shared by the whole process, so a test zeroes it before counting.
static int RestoreCount;
static void CountRestore(void) { RestoreCount++; }

// The script text itself is what these cases try, so they are written out.
struct BrokenLine {
    const char* label;
    const char* script;
    const char* error; // as the runner prints it after the script's name
};

using BrokenLines = testing::TestWithParam<BrokenLine>;

// The whole message is compared, so any change to the parser's wording or line counting must be
// made in the table too.
TEST_P(BrokenLines, AreRefusedWithTheirNumberAndWhy) {
    const BrokenLine& c = GetParam();
    std::string error;
    EXPECT_FALSE(ReplayLoadScript(c.script, &error));
    EXPECT_EQ(error, c.error);
}

INSTANTIATE_TEST_SUITE_P(Lines, BrokenLines, testing::Values(
    BrokenLine{"unknown verb", "# a replay\n\n100 jump\n",
               "line 3: unknown verb 'jump'"},
    BrokenLine{"no time", "move 1 2\n",
               "line 1: a line must start with its time in whole milliseconds"},
    BrokenLine{"negative time", "-5 move 1 2\n",
               "line 1: a line must start with its time in whole milliseconds"},
    BrokenLine{"time glued to the verb", "100move 1 2\n",
               "line 1: a line must start with its time in whole milliseconds"},
    BrokenLine{"time beyond the clock", "1234567890123 close\n",
               "line 1: time too large"},
    BrokenLine{"no verb", "100 close\n100\n",
               "line 2: no verb after the time"},
    BrokenLine{"move with one number", "100 move 1\n",
               "line 1: move takes 2 arguments, not 1"},
    BrokenLine{"move with a word", "100 move 1 x\n",
               "line 1: move needs two whole numbers"},
    BrokenLine{"move past 32 bits", "100 move 2147483648 0\n",
               "line 1: move needs two whole numbers"},
    BrokenLine{"middle button", "100 press middle\n",
               "line 1: press needs left or right"},
    BrokenLine{"key 256", "100 keydown 256\n",
               "line 1: keydown needs a key code 0-255"},
    BrokenLine{"key -1", "100 keyup -1\n",
               "line 1: keyup needs a key code 0-255"},
    BrokenLine{"byte 256", "100 byte 256\n",
               "line 1: byte needs a value 0-255"},
    BrokenLine{"byte with two values", "100 byte 1 2\n",
               "line 1: byte takes 1 argument, not 2"},
    BrokenLine{"shot without a file", "100 shot\n",
               "line 1: shot takes 1 argument, not 0"},
    BrokenLine{"close with an argument", "100 close now\n",
               "line 1: close takes 0 arguments, not 1"},
    BrokenLine{"text glued to its verb", "100 text\tabc\n",
               "line 1: text must be followed by one space"},
    BrokenLine{"text not UTF-8", "100 text \xFF\n",
               "line 1: text is not UTF-8 that Shift-JIS can hold"},
    BrokenLine{"text outside Shift-JIS", "100 text \xF0\x9F\x98\x80\n",
               "line 1: text is not UTF-8 that Shift-JIS can hold"},
    BrokenLine{"time going back", "200 move 0 0\n200 move 1 1\n199 close\n",
               "line 3: time goes back (199 after 200)"},
    BrokenLine{"CR LF line ends", "100 close\r\n\r\n100 jump\r\n",
               "line 3: unknown verb 'jump'"}));

TEST(ReplayScript, CommentsBlankLinesAndLineEndsAreAccepted) {
    // In a text line the # and the trailing space are typed, while after other verbs # starts a
    // comment. The last line has no line end and must still count.
    Load("\xEF\xBB\xBF# starts with a byte-order mark\r\n"
         "\r\n"
         "   \t\n"
         "100 keydown 28   # Enter\r\n"
         "  150\tmove  -7 260\n"
         "200 text a#b \n"
         "200 byte 27 # Escape\n"
         "300 close");
    // An event due at 100 must not show at 99 and must show at exactly 100.
    SysSleep(99);
    EXPECT_EQ(KeyHeld(28), 0);
    SysSleep(1);
    EXPECT_EQ(KeyHeld(28), 1);
    SysSleep(50);
    int x = 0, y = 0;
    InputGetMousePos(&x, &y);
    EXPECT_EQ(x, -7);
    EXPECT_EQ(y, 260);
    SysSleep(50);
    for (int typed : {(int)'a', (int)'#', (int)'b', (int)' ', 27}) EXPECT_EQ(InputNextChar(1), typed);
    // With the queue empty the answer is 0.
    EXPECT_EQ(InputNextChar(1), 0);
    EXPECT_EQ(SysPumpMessages(), 0);
    SysSleep(100);
    EXPECT_EQ(SysPumpMessages(), -1);
}

TEST(ReplayScript, EventsApplyAsTheClockReachesThem) {
    // あ, the full-width tilde and half-width ｱ, then a raw byte
    Load("100 keydown 1\n100 move -5 300\n150 press right\n150 press left\n160 release right\n"
         "200 text \xE3\x81\x82\xEF\xBD\x9E\xEF\xBD\xB1z\n200 byte 200\n300 keyup 1\n300 byte 9\n");
    SysSleep(99);
    EXPECT_EQ(KeyHeld(1), 0);
    SysSleep(1);
    EXPECT_EQ(KeyHeld(1), 1);
    int x = 0, y = 0;
    InputGetMousePos(&x, &y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 300);
    // The clock is now at 155, between both presses at 150 and the release of the right button at
    // 160.
    SysSleep(55);
    EXPECT_EQ(InputGetMouseButtons(), INPUT_MOUSE_LEFT | INPUT_MOUSE_RIGHT);
    SysSleep(5);
    EXPECT_EQ(InputGetMouseButtons(), INPUT_MOUSE_LEFT);
    SysSleep(40);
    // With 0 the character is only looked at and stays queued, so the same lead byte comes twice
    // here and again as the first one taken below.
    EXPECT_EQ(InputNextChar(0), 0x82);
    EXPECT_EQ(InputNextChar(0), 0x82);
    // Text arrives as Shift-JIS bytes: 82 A0 for the first character, 81 60 for the tilde, the
    // single byte B1 for the half-width one.
    for (int typed : {0x82, 0xA0, 0x81, 0x60, 0xB1, (int)'z', 200}) EXPECT_EQ(InputNextChar(1), typed);
    EXPECT_EQ(InputNextChar(1), 0);
    SysSleep(100);
    // let go since the last reading: seen that once more
    EXPECT_EQ(KeyHeld(1), 1);
    SysSleep(1);
    EXPECT_EQ(KeyHeld(1), 0);
    // The byte 9 typed at 300 is still queued; the flush drops it.
    InputFlushChars();
    EXPECT_EQ(InputNextChar(1), 0);
}

TEST(ReplayScript, SleepsAndPresentsMoveTheClock) {
    Load("");
    // A fatal failure inside the helper only returns from the helper; the macro makes it end this
    // test as well.
    ASSERT_NO_FATAL_FAILURE(StartEditorInProcess());
    GfxSetVBlankWait(1);
    EXPECT_EQ(SysTimeUs(), 0u);
    // with vertical-blank wait: to the next 1/60 s tick, strictly after now
    for (uint64_t tick : {16666u, 33333u, 50000u, 66666u}) {
        GfxPresent();
        EXPECT_EQ(SysTimeUs(), tick);
    }
    SysSleep(1);
    EXPECT_EQ(SysTimeUs(), 67666u);
    // From 67666 the next tick is the fifth, 5000000 / 60 = 83333, so this present takes only
    // 15667 us.
    GfxPresent();
    EXPECT_EQ(SysTimeUs(), 83333u);
    // without it, or with --no-vblank: 1 ms each
    GfxSetVBlankWait(0);
    GfxPresent();
    EXPECT_EQ(SysTimeUs(), 84333u);
    GfxSetVBlankWait(1);
    ReplaySetVBlankAvailable(false);
    GfxPresent();
    EXPECT_EQ(SysTimeUs(), 85333u);
    // A zero or negative sleep leaves the clock where it is.
    SysSleep(0);
    SysSleep(-5);
    EXPECT_EQ(SysTimeUs(), 85333u);
    EXPECT_EQ(SysTimeMs(), 85u);
}

// The millisecond clock is 32 bits wide: 4294967000 + 500 - 4294967296 = 204. The microsecond
// clock keeps counting past that point.
TEST(ReplayScript, MillisecondClockStartsWhereAskedAndWrapsRound) {
    Load("", 4294967000u);
    EXPECT_EQ(SysTimeMs(), 4294967000u);
    EXPECT_EQ(SysTimeUs(), 4294967000000u);
    SysSleep(500);
    EXPECT_EQ(SysTimeMs(), 204u);
    EXPECT_EQ(SysTimeUs(), 4294967500000u);
}

TEST(ReplayScript, WaitAnyInputWantsEverythingReleasedThenAPressAndItsRelease) {
    Load("0 press left\n500 release left\n600 move 3 3\n800 keydown 28\n850 keyup 28\n"
         "1000 keydown 1\n1100 close\n");
    // The wait moves the clock itself. The button held from the start must first go up at 500, the
    // mouse move at 600 does not count, and the key pressed at 800 ends the wait when it is
    // released at 850.
    SysWaitAnyInput();
    EXPECT_EQ(SysTimeMs(), 850u);
    // the wait took the press: no reading sees it after
    EXPECT_EQ(KeyHeld(28), 0);
    // Escape stays held: only the close ends the next wait
    SysWaitAnyInput();
    EXPECT_EQ(SysTimeMs(), 1100u);
    // Once the window is closed, a wait returns without moving the clock.
    SysWaitAnyInput();
    EXPECT_EQ(SysTimeMs(), 1100u);
}

TEST(ReplayScript, InactiveWindowHoldsThePumpUntilActivated) {
    Load("100 deactivate\n300 activate\n400 deactivate\n500 activate\n600 deactivate\n610 activate\n"
         "700 close\n");
    ASSERT_NO_FATAL_FAILURE(StartEditorInProcess());
    GfxSetRestoreHandler(CountRestore);
    RestoreCount = 0;
    SysSleep(150);
    // The pump is called at 150 with the window inactive since 100, so it runs the clock on to the
    // activation at 300 and calls the restore handler before returning.
    EXPECT_EQ(SysPumpMessages(), 0);
    EXPECT_EQ(SysTimeMs(), 300u);
    EXPECT_EQ(RestoreCount, 1);
    // in a window coming back rebuilds nothing
    EXPECT_EQ(SysSetWindowed(1), 0);
    SysSleep(150);
    EXPECT_EQ(SysPumpMessages(), 0);
    EXPECT_EQ(SysTimeMs(), 500u);
    EXPECT_EQ(RestoreCount, 1);
    EXPECT_EQ(SysSetWindowed(0), 0);
    // away and back within one sleep: the next pump restores at once
    SysSleep(150);
    // The sleep passes both 600 and 610 without calling the handler; that happens only in the
    // pump, which then need not wait, so the clock stays at 650.
    EXPECT_EQ(RestoreCount, 1);
    EXPECT_EQ(SysPumpMessages(), 0);
    EXPECT_EQ(SysTimeMs(), 650u);
    EXPECT_EQ(RestoreCount, 2);
    SysSleep(100);
    EXPECT_EQ(SysPumpMessages(), -1);
    EXPECT_EQ(SysPumpMessages(), -1);
    EXPECT_EQ(RestoreCount, 2);
    // The handler outlives the test, so it is taken out again.
    GfxSetRestoreHandler(nullptr);
}

TEST(ReplayScript, RunnerClosesTheWindowAMinuteAfterTheLastLine) {
    Load("1000 keyup 1\n");
    // The last line is at 1000, so the runner closes the window at 1000 + 60000 = 61000, and 60999
    // is one millisecond short.
    SysSleep(60999);
    EXPECT_EQ(SysPumpMessages(), 0);
    EXPECT_FALSE(ReplayClosedByRunner());
    SysSleep(1);
    EXPECT_EQ(SysPumpMessages(), -1);
    EXPECT_TRUE(ReplayClosedByRunner());

    Load("1000 keyup 1\n");
    SysWaitAnyInput();
    EXPECT_EQ(SysTimeMs(), 61000u);
    EXPECT_TRUE(ReplayClosedByRunner());

    // A close from the script comes first and keeps the credit, even when the clock runs on to the
    // minute limit.
    Load("1000 close\n");
    SysSleep(61000);
    EXPECT_EQ(SysPumpMessages(), -1);
    EXPECT_FALSE(ReplayClosedByRunner());
}

// An editor stuck polling after that is ended 10 s later with status 3.
TEST(ReplayScript, RunnerGivesUpOnAnEditorThatNeverReturns) {
    // Output still buffered at the fork would be copied into the child and could be printed twice.
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDERR_FILENO);
        Load("1000 move 1 1\n");
        // The loop has no way out of its own and never pumps messages, so status 3 can only come
        // from the replay code under these two calls. It falls due at 1000 + 60000 + 10000 = 71000
        // on the virtual clock.
        for (;;) {
            InputGetMouseButtons();
            SysSleep(10);
        }
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

TEST(ReplayScript, ShotShowsTheVisibleScreen) {
    std::string dir = MakeTestDir("replay_shot");
    Load("10 shot " + dir + "/drawn.png\n20 shot " + dir + "/presented.png\n");
    ASSERT_NO_FATAL_FAILURE(StartEditorInProcess());
    int white = GfxMakeColour(255, 255, 255);
    // Each present must cost only 1 ms here. Waiting for the vertical blank, the first one would
    // carry the clock to 16.666 ms, past the shot due at 10, before either rectangle is drawn.
    GfxSetVBlankWait(0);
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxClearTarget();
    GfxPresent();
    // Drawn on the back screen after the present, so the first shot must not show it, while the
    // rectangle put straight on the visible screen must appear.
    GfxRect(0, 0, 10, 10, white, 1);
    GfxSelectTarget(GFX_VISIBLE_SCREEN);
    GfxRect(20, 0, 30, 10, white, 1);
    SysSleep(15);
    GfxSelectTarget(GFX_BACK_SCREEN);
    // This present brings the first rectangle into view and replaces the visible screen, wiping
    // the one drawn directly on it. The clock goes from 16 to 17, and the next sleep passes the
    // shot at 20.
    GfxPresent();
    SysSleep(5);

    Shot drawn, presented;
    ASSERT_TRUE(LoadShot(dir + "/drawn.png", drawn));
    ASSERT_TRUE(LoadShot(dir + "/presented.png", presented));
    ASSERT_TRUE(drawn.width == 320 && drawn.height == 240 && presented.width == 320);
    EXPECT_EQ(drawn.At(5, 5), 0u);
    EXPECT_EQ(drawn.At(25, 5), 0xFFFFFFu);
    EXPECT_EQ(presented.At(5, 5), 0xFFFFFFu);
    EXPECT_EQ(presented.At(25, 5), 0u);
}

struct Refusal {
    const char* label;
    const char* options;
    const char* script;
    const char* said;
};

using RunnerRefuses = testing::TestWithParam<Refusal>;

TEST_P(RunnerRefuses, BrokenScriptsAndBadArgumentsBeforeRunning) {
    const Refusal& c = GetParam();
    std::string dir = DefinitionDir("replay_refused");
    ReplayResult run = RunReplay(dir, c.script, c.options);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.errorText.find(c.said), std::string::npos) << run.errorText;
    // Each script opens with a valid shot, so a missing picture shows that the runner refused
    // before playing any line.
    EXPECT_FALSE(FileExists(dir + "/early.png"));
}

// 4294967296 is one more than 32 bits can hold. A plain second name on the command line is taken
// as another script and refused.
INSTANTIATE_TEST_SUITE_P(Runs, RunnerRefuses, testing::Values(
    Refusal{"broken line", "", "1100 shot early.png\n1200 jump\n", "line 2: "},
    Refusal{"time going back", "", "1100 shot early.png\n1000 keydown 1\n", "line 2: "},
    Refusal{"clock start missing", "--clock-start", "1100 shot early.png\n", "usage"},
    Refusal{"clock start past 32 bits", "--clock-start 4294967296", "1100 shot early.png\n", "usage"},
    Refusal{"clock start negative", "--clock-start -1", "1100 shot early.png\n", "usage"},
    Refusal{"unknown option", "--fast", "1100 shot early.png\n", "usage"},
    Refusal{"two scripts", "other.txt", "1100 shot early.png\n", "usage"}));

struct Ending {
    const char* label;
    const char* options;
    const char* lastEvent;
};

using RunnerExits = testing::TestWithParam<Ending>;

TEST_P(RunnerExits, WithTheEditorResult) {
    const Ending& c = GetParam();
    std::string dir = DefinitionDir("replay_result");
    Script script;
    script.At(0, "shot menu.png");
    // Times in the builder are counted from the previous event, so this comes 100 ms after the
    // shot.
    script.At(100, c.lastEvent);
    EXPECT_EQ(RunReplay(dir, script.text, c.options).status, 0);
    Shot shot;
    EXPECT_TRUE(LoadShot(dir + "/menu.png", shot));
    EXPECT_EQ(shot.width, 320);
    EXPECT_EQ(shot.height, 240);
}

// Escape and a closed window both count as a normal end with status 0. The wrapping case starts
// the clock 296 ms before it returns to zero.
INSTANTIATE_TEST_SUITE_P(Endings, RunnerExits, testing::Values(
    Ending{"Escape", "", "keydown 1"},
    Ending{"Escape, no vertical blank", "--no-vblank", "keydown 1"},
    Ending{"clock wrapping", "--no-vblank --clock-start 4294967000", "keydown 1"},
    Ending{"window closed", "", "close"}));

TEST(ReplayScript, RunnerClosingTheWindowItselfExits3) {
    std::string dir = DefinitionDir("replay_auto_close");
    Script script; // nothing ends the editor
    script.Wait(100);
    MoveTo(script, 5, 5);
    ReplayResult run = RunReplay(dir, script.text);
    EXPECT_EQ(run.status, 3);
    // A stuck editor also ends with status 3, so the message is checked as well.
    EXPECT_NE(run.errorText.find("closed the window"), std::string::npos);
}

// The editor's start-up fails when the platform finds no fonts: the runner runs
// in a mount namespace of its own with an empty folder over the system fonts.
// Needs the right to make one (root); without it the case is left out.
TEST(ReplayScript, EditorResultMinus1Exits255) {
    // Statuses for the child's own failures, kept apart from the 255 under test so that a failed
    // set-up is not taken for the runner's result.
    enum { NO_NAMESPACE = 126, EXEC_FAILED = 127 };
    std::string dir = DefinitionDir("replay_no_start");
    Script script;
    script.Wait(100);
    Quit(script);
    WriteFile(dir + "/script.txt", script.text);
    fflush(stdout);
    fflush(stderr);
    pid_t child = fork();
    if (child == 0) {
        if (chdir(dir.c_str()) != 0) _exit(EXEC_FAILED);
        int errors = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (errors < 0 || dup2(errors, STDERR_FILENO) < 0) _exit(EXEC_FAILED);
        // The order matters: the child gets its own mount namespace, then makes every mount in it
        // private so that nothing spreads back to the system, and only then covers the fonts with
        // an empty tmpfs. The namespace survives the exec, so the runner sees the empty folder.
        if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("none", "/usr/share/fonts", "tmpfs", 0, nullptr) != 0)
            _exit(NO_NAMESPACE);
        execl(REPLAY_RUNNER, REPLAY_RUNNER, "script.txt", (char*)nullptr);
        // Reached only when the exec fails, as a successful one does not return. Leaving by _exit
        // keeps the child from running on into the parent's checks or its exit handlers.
        _exit(EXEC_FAILED);
    }
    int status = 0;
    EXPECT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status));
    // Must come before the status check, or a machine that forbids the mount would count as a
    // failure.
    if (WEXITSTATUS(status) == NO_NAMESPACE) GTEST_SKIP() << "no mount namespace allowed here";
    // An exit status keeps only the low eight bits, so -1 arrives as 255.
    EXPECT_EQ(WEXITSTATUS(status), 255);
}
