// The least a program can do to show a 320x240 screen through SDL2 the way
// the editor's real backend does: a full-screen window whose surface gets the
// screen scaled by a whole number and centred in black borders, one present a
// pass, then a sleep as long as the main menu's. Runs until SIGTERM or the
// window is closed, then prints its presents and seconds.
// Usage: idle_baseline [SLEEP_MS]
#include <SDL.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240, MENU_SLEEP_MS = 20 };

static volatile sig_atomic_t StopAsked;

static void AskStop(int) { StopAsked = 1; }

static void Present(SDL_Window* window, const uint32_t* pixels) {
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (!surface) return;
    int scale = SDL_max(1, SDL_min(surface->w / SCREEN_WIDTH, surface->h / SCREEN_HEIGHT));
    SDL_Rect screen = {(surface->w - SCREEN_WIDTH * scale) / 2, (surface->h - SCREEN_HEIGHT * scale) / 2,
                       SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale};
    const SDL_Rect borders[] = {
        {0, 0, surface->w, screen.y},
        {0, screen.y + screen.h, surface->w, surface->h - screen.y - screen.h},
        {0, screen.y, screen.x, screen.h},
        {screen.x + screen.w, screen.y, surface->w - screen.x - screen.w, screen.h},
    };
    SDL_FillRects(surface, borders, SDL_arraysize(borders), 0);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        char* first = (char*)surface->pixels + (size_t)(screen.y + y * scale) * surface->pitch +
                      screen.x * sizeof(uint32_t);
        uint32_t* out = (uint32_t*)first;
        for (int x = 0; x < SCREEN_WIDTH; x++)
            for (int copy = 0; copy < scale; copy++) *out++ = pixels[y * SCREEN_WIDTH + x];
        for (int copy = 1; copy < scale; copy++)
            memcpy(first + (size_t)copy * surface->pitch, first, screen.w * sizeof(uint32_t));
    }
    SDL_UpdateWindowSurface(window);
}

int main(int argc, char** argv) {
    int sleepMs = argc > 1 ? atoi(argv[1]) : MENU_SLEEP_MS;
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
    SDL_Surface* surface = window ? SDL_GetWindowSurface(window) : NULL;
    if (!surface || surface->format->format != SDL_PIXELFORMAT_RGB888) {
        fprintf(stderr, "idle_baseline: no XRGB8888 window surface: %s\n", SDL_GetError());
        return 1;
    }
    static uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
    for (int at = 0; at < SCREEN_WIDTH * SCREEN_HEIGHT; at++) pixels[at] = (uint32_t)at * 2654435761u & 0xFFFFFF;

    long long presents = 0;
    uint64_t start = SDL_GetTicks64();
    bool closed = false;
    while (!StopAsked && !closed) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) closed = true;
        Present(window, pixels);
        presents++;
        SDL_Delay((uint32_t)sleepMs);
    }
    double seconds = (SDL_GetTicks64() - start) / 1000.0;
    printf("presents %lld\nseconds %.3f\n", presents, seconds);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
