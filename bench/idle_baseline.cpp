// The bare SDL2 program the editor's idle cost is measured against: a
// full-screen window whose surface gets a 320x240 frame scaled by
// SDL_BlitScaled and is presented 60 times a second. Runs until SIGTERM or
// the window is closed, then prints its presents and seconds.
#include <SDL.h>
#include <signal.h>
#include <stdio.h>

// One fixed frame is filled before the clock starts, and each pass then scales and presents that
// same frame, so the loop measures presenting without any drawing. The passes are paced against
// the start time until the signal handler's flag or a quit event ends them.
enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240, PRESENTS_PER_SECOND = 60 };

static volatile sig_atomic_t StopAsked;

static void AskStop(int) { StopAsked = 1; }

static void Present(SDL_Window* window, SDL_Surface* frame) {
    // Fetched again on each pass, since SDL replaces the surface when the window changes size.
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    // The largest whole scale that fits both ways, and at least 1: 1920x1080 gives min(6, 4) = 4,
    // so a 1280x960 picture at (320, 60).
    int scale = SDL_max(1, SDL_min(surface->w / SCREEN_WIDTH, surface->h / SCREEN_HEIGHT));
    SDL_Rect screen = {(surface->w - SCREEN_WIDTH * scale) / 2, (surface->h - SCREEN_HEIGHT * scale) / 2,
                       SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale};
    SDL_BlitScaled(frame, NULL, surface, &screen);
    SDL_UpdateWindowSurface(window);
}

int main(void) {
    signal(SIGTERM, AskStop);
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "idle_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect bounds = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window = SDL_CreateWindow("idle baseline", bounds.x, bounds.y, bounds.w, bounds.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, SCREEN_WIDTH, SCREEN_HEIGHT, 32, SDL_PIXELFORMAT_RGB888);
    if (!window || !frame || !SDL_GetWindowSurface(window)) {
        fprintf(stderr, "idle_baseline: no window surface: %s\n", SDL_GetError());
        return 1;
    }
    uint32_t* pixels = (uint32_t*)frame->pixels;
    // The flat index relies on rows without padding, 1280 bytes each. The product wraps at 32 bits
    // and its low 24 bits become the colour.
    for (int at = 0; at < SCREEN_WIDTH * SCREEN_HEIGHT; at++) pixels[at] = (uint32_t)at * 2654435761u & 0xFFFFFF;

    long long presents = 0;
    uint64_t start = SDL_GetTicks64();
    bool closed = false;
    while (!StopAsked && !closed) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) closed = true;
        Present(window, frame);
        presents++;
        // Counted from the start, so rounding never adds up: presents 1, 2 and 3 are due at 16, 33
        // and 50 ms. A late pass goes on without waiting.
        uint64_t due = start + (uint64_t)presents * 1000 / PRESENTS_PER_SECOND, now = SDL_GetTicks64();
        if (due > now) SDL_Delay((uint32_t)(due - now));
    }
    double seconds = (SDL_GetTicks64() - start) / 1000.0;
    printf("presents %lld\nseconds %.3f\n", presents, seconds);
    SDL_FreeSurface(frame);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
