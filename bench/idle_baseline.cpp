// The least a program can do to show a 320x240 screen through SDL2 the way
// the editor's real backend does: a full-screen window, a streaming texture
// scaled by a whole number, one upload and present a pass, then a sleep as
// long as the main menu's. Runs until SIGTERM or the window is closed, then
// prints its presents and seconds. Usage: idle_baseline [SLEEP_MS]
#include <SDL.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240, MENU_SLEEP_MS = 20 };

static volatile sig_atomic_t StopAsked;

static void AskStop(int) { StopAsked = 1; }

int main(int argc, char** argv) {
    int sleepMs = argc > 1 ? atoi(argv[1]) : MENU_SLEEP_MS;
    signal(SIGTERM, AskStop);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "idle_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Rect bounds = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window = SDL_CreateWindow("idle baseline", bounds.x, bounds.y, bounds.w, bounds.h,
                                          SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC) : NULL;
    if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        fprintf(stderr, "idle_baseline: %s\n", SDL_GetError());
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, SCREEN_WIDTH, SCREEN_HEIGHT);
    SDL_RenderSetIntegerScale(renderer, SDL_TRUE);
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                             SCREEN_WIDTH, SCREEN_HEIGHT);
    static uint32_t pixels[SCREEN_WIDTH * SCREEN_HEIGHT];
    for (int at = 0; at < SCREEN_WIDTH * SCREEN_HEIGHT; at++) pixels[at] = (uint32_t)at * 2654435761u & 0xFFFFFF;

    long long presents = 0;
    uint64_t start = SDL_GetTicks64();
    bool closed = false;
    while (!StopAsked && !closed) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) closed = true;
        SDL_UpdateTexture(texture, NULL, pixels, SCREEN_WIDTH * (int)sizeof(uint32_t));
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        SDL_RenderCopy(renderer, texture, NULL, NULL);
        SDL_RenderPresent(renderer);
        presents++;
        SDL_Delay((uint32_t)sleepMs);
    }
    double seconds = (SDL_GetTicks64() - start) / 1000.0;
    printf("presents %lld\nseconds %.3f\n", presents, seconds);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
