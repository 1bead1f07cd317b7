// Control of the headless replay backend, for its runner and for tests.
#pragma once
#include <stdint.h>
#include <string>

// The runner's exit status when it had to close the window itself, or give up waiting after.
enum { EXIT_CLOSED_BY_RUNNER = 3 };
// How long after the script's last line the runner closes the window itself, in virtual time.
enum { REPLAY_CLOSE_AFTER_MS = 60000 };

// Parses a script; on a broken line returns false with "line N: why" in error.
bool ReplayLoadScript(const std::string& text, std::string* error);
void ReplaySetVBlankAvailable(bool available); // false: presents never wait (--no-vblank)
void ReplaySetClockStart(uint32_t ms);
// True when the runner closed the window itself, REPLAY_CLOSE_AFTER_MS after the last line.
bool ReplayClosedByRunner(void);
