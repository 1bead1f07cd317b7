// A preload library for the real editor (LD_PRELOAD): it watches the frames
// presented through the window surface and notes when the first main-menu
// frame was presented, the first and the last presents before it, how many
// presents followed, and the time spent in SDL's set-up calls before it.
// The menu frame is the first one with the blue of the title "MENU" in its
// rows of the screen, scaled by a whole number and centred in the window.
// Environment: BENCH_LAUNCH_US, the wall-clock microsecond at which the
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
    SCREEN_HEIGHT = 240,
    TITLE_TOP = 10,
    TITLE_BOTTOM = 20,
    TITLE_LEFT = 10,
    TITLE_RIGHT = 40,
};

static long long FirstPresentUs = -1;
static long long LastPresentBeforeMenuUs = -1;
static long long MenuShownUs = -1;
static long long LastPresentUs = -1;
static long long PresentsAfterMenu;
enum SetUpCall { SET_UP_INIT, SET_UP_WINDOW, SET_UP_SURFACE, SET_UP_CALL_COUNT };
static const char* const SetUpCallKeys[SET_UP_CALL_COUNT] = {"sdl_init_us", "create_window_us", "window_surface_us"};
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

static uint32_t PixelAt(const SDL_Surface* surface, int x, int y) {
    const char* row = (const char*)surface->pixels + (size_t)y * surface->pitch;
    if (surface->format->BytesPerPixel == sizeof(uint16_t)) return ((const uint16_t*)row)[x];
    return ((const uint32_t*)row)[x];
}

static bool HoldsTitle(const SDL_Surface* surface) {
    int bytes = surface->format->BytesPerPixel;
    if (bytes != (int)sizeof(uint16_t) && bytes != (int)sizeof(uint32_t)) return false;
    int scale = SDL_max(1, SDL_min(surface->w / SCREEN_WIDTH, surface->h / SCREEN_HEIGHT));
    int left = (surface->w - SCREEN_WIDTH * scale) / 2, top = (surface->h - SCREEN_HEIGHT * scale) / 2;
    uint32_t blue = SDL_MapRGB(surface->format, 0, 0, 255);
    for (int y = TITLE_TOP; y < TITLE_BOTTOM; y++)
        for (int x = TITLE_LEFT; x < TITLE_RIGHT; x++)
            if (PixelAt(surface, left + x * scale, top + y * scale) == blue) return true;
    return false;
}

static void* Real(const char* name) { return dlsym(RTLD_NEXT, name); }

// Time spent before the menu frame in a set-up call.
static void AddSetUpTime(SetUpCall call, long long start) {
    if (MenuShownUs < 0) SetUpUs[call] += NowUs() - start;
}

extern "C" int SDL_Init(Uint32 flags) {
    static auto real = (int (*)(Uint32))Real("SDL_Init");
    long long start = NowUs();
    int result = real(flags);
    AddSetUpTime(SET_UP_INIT, start);
    return result;
}

extern "C" SDL_Window* SDL_CreateWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
    static auto real = (SDL_Window * (*)(const char*, int, int, int, int, Uint32)) Real("SDL_CreateWindow");
    long long start = NowUs();
    SDL_Window* window = real(title, x, y, w, h, flags);
    AddSetUpTime(SET_UP_WINDOW, start);
    return window;
}

extern "C" void SDL_ShowWindow(SDL_Window* window) {
    static auto real = (void (*)(SDL_Window*))Real("SDL_ShowWindow");
    long long start = NowUs();
    real(window);
    AddSetUpTime(SET_UP_WINDOW, start);
}

static SDL_Surface* RealWindowSurface(SDL_Window* window) {
    static auto real = (SDL_Surface * (*)(SDL_Window*)) Real("SDL_GetWindowSurface");
    return real(window);
}

extern "C" SDL_Surface* SDL_GetWindowSurface(SDL_Window* window) {
    long long start = NowUs();
    SDL_Surface* surface = RealWindowSurface(window);
    AddSetUpTime(SET_UP_SURFACE, start);
    return surface;
}

extern "C" int SDL_UpdateWindowSurface(SDL_Window* window) {
    static auto real = (int (*)(SDL_Window*))Real("SDL_UpdateWindowSurface");
    SDL_Surface* surface = RealWindowSurface(window);
    bool menuFrame = MenuShownUs < 0 && surface && HoldsTitle(surface);
    int result = real(window);
    long long now = NowUs();
    if (FirstPresentUs < 0) FirstPresentUs = now;
    LastPresentUs = now;
    if (MenuShownUs >= 0) {
        PresentsAfterMenu++;
    } else if (menuFrame) {
        MenuShownUs = now;
        FILE* marker = fopen(ProbePath("menu-shown").c_str(), "w");
        if (marker) fclose(marker);
    } else {
        LastPresentBeforeMenuUs = now;
    }
    return result;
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
