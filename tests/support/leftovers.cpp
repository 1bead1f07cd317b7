/*
 * Counts what this process still holds, from its child processes and its entries in /proc.
 */
#include "leftovers.h"

#include <dirent.h>
#include <errno.h>
#include <sys/wait.h>

#include <string>

#include "replay_harness.h"

// With WNOHANG a running child gives 0 and a finished one its id, so only ECHILD means none. A
// finished child is reaped by the asking, and a second call may then answer true.
bool NoChildLeft(void) { return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD; }

int SharedMappings(void) {
    static const std::string SharedAnonymous = "/dev/zero (deleted)";
    std::string maps = ReadFile("/proc/self/maps");
    int count = 0;
    for (size_t at = maps.find(SharedAnonymous); at != std::string::npos; at = maps.find(SharedAnonymous, at + 1))
        count++;
    return count;
}

int OpenFiles(void) {
    DIR* folder = opendir("/proc/self/fd");
    if (!folder) return -1;
    // Takes in ".", ".." and the descriptor opened for this very listing, so compare two counts
    // rather than read one alone.
    int count = 0;
    while (readdir(folder)) count++;
    closedir(folder);
    return count;
}
