// Headless backend: a script of timed input events drives a virtual clock.
// Time passes only in sleeps, presents, input waits and while inactive; every
// call first applies the events whose time has come, in script order.
#include <errno.h>
#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "image_file.h"
#include "input_latch.h"
#include "platform.h"
#include "renderer.h"
#include "replay.h"

enum EventKind {
    EVENT_MOVE,
    EVENT_PRESS,
    EVENT_RELEASE,
    EVENT_KEY_DOWN,
    EVENT_KEY_UP,
    EVENT_TYPE, // `text` and `byte`: bytes into the typed-character queue
    EVENT_SHOT,
    EVENT_CLOSE,
    EVENT_DEACTIVATE,
    EVENT_ACTIVATE,
    EVENT_RUNNER_CLOSE,   // the runner closes the window after the script has ended
    EVENT_RUNNER_GIVE_UP, // the editor never returned after that: end the process
};

struct ReplayEvent {
    uint64_t timeUs;
    EventKind kind;
    int x, y;          // move: the pointer; press, release: the button bit; keys: the code
    std::string bytes; // typed bytes, or the shot's file name
};

enum {
    KEY_COUNT = 256,
    MAX_SCRIPT_MS_DIGITS = 12,
    RUNNER_CLOSE_AFTER_MS = 60000,
    RUNNER_GIVE_UP_AFTER_MS = 10000,
    EXIT_CLOSED_BY_RUNNER = 3,
    NO_VBLANK_PRESENT_US = 1000,
};
static const uint64_t US_PER_MS = 1000;
static const uint64_t US_PER_S = 1000000;
static const uint64_t VBLANK_PER_S = 60;

static std::vector<ReplayEvent> Events;
static size_t NextEvent;
static uint64_t ClockUs;
static uint32_t ClockStartMs;
static bool VBlankAvailable = true;
static bool VBlankWait;

static int MouseX, MouseY;
static std::deque<unsigned char> TypedBytes;
static int CursorVisible = 1;
static bool Closed;
static bool ClosedByRunner;
static bool Inactive;
static bool RestorePending;
static bool Windowed;
static std::string WindowTitle;
static int LogOutput = 1;

// ---- script ------------------------------------------------------------------

static bool IsBlank(char c) { return c == ' ' || c == '\t'; }

static std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at])) at++;
        size_t start = at;
        while (at < text.size() && !IsBlank(text[at])) at++;
        if (at > start) words.push_back(text.substr(start, at - start));
    }
    return words;
}

static bool ParseInteger(const std::string& word, long long low, long long high, int* value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long parsed = strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != 0 || parsed < low || parsed > high) return false;
    *value = (int)parsed;
    return true;
}

static bool ConvertToShiftJis(const std::string& utf8, std::string* sjis) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == (iconv_t)-1) return false;
    std::vector<char> in(utf8.begin(), utf8.end());
    std::vector<char> out(utf8.size() * 2 + 1);
    char* inAt = in.data();
    size_t inLeft = in.size();
    char* outAt = out.data();
    size_t outLeft = out.size();
    size_t done = iconv(converter, &inAt, &inLeft, &outAt, &outLeft);
    iconv_close(converter);
    if (done == (size_t)-1 || inLeft != 0) return false;
    sjis->assign(out.data(), outAt - out.data());
    return true;
}

static bool WordIsButton(const std::string& word, int* bit) {
    if (word == "left") *bit = INPUT_MOUSE_LEFT;
    else if (word == "right") *bit = INPUT_MOUSE_RIGHT;
    else return false;
    return true;
}

struct ArgumentlessVerb {
    const char* name;
    EventKind kind;
};
static const ArgumentlessVerb ArgumentlessVerbs[] = {
    {"close", EVENT_CLOSE}, {"deactivate", EVENT_DEACTIVATE}, {"activate", EVENT_ACTIVATE}};

// The arguments of one verb into event; false with the reason in why.
static bool ParseVerb(const std::string& verb, const std::string& rest, ReplayEvent* event,
                      std::string* why) {
    if (verb == "text") {
        // the text is the rest of the line after one space, '#' included
        event->kind = EVENT_TYPE;
        if (!rest.empty() && rest[0] != ' ') {
            *why = "text must be followed by one space";
            return false;
        }
        std::string text = rest.empty() ? rest : rest.substr(1);
        if (!ConvertToShiftJis(text, &event->bytes)) {
            *why = "text is not UTF-8 that Shift-JIS can hold";
            return false;
        }
        return true;
    }
    std::vector<std::string> args = SplitWords(rest.substr(0, rest.find('#')));
    size_t wanted = 1;
    if (verb == "move") {
        event->kind = EVENT_MOVE;
        wanted = 2;
        if (args.size() == wanted && (!ParseInteger(args[0], INT32_MIN, INT32_MAX, &event->x) ||
                                      !ParseInteger(args[1], INT32_MIN, INT32_MAX, &event->y))) {
            *why = "move needs two whole numbers";
            return false;
        }
    } else if (verb == "press" || verb == "release") {
        event->kind = verb == "press" ? EVENT_PRESS : EVENT_RELEASE;
        if (args.size() == wanted && !WordIsButton(args[0], &event->x)) {
            *why = verb + " needs left or right";
            return false;
        }
    } else if (verb == "keydown" || verb == "keyup") {
        event->kind = verb == "keydown" ? EVENT_KEY_DOWN : EVENT_KEY_UP;
        if (args.size() == wanted && !ParseInteger(args[0], 0, KEY_COUNT - 1, &event->x)) {
            *why = verb + " needs a key code 0-255";
            return false;
        }
    } else if (verb == "byte") {
        event->kind = EVENT_TYPE;
        int value = 0;
        if (args.size() == wanted && !ParseInteger(args[0], 0, 255, &value)) {
            *why = "byte needs a value 0-255";
            return false;
        }
        event->bytes.assign(1, (char)value);
    } else if (verb == "shot") {
        event->kind = EVENT_SHOT;
        if (args.size() == wanted) event->bytes = args[0];
    } else {
        wanted = 0;
        bool known = false;
        for (const ArgumentlessVerb& candidate : ArgumentlessVerbs) {
            if (verb == candidate.name) {
                event->kind = candidate.kind;
                known = true;
            }
        }
        if (!known) {
            *why = "unknown verb '" + verb + "'";
            return false;
        }
    }
    if (args.size() != wanted) {
        *why = verb + " takes " + std::to_string(wanted) + " argument" + (wanted == 1 ? "" : "s") +
               ", not " + std::to_string(args.size());
        return false;
    }
    return true;
}

// One line; false with the reason in why. A line holding no event leaves isEvent false.
static bool ParseLine(const std::string& line, ReplayEvent* event, bool* isEvent, std::string* why) {
    size_t at = 0;
    while (at < line.size() && IsBlank(line[at])) at++;
    *isEvent = at < line.size() && line[at] != '#';
    if (!*isEvent) return true;
    size_t timeStart = at;
    while (at < line.size() && line[at] >= '0' && line[at] <= '9') at++;
    size_t digits = at - timeStart;
    if (digits == 0 || (at < line.size() && !IsBlank(line[at]))) {
        *why = "a line must start with its time in whole milliseconds";
        return false;
    }
    if (digits > MAX_SCRIPT_MS_DIGITS) {
        *why = "time too large";
        return false;
    }
    event->timeUs = strtoull(line.substr(timeStart, digits).c_str(), nullptr, 10) * US_PER_MS;
    while (at < line.size() && IsBlank(line[at])) at++;
    size_t verbStart = at;
    while (at < line.size() && !IsBlank(line[at]) && line[at] != '#') at++;
    if (at == verbStart) {
        *why = "no verb after the time";
        return false;
    }
    return ParseVerb(line.substr(verbStart, at - verbStart), line.substr(at), event, why);
}

static void ResetReplayState(void) {
    NextEvent = 0;
    ClockUs = 0;
    LatchReset();
    MouseX = MouseY = 0;
    TypedBytes.clear();
    Closed = ClosedByRunner = Inactive = RestorePending = false;
}

bool ReplayLoadScript(const std::string& text, std::string* error) {
    static const char ByteOrderMark[] = "\xEF\xBB\xBF";
    std::vector<ReplayEvent> events;
    size_t at = text.compare(0, 3, ByteOrderMark) == 0 ? 3 : 0;
    uint64_t lastUs = 0;
    for (int lineNumber = 1; at < text.size(); lineNumber++) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        ReplayEvent event = {};
        bool isEvent = false;
        std::string why;
        if (ParseLine(line, &event, &isEvent, &why) && isEvent && event.timeUs < lastUs)
            why = "time goes back (" + std::to_string(event.timeUs / US_PER_MS) + " after " +
                  std::to_string(lastUs / US_PER_MS) + ")";
        if (!why.empty()) {
            *error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
        if (!isEvent) continue;
        lastUs = event.timeUs;
        events.push_back(event);
    }
    ReplayEvent runnerClose = {};
    runnerClose.timeUs = lastUs + RUNNER_CLOSE_AFTER_MS * US_PER_MS;
    runnerClose.kind = EVENT_RUNNER_CLOSE;
    events.push_back(runnerClose);
    ReplayEvent giveUp = runnerClose;
    giveUp.timeUs += RUNNER_GIVE_UP_AFTER_MS * US_PER_MS;
    giveUp.kind = EVENT_RUNNER_GIVE_UP;
    events.push_back(giveUp);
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
    case EVENT_MOVE: MouseX = event.x; MouseY = event.y; break;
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
        if (!Closed) ClosedByRunner = true;
        Closed = true;
        break;
    case EVENT_RUNNER_GIVE_UP:
        fprintf(stderr, "replay: the editor had not ended %d s after the window was closed\n",
                RUNNER_GIVE_UP_AFTER_MS / 1000);
        exit(EXIT_CLOSED_BY_RUNNER);
    }
}

static void ApplyDueEvents(void) {
    while (NextEvent < Events.size() && Events[NextEvent].timeUs <= ClockUs) ApplyEvent(Events[NextEvent++]);
}

static void AdvanceClockTo(uint64_t targetUs) {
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
    if (Events[NextEvent].timeUs > ClockUs) ClockUs = Events[NextEvent].timeUs;
    ApplyEvent(Events[NextEvent++]);
    return true;
}

static uint64_t TickTimeUs(uint64_t tick) { return tick * US_PER_S / VBLANK_PER_S; }

static uint64_t NextVBlankUs(void) {
    uint64_t tick = ClockUs * VBLANK_PER_S / US_PER_S;
    while (TickTimeUs(tick) <= ClockUs) tick++;
    return TickTimeUs(tick);
}

static bool AnyInputHeld(void) {
    return LatchAnyHeld(&LatchedButtons) || LatchAnyHeld(&LatchedKeys);
}

// ---- system ------------------------------------------------------------------

void SysSetWindowTitle(const char* title) {
    ApplyDueEvents();
    WindowTitle = title;
}

void SysSetLogOutput(int on) {
    ApplyDueEvents();
    LogOutput = on;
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

int SysSetWindowed(int windowed) {
    ApplyDueEvents();
    Windowed = windowed != 0;
    RendererSetColourFormat(Windowed ? COLOUR_XRGB8888 : COLOUR_RGB565);
    LatchForgetKeys();
    RendererResetTarget();
    return 0;
}

int SysPumpMessages(void) {
    LatchTimePasses();
    ApplyDueEvents();
    while (Inactive && !Closed && JumpToNextEvent()) {
    }
    if (!Closed && RestorePending) {
        RestorePending = false;
        RendererRunRestore();
    }
    LatchPassEnds();
    return Closed ? -1 : 0;
}

// Runs the script on while input is held (or while none is), until the window closes.
static void JumpWhileHeldIs(bool held) {
    while (AnyInputHeld() == held && !Closed && JumpToNextEvent()) {
    }
}

void SysWaitAnyInput(void) {
    LatchTimePasses();
    ApplyDueEvents();
    JumpWhileHeldIs(true);
    JumpWhileHeldIs(false);
    JumpWhileHeldIs(true);
    LatchSeeAll();
}

uint32_t SysTimeMs(void) {
    ApplyDueEvents();
    return (uint32_t)(ClockStartMs + ClockUs / US_PER_MS);
}

uint64_t SysTimeUs(void) {
    ApplyDueEvents();
    return ClockStartMs * US_PER_MS + ClockUs;
}

void SysSleep(int ms) {
    LatchTimePasses();
    ApplyDueEvents();
    if (ms > 0) AdvanceClockTo(ClockUs + (uint64_t)ms * US_PER_MS);
}

// ---- presenting --------------------------------------------------------------

void GfxSetVBlankWait(int on) {
    ApplyDueEvents();
    VBlankWait = on != 0;
}

void BackendPresent(void) {
    LatchTimePasses();
    ApplyDueEvents();
    if (VBlankWait && VBlankAvailable) AdvanceClockTo(NextVBlankUs());
    else AdvanceClockTo(ClockUs + NO_VBLANK_PRESENT_US);
    LatchPresentDone();
}

// ---- input -------------------------------------------------------------------

void InputSetCursorVisible(int visible) {
    ApplyDueEvents();
    CursorVisible = visible;
}

void InputGetKeyStates(unsigned char states[256]) {
    ApplyDueEvents();
    LatchRead(&LatchedKeys, states);
}

int InputGetMouseButtons(void) {
    ApplyDueEvents();
    return LatchReadButtons();
}

void InputGetMousePos(int* x, int* y) {
    ApplyDueEvents();
    *x = MouseX;
    *y = MouseY;
}

void InputFlushChars(void) {
    ApplyDueEvents();
    TypedBytes.clear();
}

int InputNextChar(int take) {
    ApplyDueEvents();
    if (TypedBytes.empty()) return 0;
    int oldest = TypedBytes.front();
    if (take) TypedBytes.pop_front();
    return oldest;
}
