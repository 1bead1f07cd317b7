// The real backend: an SDL2 window showing the software renderer's visible
// screen (vid_sdl.cpp), keyboard and mouse input (in_sdl.cpp), the X server's
// answers SDL does not give (x11_probe.cpp); here start-up, the pump and the clocks.
#include <SDL.h>
#include <stdio.h>
#include <string.h>

#include "backend.h"
#include "backend_sdl.h"
#include "input_latch.h"
#include "renderer.h"

enum { INPUT_POLL_MS = 10 };

void SysSetLogOutput(int on) {
    (void)on;
}

// SDL falls back to drivers that show nothing when no display can be reached.
static bool HasRealDisplay(void) {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && strcmp(driver, "offscreen") != 0 && strcmp(driver, "dummy") != 0;
}

int SysStartup(void) {
    // Else SDL puts an OpenGL renderer behind the window surface.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        fprintf(stderr, "as-editor: cannot open the display: %s\n", SDL_GetError());
        return -1;
    }
    if (!HasRealDisplay()) {
        fprintf(stderr, "as-editor: cannot open the display: no display to show a window on\n");
        SDL_Quit();
        return -1;
    }
    if (RendererStart() != 0) {
        SDL_Quit();
        return -1;
    }
    if (OpenWindow() != 0) {
        RendererStop();
        SDL_Quit();
        return -1;
    }
    StartTypedText();
    RendererSetColourFormat(COLOUR_RGB565);
    RendererResetTarget();
    SDL_StartTextInput();
    PresentVisible();
    return 0;
}

// SDL's teardown of a window that another client destroyed waits for X events
// that never come (under a window manager, its unmapping): the process ends
// without it, the X server having let go of the window already.
int SysShutdown(void) {
    StopTypedText();
    RendererStop();
    NoteWindowGone();
    if (DestroyedByOtherClient()) return 0;
    SDL_StopTextInput();
    CloseDisplay();
    SDL_Quit();
    return 0;
}

// The wait looks up now and then whether the window is still there, since its
// destruction by another client can come with no event the editor sees.
static void WaitWhileInactive(void) {
    enum { INACTIVE_CHECK_MS = 100 };
    SDL_Event event;
    while (!WindowClosed && WindowInactive()) {
        if (SDL_WaitEventTimeout(&event, INACTIVE_CHECK_MS))
            HandleEvent(event);
        else
            NoteWindowGone();
    }
}

int BackendPump(void) {
    WaitWhileInactive();
    if (RestorePending && !WindowClosed) {
        RestorePending = false;
        RendererRunRestore();
    }
    ShowVisibleIfChanged();
    return WindowClosed ? -1 : 0;
}

static void WaitUntilAllReleased(void) {
    for (;;) {
        BackendTakeInput();
        WaitWhileInactive();
        if (WindowClosed || (!LatchAnyHeld(&LatchedButtons) && !LatchAnyHeld(&LatchedKeys))) break;
        ShowVisibleIfChanged();
        SDL_Delay(INPUT_POLL_MS);
    }
}

void BackendWaitAnyInput(void) {
    WaitUntilAllReleased();
    uint32_t pressesBefore = PressesSoFar();
    while (!WindowClosed && PressesSoFar() == pressesBefore) {
        ShowVisibleIfChanged();
        SDL_Delay(INPUT_POLL_MS);
        BackendTakeInput();
        WaitWhileInactive();
    }
    WaitUntilAllReleased();
}

uint32_t SysTimeMs(void) {
    return (uint32_t)SDL_GetTicks64();
}

uint64_t SysTimeUs(void) {
    const uint64_t microsecondsPerSecond = 1000000;
    uint64_t counter = SDL_GetPerformanceCounter();
    uint64_t frequency = SDL_GetPerformanceFrequency();
    return counter / frequency * microsecondsPerSecond + counter % frequency * microsecondsPerSecond / frequency;
}

void BackendSleep(int ms) {
    uint64_t start = SDL_GetTicks64();
    ShowVisibleIfChanged();
    uint64_t spent = SDL_GetTicks64() - start;
    if (ms > 0 && spent < (uint64_t)ms) SDL_Delay((uint32_t)(ms - (int)spent));
}
