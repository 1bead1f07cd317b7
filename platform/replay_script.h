// The replay's script: each line a time in whole milliseconds, a verb and its
// arguments, read into the events the headless backend applies in time order.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

enum ReplayEventKind {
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
    ReplayEventKind kind;
    int x, y;          // move: the pointer; press, release: the button bit; keys: the code
    std::string bytes; // typed bytes, or the shot's file name
};

static const uint64_t US_PER_MS = 1000;

// The script's events in order; on a broken line false with "line N: why" in error.
bool ParseReplayScript(const std::string& text, std::vector<ReplayEvent>* events, std::string* error);
