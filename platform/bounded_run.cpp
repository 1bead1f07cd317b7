// A child process under setrlimit bounds, its result in shared memory.
#include "bounded_run.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// What the process holds now: its address space and its data, in bytes.
static bool HeldMemory(rlim_t& addressSpace, rlim_t& data) {
    FILE* status = fopen("/proc/self/status", "re");
    if (!status) return false;
    unsigned long kilobytes;
    int found = 0;
    char line[256];
    while (fgets(line, sizeof line, status)) {
        if (sscanf(line, "VmSize: %lu kB", &kilobytes) == 1) addressSpace = (rlim_t)kilobytes * 1024, found++;
        if (sscanf(line, "VmData: %lu kB", &kilobytes) == 1) data = (rlim_t)kilobytes * 1024, found++;
    }
    fclose(status);
    return found == 2;
}

// Never above a hard limit already set, which could not be raised.
static void Limit(int resource, rlim_t soft, rlim_t hard) {
    rlimit limit;
    if (getrlimit(resource, &limit) == 0 && limit.rlim_max != RLIM_INFINITY) {
        if (hard > limit.rlim_max) hard = limit.rlim_max;
        if (soft > hard) soft = hard;
    }
    limit.rlim_cur = soft;
    limit.rlim_max = hard;
    setrlimit(resource, &limit);
}

enum { RESULT_STATUS = 0, NO_RESULT_STATUS = 1 };

// Past the soft CPU limit SIGXCPU ends the child, past the hard one SIGKILL.
[[noreturn]] static void RunChild(void* shared, bool (*work)(void*, void*), void* context, rlim_t addressSpace,
                                  rlim_t data) {
    signal(SIGXCPU, SIG_DFL);
    sigset_t xcpu;
    sigemptyset(&xcpu);
    sigaddset(&xcpu, SIGXCPU);
    sigprocmask(SIG_UNBLOCK, &xcpu, nullptr);
    Limit(RLIMIT_CORE, 0, 0);
    Limit(RLIMIT_CPU, BOUNDED_CPU_SECONDS, BOUNDED_CPU_SECONDS + 1);
    Limit(RLIMIT_AS, addressSpace + BOUNDED_MEMORY_BYTES, addressSpace + BOUNDED_MEMORY_BYTES);
    Limit(RLIMIT_DATA, data + BOUNDED_MEMORY_BYTES, data + BOUNDED_MEMORY_BYTES);
    _exit(work(shared, context) ? RESULT_STATUS : NO_RESULT_STATUS);
}

static int64_t NowMilliseconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

// Waits for the child to end, looking every millisecond, and kills it at the
// wall-clock bound; always reaps it. True when work returned true.
static bool Reaped(pid_t child) {
    enum { LOOK_NANOSECONDS = 1000000 };
    int64_t deadline = NowMilliseconds() + BOUNDED_WALL_MILLISECONDS;
    int status;
    for (;;) {
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) break;
        if (ended < 0 && errno != EINTR) return false;
        if (NowMilliseconds() >= deadline) {
            kill(child, SIGKILL);
            while (waitpid(child, &status, 0) < 0)
                if (errno != EINTR) return false;
            break;
        }
        timespec nap = {0, LOOK_NANOSECONDS};
        nanosleep(&nap, nullptr);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == RESULT_STATUS;
}

void* BoundedRun(size_t sharedBytes, bool (*work)(void* shared, void* context), void* context) {
    void* shared = mmap(nullptr, sharedBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (shared == MAP_FAILED) return nullptr;
    rlim_t addressSpace = 0, data = 0;
    pid_t child = HeldMemory(addressSpace, data) ? fork() : -1;
    if (child == 0) RunChild(shared, work, context, addressSpace, data);
    if (child < 0 || !Reaped(child)) {
        BoundedRunFree(shared, sharedBytes);
        return nullptr;
    }
    return shared;
}

void BoundedRunFree(void* shared, size_t sharedBytes) { munmap(shared, sharedBytes); }

void BoundedRunGiveUp(void) { _exit(NO_RESULT_STATUS); }
