// A preload library for the real editor (LD_PRELOAD): it watches the frames
// handed to SDL and notes when the first main-menu frame was presented, the
// first and the last presents before it, how many presents followed, and the
// time spent in SDL's set-up calls before it.
// The menu frame is the first one with the blue of the title "MENU" in its
// rows. Environment: BENCH_LAUNCH_US, the wall-clock microsecond at which the
// editor was started; BENCH_PROBE_DIR, where it writes "menu-shown" at the
// first menu frame and "probe.txt" at exit.
#include <SDL.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <string>

enum {
    SCREEN_WIDTH = 320,
    TITLE_TOP = 10,
    TITLE_BOTTOM = 20,
    TITLE_LEFT = 10,
    TITLE_RIGHT = 40,
};
static const uint32_t TitleBlue = 0x0000FF;
static const uint32_t RgbMask = 0xFFFFFF;

static long long FirstPresentUs = -1;
static long long LastPresentBeforeMenuUs = -1;
static long long MenuShownUs = -1;
static long long LastPresentUs = -1;
static long long PresentsAfterMenu;
static bool MenuFramePending;
enum SetUpCall { SET_UP_INIT, SET_UP_WINDOW, SET_UP_RENDERER, SET_UP_CALL_COUNT };
static const char* const SetUpCallKeys[SET_UP_CALL_COUNT] = {"sdl_init_us", "create_window_us", "create_renderer_us"};
static long long SetUpUs[SET_UP_CALL_COUNT];

static long long NowUs(void) {
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

static std::string ProbePath(const char* name) {
    const char* dir = getenv("BENCH_PROBE_DIR");
    return std::string(dir ? dir : ".") + "/" + name;
}

static bool HoldsTitle(const void* pixels, int pitch) {
    for (int y = TITLE_TOP; y < TITLE_BOTTOM; y++) {
        const uint32_t* row = (const uint32_t*)((const char*)pixels + (size_t)y * pitch);
        for (int x = TITLE_LEFT; x < TITLE_RIGHT; x++)
            if ((row[x] & RgbMask) == TitleBlue) return true;
    }
    return false;
}

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

extern "C" int SDL_Init(Uint32 flags) {
    static auto real = (int (*)(Uint32))Real("SDL_Init");
    long long start = NowUs();
    int result = real(flags);
    SetUpUs[SET_UP_INIT] += NowUs() - start;
    return result;
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static auto real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32)) Real("SDL_CreateWindow");
    long long start = NowUs();
    SDL_Window* window = real(title, x, y, w, h, flags);
    SetUpUs[SET_UP_WINDOW] += NowUs() - start;
    return window;
}

extern "C" SDL_Renderer* SDL_CreateRenderer(SDL_Window* window, int index, Uint32 flags) {
    static auto real = (SDL_Renderer * (*)(SDL_Window*, int, Uint32)) Real("SDL_CreateRenderer");
    long long start = NowUs();
    SDL_Renderer* renderer = real(window, index, flags);
    if (MenuShownUs < 0) SetUpUs[SET_UP_RENDERER] += NowUs() - start;
    return renderer;
}

extern "C" int SDL_UpdateTexture(SDL_Texture* texture, const SDL_Rect* rect, const void* pixels, int pitch) {
    static auto real = (int (*)(SDL_Texture*, const SDL_Rect*, const void*, int))Real("SDL_UpdateTexture");
    if (MenuShownUs < 0 && !rect && pixels && pitch >= SCREEN_WIDTH * (int)sizeof(uint32_t) && HoldsTitle(pixels, pitch))
        MenuFramePending = true;
    return real(texture, rect, pixels, pitch);
}

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static auto real = (void (*)(SDL_Renderer*))Real("SDL_RenderPresent");
    real(renderer);
    long long now = NowUs();
    if (FirstPresentUs < 0) FirstPresentUs = now;
    LastPresentUs = now;
    if (MenuShownUs >= 0) {
        PresentsAfterMenu++;
    } else if (MenuFramePending) {
        MenuShownUs = now;
        FILE* marker = fopen(ProbePath("menu-shown").c_str(), "w");
        if (marker) fclose(marker);
    } else {
        LastPresentBeforeMenuUs = now;
    }
}

__attribute__((destructor)) static void WriteProbeReport(void) {
    const char* launch = getenv("BENCH_LAUNCH_US");
    FILE* report = fopen(ProbePath("probe.txt").c_str(), "w");
    if (!report) return;
    fprintf(report, "launch_us %s\nfirst_present_us %lld\nlast_present_before_menu_us %lld\n",
            launch ? launch : "-1", FirstPresentUs, LastPresentBeforeMenuUs);
    fprintf(report, "menu_shown_us %lld\nlast_present_us %lld\npresents_after_menu %lld\n", MenuShownUs,
            LastPresentUs, PresentsAfterMenu);
    for (int call = 0; call < SET_UP_CALL_COUNT; call++) fprintf(report, "%s %lld\n", SetUpCallKeys[call], SetUpUs[call]);
    fclose(report);
}
