// Work that may run away (a decoder on a hostile file), done in a child process
// that can be stopped from outside.
#pragma once
#include <stddef.h>

enum {
    BOUNDED_CPU_SECONDS = 2,
    BOUNDED_WALL_MILLISECONDS = 5000,
    BOUNDED_MEMORY_BYTES = 200 * 1024 * 1024, // beyond what the process holds at the call
};

// Runs work(shared, context) in a forked child, which ends as soon as work
// returns, with no exit handlers run. The child is stopped when it has used
// BOUNDED_CPU_SECONDS of CPU time or BOUNDED_WALL_MILLISECONDS have passed,
// and it cannot take more than BOUNDED_MEMORY_BYTES more memory. work writes
// its result into sharedBytes of zeroed memory shared with the caller.
// Returns that memory when work returned true within the bounds, for the
// caller to read and free with BoundedRunFree; null otherwise, with nothing left
// behind (no child, no shared memory). The child must touch nothing it shares
// with the caller but the shared memory and its own open files: no window, no
// display connection.
void* BoundedRun(size_t sharedBytes, bool (*work)(void* shared, void* context), void* context);
void BoundedRunFree(void* shared, size_t sharedBytes);
// Called by work, in the child, from however deep: ends the child at once, with no result.
[[noreturn]] void BoundedRunGiveUp(void);
