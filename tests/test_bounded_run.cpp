// Work in a bounded child process: a result comes back through the shared
// memory; work that spins, sleeps, grows, crashes or fails gives none, is
// stopped within its bound, and leaves no child, no shared memory and no open
// file behind.
#include <signal.h>
#include <sys/resource.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "bounded_run.h"
#include "case_table.h"
#include "leftovers.h"

enum { SHARED_BYTES = 1 << 20, MEGABYTE = 1 << 20, GROWTH_BYTES = 2 * BOUNDED_MEMORY_BYTES };
static const char Answer[] = "decoded";

static bool Answers(void* shared, void*) {
    memcpy(shared, Answer, sizeof Answer);
    return true;
}

static bool Fails(void* shared, void*) {
    memcpy(shared, Answer, sizeof Answer);
    return false;
}

static bool Spins(void*, void*) {
    for (volatile unsigned long turn = 0;; turn++) {}
}

static bool Sleeps(void*, void*) {
    for (;;) pause();
}

// Grows by touched megabytes up to twice the memory bound.
static bool Grows(void* shared, void*) {
    for (size_t grown = 0; grown < GROWTH_BYTES; grown += MEGABYTE) {
        char* more = (char*)malloc(MEGABYTE);
        if (!more) return false;
        memset(more, 1, MEGABYTE);
    }
    memcpy(shared, Answer, sizeof Answer);
    return true;
}

static bool Crashes(void*, void*) {
    raise(SIGSEGV);
    return true;
}

// The CPU time of the children reaped so far, in seconds.
static double ChildrenCpuSeconds(void) {
    rusage usage;
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

static double NowSeconds(void) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct RunCase {
    const char* label;
    bool (*work)(void*, void*);
    double boundSeconds; // by when the call must have returned
};

using BoundedRunOf = testing::TestWithParam<RunCase>;

TEST_P(BoundedRunOf, GivesNoResultWithinItsBoundAndLeavesNothing) {
    const RunCase& c = GetParam();
    int mappings = SharedMappings(), files = OpenFiles();
    double start = NowSeconds(), cpuBefore = ChildrenCpuSeconds();
    void* result = BoundedRun(SHARED_BYTES, c.work, nullptr);
    double took = NowSeconds() - start;
    EXPECT_EQ(result, nullptr);
    EXPECT_LT(took, c.boundSeconds);
    // the soft limit's signal, or at worst the hard limit's kill a second later
    EXPECT_LT(ChildrenCpuSeconds() - cpuBefore, BOUNDED_CPU_SECONDS + 1.5);
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(SharedMappings(), mappings);
    EXPECT_EQ(OpenFiles(), files);
}

// Whichever bound comes first stops the child: on a busy machine a spinning child
// gets so little of a processor that the wall clock's bound can come before the
// CPU's. The margin is for a loaded machine, not a measure of speed.
static const double WallBoundSeconds = BOUNDED_WALL_MILLISECONDS / 1000.0 + 2;

INSTANTIATE_TEST_SUITE_P(EveryOverrun, BoundedRunOf, testing::Values(
    RunCase{"work that spins", Spins, WallBoundSeconds},
    RunCase{"work that sleeps", Sleeps, WallBoundSeconds},
    // (under the address sanitizer a refused allocation can hang its report until the wall clock's bound)
    RunCase{"work that grows past the memory bound", Grows, WallBoundSeconds},
    RunCase{"work that crashes", Crashes, 2},
    RunCase{"work that fails", Fails, 2}));

TEST(BoundedRun, HandsBackTheResultAndItsMemoryIsFreed) {
    int mappings = SharedMappings(), files = OpenFiles();
    void* result = BoundedRun(SHARED_BYTES, Answers, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_STREQ((const char*)result, Answer);
    EXPECT_EQ(SharedMappings(), mappings + 1);
    BoundedRunFree(result, SHARED_BYTES);
    EXPECT_TRUE(NoChildLeft());
    EXPECT_EQ(SharedMappings(), mappings);
    EXPECT_EQ(OpenFiles(), files);
}
