// Pass cost, headless: the editor runs on the replay backend through a script
// that visits the menu, weapons, sprites (stage 1) and bones screens; every
// present is timed in process CPU time. Between the screens it runs passes that
// only clear the screen and present it, so both are measured side by side.
// Linked with -Wl,--wrap= for the mangled names of GfxPresent, MeasureFlipRate,
// WeaponScreen, SpriteScreen and BoneScreen. Usage: pass_cost [ROUNDS]
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor.h"
#include "platform.h"
#include "replay.h"

enum Phase { PHASE_START_UP, PHASE_CLEAR, PHASE_MENU, PHASE_WEAPONS, PHASE_SPRITES, PHASE_BONES, PHASE_COUNT };
static const char* const PhaseNames[PHASE_COUNT] = {
    "start-up", "clear and present only", "main menu", "weapons", "sprites (stage 1)", "bones",
};

enum {
    DEFAULT_ROUNDS = 3,
    CLEAR_PASSES = 400,    // 1 virtual ms each with --no-vblank
    SCREEN_STAY_MS = 6000, // about 370 passes at the 16 ms pacing
    MENU_STAY_MS = 3000,
    CLICK_MS = 30,
    SETTLE_MS = 600, // room for the clear passes before a screen
    FIRST_EVENT_MS = 1100,
    BONES_TARGET_RATIO = 20,
};

static Phase CurrentPhase = PHASE_START_UP;
static long long LastPresentNs = -1; // -1: the next present starts a new interval
static std::vector<long long> PassNs[PHASE_COUNT];

// The linker's names for the wrapped routines and the originals behind them.
void RealGfxPresent(void) __asm__("__real__Z10GfxPresentv");
void RealMeasureFlipRate(void) __asm__("__real__Z15MeasureFlipRatev");
int RealWeaponScreen(void) __asm__("__real__Z12WeaponScreenv");
int RealSpriteScreen(void) __asm__("__real__Z12SpriteScreenv");
int RealBoneScreen(void) __asm__("__real__Z10BoneScreenv");
void TimedGfxPresent(void) __asm__("__wrap__Z10GfxPresentv");
void MarkStartUpDone(void) __asm__("__wrap__Z15MeasureFlipRatev");
int TimedWeaponScreen(void) __asm__("__wrap__Z12WeaponScreenv");
int TimedSpriteScreen(void) __asm__("__wrap__Z12SpriteScreenv");
int TimedBoneScreen(void) __asm__("__wrap__Z10BoneScreenv");

static long long CpuNs(void) {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void EnterPhase(Phase phase) {
    CurrentPhase = phase;
    LastPresentNs = -1;
}

void TimedGfxPresent(void) {
    RealGfxPresent();
    long long now = CpuNs();
    if (LastPresentNs >= 0) PassNs[CurrentPhase].push_back(now - LastPresentNs);
    LastPresentNs = now;
}

static void RunClearPasses(void) {
    Phase before = CurrentPhase;
    EnterPhase(PHASE_CLEAR);
    for (int pass = 0; pass < CLEAR_PASSES; pass++) {
        GfxClearTarget();
        GfxPresent();
    }
    EnterPhase(before);
}

void MarkStartUpDone(void) {
    RealMeasureFlipRate();
    EnterPhase(PHASE_MENU);
}

static int RunScreen(Phase phase, int (*screen)(void)) {
    RunClearPasses();
    EnterPhase(phase);
    int result = screen();
    EnterPhase(PHASE_MENU);
    return result;
}

int TimedWeaponScreen(void) { return RunScreen(PHASE_WEAPONS, RealWeaponScreen); }
int TimedSpriteScreen(void) { return RunScreen(PHASE_SPRITES, RealSpriteScreen); }
int TimedBoneScreen(void) { return RunScreen(PHASE_BONES, RealBoneScreen); }

struct Visit {
    int menuRowY;
    int stayX, stayY; // weapons: on the first mount's row, which shows its help and the walking suit
};
static const Visit Visits[] = {{55, 150, 35}, {65, 100, 120}, {85, 200, 120}};

static void AddEvent(std::string& script, long long ms, const std::string& event) {
    script += std::to_string(ms) + " " + event + "\n";
}

static void AddClick(std::string& script, long long& ms, int x, int y, const char* button) {
    AddEvent(script, ms, "move " + std::to_string(x) + " " + std::to_string(y));
    AddEvent(script, ms, std::string("press ") + button);
    ms += CLICK_MS;
    AddEvent(script, ms, std::string("release ") + button);
}

static std::string BuildScript(int rounds) {
    std::string script = "# menu, weapons, sprites and bones, again and again\n";
    long long ms = FIRST_EVENT_MS;
    AddEvent(script, ms, "move 200 200");
    for (int round = 0; round < rounds; round++) {
        for (const Visit& visit : Visits) {
            ms += MENU_STAY_MS;
            AddClick(script, ms, 20, visit.menuRowY, "left");
            AddEvent(script, ms, "move " + std::to_string(visit.stayX) + " " + std::to_string(visit.stayY));
            ms += SETTLE_MS + SCREEN_STAY_MS;
            AddClick(script, ms, visit.stayX, visit.stayY, "right");
            AddEvent(script, ms, "move 200 200");
        }
    }
    ms += MENU_STAY_MS;
    AddEvent(script, ms, "keydown 1");
    return script;
}

static double MedianUs(std::vector<long long> samples) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2] / 1000.0;
}

static double MeanUs(const std::vector<long long>& samples) {
    if (samples.empty()) return 0;
    long long sum = 0;
    for (long long sample : samples) sum += sample;
    return sum / 1000.0 / (double)samples.size();
}

int main(int argc, char** argv) {
    int rounds = argc > 1 ? atoi(argv[1]) : DEFAULT_ROUNDS;
    if (rounds < 1) rounds = DEFAULT_ROUNDS;
    std::string error;
    if (!ReplayLoadScript(BuildScript(rounds), &error)) {
        fprintf(stderr, "pass_cost: %s\n", error.c_str());
        return 1;
    }
    ReplaySetVBlankAvailable(false);
    char commandLine[] = "";
    if (WinMain(nullptr, nullptr, commandLine, 0) != 0) {
        fprintf(stderr, "pass_cost: the editor did not start\n");
        return 1;
    }
    double clearUs = MedianUs(PassNs[PHASE_CLEAR]);
    printf("  %-24s %7s %11s %9s %7s\n", "pass", "passes", "median us", "mean us", "ratio");
    for (int phase = PHASE_CLEAR; phase < PHASE_COUNT; phase++) {
        double medianUs = MedianUs(PassNs[phase]);
        printf("  %-24s %7zu %11.1f %9.1f %6.1fx\n", PhaseNames[phase], PassNs[phase].size(), medianUs,
               MeanUs(PassNs[phase]), clearUs > 0 ? medianUs / clearUs : 0);
    }
    double ratio = clearUs > 0 ? MedianUs(PassNs[PHASE_BONES]) / clearUs : 0;
    bool met = ratio > 0 && ratio <= BONES_TARGET_RATIO;
    printf("  bones pass %.1fx the clear-only pass; target at most %dx: %s\n", ratio, BONES_TARGET_RATIO,
           met ? "met" : "NOT MET");
    return 0;
}
