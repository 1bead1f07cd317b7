// Pass cost, headless: the editor starts on the replay backend and runs its menu
// and the weapons, sprites (stage 1) and bones screens through a script, round
// after round. Each round also times a memset of the 320x240 XRGB8888 frame (the
// floor) and passes that only clear the screen and present it, so all are
// measured side by side. A pass's cost is the CPU time of a stay on a screen over
// the presents it made. With --sprites-128 every sprite is cut 128x128.
// Usage: pass_cost [--sprites-128] [ROUNDS]
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor.h"
#include "platform.h"
#include "renderer.h"
#include "replay.h"

enum Phase { PHASE_MEMSET, PHASE_CLEAR, PHASE_MENU, PHASE_WEAPONS, PHASE_SPRITES, PHASE_BONES, PHASE_COUNT };
static const char* const PhaseNames[PHASE_COUNT] = {
    "memset of the frame", "clear and present only", "main menu", "weapons", "sprites (stage 1)", "bones",
};

enum {
    DEFAULT_ROUNDS = 5,
    MEMSETS = 4000,
    CLEAR_PASSES = 400,    // 1 virtual ms each with the vertical blank off
    SCREEN_STAY_MS = 6000, // about 370 passes at the 16 ms pacing
    MENU_STAY_MS = 3000,   // room for the clear passes before the menu's own
    CLICK_MS = 30,
    SETTLE_MS = 600,
    FIRST_EVENT_MS = 1100,
    BONES_TARGET_RATIO = 8,
    BONES_TARGET_RATIO_128 = 60,
    LARGE_SPRITE_SIZE = 128,
};

struct Visit {
    Phase phase;
    int (*screen)(void);
    int menuRowY;
    int stayX, stayY; // weapons: on the first mount's row, which shows its help and the walking suit
};
static const Visit Visits[] = {
    {PHASE_WEAPONS, WeaponScreen, 55, 150, 35},
    {PHASE_SPRITES, SpriteScreen, 65, 100, 120},
    {PHASE_BONES, BoneScreen, 85, 200, 120},
};

static uint32_t Frame[SCREEN_WIDTH * SCREEN_HEIGHT];

static long long CpuNs(void) {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1000000000LL + now.tv_nsec;
}

// Microseconds of CPU a pass took while routine ran, a present a pass.
static double TimePasses(void (*routine)(void)) {
    uint64_t presentsBefore = RendererPresentCount();
    long long before = CpuNs();
    routine();
    long long spent = CpuNs() - before;
    uint64_t passes = RendererPresentCount() - presentsBefore;
    return passes ? spent / 1000.0 / (double)passes : 0;
}

static double TimeMemset(void) {
    long long before = CpuNs();
    for (int i = 0; i < MEMSETS; i++) {
        memset(Frame, i & 1, sizeof Frame);
        __asm__ volatile("" : : "r"(Frame) : "memory"); // keeps every store
    }
    return (CpuNs() - before) / 1000.0 / MEMSETS;
}

static void ClearPasses(void) {
    for (int pass = 0; pass < CLEAR_PASSES; pass++) {
        GfxClearTarget();
        GfxPresent();
    }
}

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
    return script;
}

// Every sprite cut 128x128 from the texture, each whole inside the texture's 256x256.
static void CutLargeSprites(void) {
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        int32_t* rect = DefinitionTable[SECTION_SPRITES][sprite];
        rect[RECT_X] = std::clamp<int32_t>(rect[RECT_X], 0, LARGE_SPRITE_SIZE);
        rect[RECT_Y] = std::clamp<int32_t>(rect[RECT_Y], 0, LARGE_SPRITE_SIZE);
        rect[RECT_WIDTH] = LARGE_SPRITE_SIZE;
        rect[RECT_HEIGHT] = LARGE_SPRITE_SIZE;
    }
}

struct Spread {
    double median, low, high;
};

static Spread SpreadOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

static int (*CurrentScreen)(void);
static void RunMenu(void) { MainMenu(); }
static void RunScreen(void) {
    while (CurrentScreen() != -1) {
    }
}

int main(int argc, char** argv) {
    bool asRun = false, largeSprites = false;
    int rounds = DEFAULT_ROUNDS;
    for (int at = 1; at < argc; at++) {
        if (strcmp(argv[at], "--as-run") == 0) asRun = true;
        else if (strcmp(argv[at], "--sprites-128") == 0) largeSprites = true;
        else rounds = atoi(argv[at]) > 0 ? atoi(argv[at]) : DEFAULT_ROUNDS;
    }
    RendererDrawEveryFrame(!asRun);
    std::string error;
    if (!ReplayLoadScript(BuildScript(rounds), &error)) {
        fprintf(stderr, "pass_cost: %s\n", error.c_str());
        return 1;
    }
    ReplaySetVBlankAvailable(false);
    if (StartEditor() == -1) {
        fprintf(stderr, "pass_cost: the editor did not start\n");
        return 1;
    }
    MeasureFlipRate();
    if (ReadDefinitionFile() != 0) {
        fprintf(stderr, "pass_cost: run it in a folder holding the sample suit\n");
        return 1;
    }
    if (largeSprites) CutLargeSprites();
    if (LoadTextureAndSprites() != 0) return 1;

    // Per round: each phase's mean pass, the menu's over its three stays.
    std::vector<double> us[PHASE_COUNT];
    for (int round = 0; round < rounds; round++) {
        double menuSum = 0, clearSum = 0;
        for (const Visit& visit : Visits) {
            clearSum += TimePasses(ClearPasses);
            menuSum += TimePasses(RunMenu);
            CurrentScreen = visit.screen;
            us[visit.phase].push_back(TimePasses(RunScreen));
        }
        us[PHASE_MEMSET].push_back(TimeMemset());
        us[PHASE_CLEAR].push_back(clearSum / 3);
        us[PHASE_MENU].push_back(menuSum / 3);
    }
    SysShutdown();

    // Each figure: the median round and the range of all rounds; ratios per round.
    auto ratios = [&](Phase phase, Phase base) {
        std::vector<double> perRound;
        for (int round = 0; round < rounds; round++) perRound.push_back(us[phase][round] / us[base][round]);
        return SpreadOf(perRound);
    };
    printf("  %s, %s, %d rounds: median (range)\n", largeSprites ? "every sprite cut 128x128" : "the sample suit",
           asRun ? "repeated frames left undrawn" : "every frame drawn", rounds);
    printf("  %-24s %22s %22s %22s\n", "pass", "CPU us", "x memset", "x clear and present");
    for (int phase = PHASE_MEMSET; phase < PHASE_COUNT; phase++) {
        Spread time = SpreadOf(us[phase]);
        Spread floor = ratios((Phase)phase, PHASE_MEMSET), clear = ratios((Phase)phase, PHASE_CLEAR);
        printf("  %-24s %7.1f (%5.1f-%6.1f) %6.1fx (%5.1f-%5.1f) %6.1fx (%5.1f-%5.1f)\n", PhaseNames[phase],
               time.median, time.low, time.high, floor.median, floor.low, floor.high, clear.median, clear.low,
               clear.high);
    }
    Spread bones = ratios(PHASE_BONES, PHASE_MEMSET);
    int target = largeSprites ? BONES_TARGET_RATIO_128 : BONES_TARGET_RATIO;
    if (asRun) {
        printf("  bones pass %.1fx (%.1f-%.1f) a memset of the frame as the editor runs (the target is judged with "
               "every frame drawn)\n", bones.median, bones.low, bones.high);
    } else {
        printf("  bones pass %.1fx (%.1f-%.1f) a memset of the frame; target at most %dx: %s\n", bones.median,
               bones.low, bones.high, target, bones.median <= target ? "met" : "NOT MET");
    }
    return 0;
}
