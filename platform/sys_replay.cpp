// Headless backend: a script of timed input events (replay_script.cpp) drives
// a virtual clock. Time passes only in sleeps, presents, input waits and while
// inactive; every call first applies the events whose time has come, in script
// order. The pointer and typed bytes they leave are read in in_replay.cpp.
#include <stdio.h>
#include <stdlib.h>

#include "backend.h"
#include "backend_replay.h"
#include "image_file.h"
#include "input_latch.h"
#include "renderer.h"
#include "replay.h"
#include "replay_script.h"

// Runs the program on scripted input and a clock that moves only when told to. ReplayLoadScript
// fills Events and resets the state; from then on NextEvent and ClockUs say how far the run has
// got. AdvanceClockTo crosses a span of known length, while JumpToNextEvent serves waits whose end
// depends on what the events do. ApplyEvent turns events into latches, pointer, typed bytes and
// flags, which BackendPump and the waits act on.
enum {
    RUNNER_GIVE_UP_AFTER_MS = 10000,
    NO_VBLANK_PRESENT_US = 1000,
};
static const uint64_t US_PER_S = 1000000;
static const uint64_t VBLANK_PER_S = 60;

static std::vector<ReplayEvent> Events;
static size_t NextEvent;
static uint64_t ClockUs;
static uint32_t ClockStartMs;
static bool VBlankAvailable = true;
static bool VBlankWait;

int PointerX, PointerY;
std::deque<unsigned char> TypedBytes;
static bool Closed;
static bool ClosedByRunner;
static bool Inactive;
static bool RestorePending;
static bool Windowed;

// The clock's start, the window mode and the vertical blank settings are left alone, so they hold
// across a load.
static void ResetReplayState(void) {
    NextEvent = 0;
    ClockUs = 0;
    LatchReset();
    PointerX = PointerY = 0;
    TypedBytes.clear();
    Closed = ClosedByRunner = Inactive = RestorePending = false;
}

// The script's events, then the runner's close and, should the editor not end, its giving up.
bool ReplayLoadScript(const std::string& text, std::string* error) {
    std::vector<ReplayEvent> events;
    if (!ParseReplayScript(text, &events, error)) return false;
    ReplayEvent runnerClose = {};
    // With a last line at 2000 ms the runner closes at 62000 ms and gives up at 72000 ms; a script
    // without events counts as ending at 0.
    runnerClose.timeUs = (events.empty() ? 0 : events.back().timeUs) + REPLAY_CLOSE_AFTER_MS * US_PER_MS;
    runnerClose.kind = EVENT_RUNNER_CLOSE;
    events.push_back(runnerClose);
    ReplayEvent giveUp = runnerClose;
    giveUp.timeUs += RUNNER_GIVE_UP_AFTER_MS * US_PER_MS;
    giveUp.kind = EVENT_RUNNER_GIVE_UP;
    events.push_back(giveUp);
    // Swapped in only after parsing succeeded, so a broken script leaves the earlier one and its
    // position as they were.
    Events.swap(events);
    ResetReplayState();
    return true;
}

void ReplaySetVBlankAvailable(bool available) { VBlankAvailable = available; }
void ReplaySetClockStart(uint32_t ms) { ClockStartMs = ms; }
bool ReplayClosedByRunner(void) { return ClosedByRunner; }

// ---- virtual clock -----------------------------------------------------------

static void SaveShot(const std::string& fileName) {
    if (!ImageFileSavePng(fileName.c_str(), RendererVisiblePixels(), SCREEN_WIDTH, SCREEN_HEIGHT))
        fprintf(stderr, "replay: cannot write the shot %s\n", fileName.c_str());
}

static void ApplyEvent(const ReplayEvent& event) {
    switch (event.kind) {
    case EVENT_MOVE: PointerX = event.x; PointerY = event.y; break;
    case EVENT_PRESS: LatchPress(&LatchedButtons, event.x); break;
    case EVENT_RELEASE: LatchRelease(&LatchedButtons, event.x); break;
    case EVENT_KEY_DOWN: LatchPress(&LatchedKeys, event.x); break;
    case EVENT_KEY_UP: LatchRelease(&LatchedKeys, event.x); break;
    case EVENT_TYPE: TypedBytes.insert(TypedBytes.end(), event.bytes.begin(), event.bytes.end()); break;
    case EVENT_SHOT: SaveShot(event.bytes); break;
    case EVENT_CLOSE: Closed = true; break;
    case EVENT_DEACTIVATE: Inactive = true; break;
    case EVENT_ACTIVATE:
        // coming back in full screen rebuilds the display surfaces
        if (Inactive && !Windowed) RestorePending = true;
        Inactive = false;
        break;
    case EVENT_RUNNER_CLOSE:
        // If the script has already closed the window, the run does not count as closed by the
        // runner.
        if (!Closed) ClosedByRunner = true;
        Closed = true;
        break;
    case EVENT_RUNNER_GIVE_UP:
        fprintf(stderr, "replay: the editor had not ended %d s after the window was closed\n",
                RUNNER_GIVE_UP_AFTER_MS / 1000);
        exit(EXIT_CLOSED_BY_RUNNER);
    }
}

void ApplyDueEvents(void) {
    while (NextEvent < Events.size() && Events[NextEvent].timeUs <= ClockUs) ApplyEvent(Events[NextEvent++]);
}

static void AdvanceClockTo(uint64_t targetUs) {
    // Overdue events go first, so the loop meets only later times and cannot set the clock back.
    // Each event in the span is applied with the clock at its own time.
    ApplyDueEvents();
    while (NextEvent < Events.size() && Events[NextEvent].timeUs <= targetUs) {
        ClockUs = Events[NextEvent].timeUs;
        ApplyEvent(Events[NextEvent++]);
    }
    ClockUs = targetUs;
}

// false when no event is left to wait for
static bool JumpToNextEvent(void) {
    if (NextEvent >= Events.size()) return false;
    // An event due now leaves the clock where it is. Only one event is applied per call, so
    // callers can test their condition again after each.
    if (Events[NextEvent].timeUs > ClockUs) ClockUs = Events[NextEvent].timeUs;
    ApplyEvent(Events[NextEvent++]);
    return true;
}

// Multiplying before dividing keeps rounding from adding up: ticks 1, 2 and 3 fall at 16666, 33333
// and 50000 us.
static uint64_t TickTimeUs(uint64_t tick) { return tick * US_PER_S / VBLANK_PER_S; }

static uint64_t NextVBlankUs(void) {
    // Tick times are rounded down, so this estimate can be low: at 16666 us it gives 0, and the
    // loop passes tick 1, which is now, to reach 33333.
    uint64_t tick = ClockUs * VBLANK_PER_S / US_PER_S;
    while (TickTimeUs(tick) <= ClockUs) tick++;
    return TickTimeUs(tick);
}

static bool AnyInputHeld(void) {
    return LatchAnyHeld(&LatchedButtons) || LatchAnyHeld(&LatchedKeys);
}

// ---- system ------------------------------------------------------------------

void SysSetWindowTitle(const char* title) {
    (void)title;
    ApplyDueEvents();
}

void SysSetLogOutput(int on) {
    (void)on;
    ApplyDueEvents();
}

int SysStartup(void) {
    ApplyDueEvents();
    if (RendererStart() == -1) return -1;
    Windowed = false;
    RendererSetColourFormat(COLOUR_RGB565);
    return 0;
}

int SysShutdown(void) {
    ApplyDueEvents();
    RendererStop();
    return 0;
}

int BackendSetWindowed(int windowed) {
    ApplyDueEvents();
    Windowed = windowed != 0;
    RendererSetColourFormat(Windowed ? COLOUR_XRGB8888 : COLOUR_RGB565);
    RendererResetTarget();
    return 0;
}

void BackendTakeInput(void) {
    ApplyDueEvents();
}

int BackendPump(void) {
    // While inactive, time jumps from event to event until an activation or a close; the runner's
    // own close sees to it that the wait ends.
    while (Inactive && !Closed && JumpToNextEvent()) {
    }
    if (!Closed && RestorePending) {
        // Cleared before the call, so a pump made from inside the restore routine does not run it
        // again.
        RestorePending = false;
        RendererRunRestore();
    }
    return Closed ? -1 : 0;
}

// Runs the script on while input is held (or while none is), until the window closes.
static void JumpWhileHeldIs(bool held) {
    while (AnyInputHeld() == held && !Closed && JumpToNextEvent()) {
    }
}

void BackendWaitAnyInput(void) {
    ApplyDueEvents();
    // Input already held must be let go before a new press counts. With a release at 200 ms, a
    // press at 300 and a release at 400, the wait ends at 400.
    JumpWhileHeldIs(true);
    JumpWhileHeldIs(false);
    JumpWhileHeldIs(true);
}

uint32_t SysTimeMs(void) {
    ApplyDueEvents();
    // Wraps at 32 bits, unlike SysTimeUs: with a start of 4294967295 and the clock at 1 ms this
    // gives 0, and SysTimeUs gives 4294967296000.
    return (uint32_t)(ClockStartMs + ClockUs / US_PER_MS);
}

uint64_t SysTimeUs(void) {
    ApplyDueEvents();
    return ClockStartMs * US_PER_MS + ClockUs;
}

void BackendSleep(int ms) {
    ApplyDueEvents();
    if (ms > 0) AdvanceClockTo(ClockUs + (uint64_t)ms * US_PER_MS);
}

// ---- presenting --------------------------------------------------------------

void GfxSetVBlankWait(int on) {
    ApplyDueEvents();
    VBlankWait = on != 0;
}

// Nothing is shown: a present moves the clock to the next vertical blank, or on by 1 ms.
void BackendPresent(void) {
    // Even without a wait the clock moves, so a loop that does nothing but present still reaches
    // the coming events.
    if (VBlankWait && VBlankAvailable) AdvanceClockTo(NextVBlankUs());
    else AdvanceClockTo(ClockUs + NO_VBLANK_PRESENT_US);
}
