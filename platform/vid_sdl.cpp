// The real backend's window: full screen and windowed, and the software
// renderer's visible screen presented in it, scaled.
#include <stdio.h>
#include <string.h>

#include "backend.h"
#include "backend_sdl.h"
#include "renderer.h"

enum {
    WINDOW_SCALE_MAX = 3,
    DESKTOP_MARGIN = 64, // room left around the window for its frame and the desktop's panels
};

// The renderer's visible screen, XRGB8888, as SDL names it.
static const uint32_t SCREEN_FORMAT = SDL_PIXELFORMAT_RGB888;

SDL_Window* MainWindow;
char WindowTitle[TITLE_SIZE];
bool InWindow;
bool WindowClosed;
bool RestorePending;
static bool FullScreenByWindowManager; // else full screen is only a window of the display's size
static bool Minimised;
static bool Focused = true;
static bool WasInactive;
// The frame last sent to the X server, and the renderer's version it was.
static uint64_t ShownVersion;
static uint32_t ShownPixels[SCREEN_WIDTH * SCREEN_HEIGHT];

ScreenPlace PlaceScreen(int width, int height) {
    int scale = SDL_max(1, SDL_min(width / SCREEN_WIDTH, height / SCREEN_HEIGHT));
    return {scale, (width - SCREEN_WIDTH * scale) / 2, (height - SCREEN_HEIGHT * scale) / 2};
}

// Each screen pixel, already in the window's format, becomes a square of
// scale x scale window pixels.
template <typename Pixel>
static void ScaleInto(SDL_Surface* surface, ScreenPlace place, const Pixel* pixels) {
    size_t rowBytes = (size_t)SCREEN_WIDTH * place.scale * sizeof(Pixel);
    for (int y = 0; y < SCREEN_HEIGHT; y++) {
        char* first = (char*)surface->pixels + (size_t)(place.top + y * place.scale) * surface->pitch;
        Pixel* out = (Pixel*)first + place.left;
        for (const Pixel* in = pixels + y * SCREEN_WIDTH; in < pixels + (y + 1) * SCREEN_WIDTH; in++)
            for (int copy = 0; copy < place.scale; copy++) *out++ = *in;
        for (int copy = 1; copy < place.scale; copy++)
            memcpy(first + (size_t)copy * surface->pitch + (size_t)place.left * sizeof(Pixel),
                   first + (size_t)place.left * sizeof(Pixel), rowBytes);
    }
}

// The screen converted once to the window's format where that is not the
// renderer's own, then scaled; false for a format of another pixel size.
static bool ScaleVisibleInto(SDL_Surface* surface, ScreenPlace place) {
    const uint32_t* visible = RendererVisiblePixels();
    uint32_t format = surface->format->format;
    if (format == SCREEN_FORMAT) {
        ScaleInto(surface, place, visible);
        return true;
    }
    static uint32_t converted[SCREEN_WIDTH * SCREEN_HEIGHT];
    int bytes = surface->format->BytesPerPixel;
    if ((bytes != (int)sizeof(uint16_t) && bytes != (int)sizeof(uint32_t)) ||
        SDL_ConvertPixels(SCREEN_WIDTH, SCREEN_HEIGHT, SCREEN_FORMAT, visible, SCREEN_WIDTH * sizeof(uint32_t),
                          format, converted, SCREEN_WIDTH * bytes) != 0)
        return false;
    if (bytes == (int)sizeof(uint16_t)) ScaleInto(surface, place, (const uint16_t*)converted);
    else ScaleInto(surface, place, converted);
    return true;
}

// SDL's own scaling clips the screen to a window smaller than it, and takes
// the formats of other pixel sizes.
static bool BlitVisibleScaled(SDL_Surface* surface, SDL_Rect* screen) {
    SDL_Surface* visible = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(RendererVisiblePixels()),
                                                              SCREEN_WIDTH, SCREEN_HEIGHT, 32,
                                                              SCREEN_WIDTH * (int)sizeof(uint32_t), SCREEN_FORMAT);
    bool blitted = visible && SDL_BlitScaled(visible, NULL, surface, screen) == 0;
    SDL_FreeSurface(visible);
    return blitted;
}

// The window surface is the window's own pixels: no OpenGL, nothing to set up
// but shared memory. SDL makes it anew whenever the window's size changes.
void PresentVisible(void) {
    SDL_Surface* surface = MainWindow ? SDL_GetWindowSurface(MainWindow) : NULL;
    if (!surface) return;
    ScreenPlace place = PlaceScreen(surface->w, surface->h);
    SDL_Rect screen = {place.left, place.top, SCREEN_WIDTH * place.scale, SCREEN_HEIGHT * place.scale};
    const SDL_Rect borders[] = {
        {0, 0, surface->w, screen.y},
        {0, screen.y + screen.h, surface->w, surface->h - screen.y - screen.h},
        {0, screen.y, screen.x, screen.h},
        {screen.x + screen.w, screen.y, surface->w - screen.x - screen.w, screen.h},
    };
    SDL_FillRects(surface, borders, SDL_arraysize(borders), SDL_MapRGB(surface->format, 0, 0, 0));
    bool fits = place.left >= 0 && place.top >= 0;
    if (!(fits && ScaleVisibleInto(surface, place)) && !BlitVisibleScaled(surface, &screen)) return;
    if (SDL_UpdateWindowSurface(MainWindow) != 0) return;
    ShownVersion = RendererVisibleVersion();
    memcpy(ShownPixels, RendererVisiblePixels(), sizeof ShownPixels);
}

void ShowVisibleIfChanged(void) {
    if (RendererVisibleVersion() == ShownVersion) return;
    if (memcmp(RendererVisiblePixels(), ShownPixels, sizeof ShownPixels) == 0) {
        ShownVersion = RendererVisibleVersion();
        return;
    }
    PresentVisible();
}

void BackendPresent(void) {
    ShowVisibleIfChanged();
}

// The window surface has no wait for the vertical blank: presents never wait, and the editor paces itself.
void GfxSetVBlankWait(int on) {
    (void)on;
}

void SysSetWindowTitle(const char* title) {
    snprintf(WindowTitle, sizeof WindowTitle, "%s", title);
    if (MainWindow) SDL_SetWindowTitle(MainWindow, WindowTitle);
}

static int WindowDisplay(void) {
    int display = MainWindow ? SDL_GetWindowDisplayIndex(MainWindow) : 0;
    return display < 0 ? 0 : display;
}

// The largest whole-number scale, up to 3, at which the window fits the desktop.
static int WindowScale(void) {
    SDL_Rect desktop;
    if (SDL_GetDisplayUsableBounds(WindowDisplay(), &desktop) != 0) return 1;
    int scale = WINDOW_SCALE_MAX;
    while (scale > 1 && (SCREEN_WIDTH * scale > desktop.w - DESKTOP_MARGIN ||
                         SCREEN_HEIGHT * scale > desktop.h - DESKTOP_MARGIN))
        scale--;
    return scale;
}

static SDL_Rect DisplayBounds(void) {
    SDL_Rect bounds = {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT};
    SDL_GetDisplayBounds(WindowDisplay(), &bounds);
    return bounds;
}

// Full screen is the window manager's where one that follows the desktop
// standards runs, else a borderless window of the display's size. SDL waits up
// to 100 ms for the window to change after a full-screen request, so none is
// made without a window manager, nor from a window of the display's size.
static int MakeFullScreen(void) {
    if (FullScreenByWindowManager) return SDL_SetWindowFullscreen(MainWindow, SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_SetWindowBordered(MainWindow, SDL_FALSE);
    SDL_Rect bounds = DisplayBounds();
    SDL_SetWindowPosition(MainWindow, bounds.x, bounds.y);
    SDL_SetWindowSize(MainWindow, bounds.w, bounds.h);
    return 0;
}

static int MakeWindowed(void) {
    if (SDL_SetWindowFullscreen(MainWindow, 0) != 0) return -1;
    SDL_SetWindowBordered(MainWindow, SDL_TRUE);
    int scale = WindowScale();
    SDL_SetWindowSize(MainWindow, SCREEN_WIDTH * scale, SCREEN_HEIGHT * scale);
    int display = WindowDisplay();
    SDL_SetWindowPosition(MainWindow, SDL_WINDOWPOS_CENTERED_DISPLAY(display), SDL_WINDOWPOS_CENTERED_DISPLAY(display));
    SDL_SetWindowTitle(MainWindow, WindowTitle);
    return 0;
}

// Hidden until it is full screen, and at the window's size for a window manager to change.
int OpenWindow(void) {
    int scale = WindowScale();
    MainWindow = SDL_CreateWindow(WindowTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, SCREEN_WIDTH * scale,
                                  SCREEN_HEIGHT * scale, SDL_WINDOW_HIDDEN);
    if (MainWindow && OtherWindowTitled(WindowTitle)) {
        fprintf(stderr, "as-editor: a window titled \"%s\" is already open on this display\n", WindowTitle);
        CloseDisplay();
        return -1;
    }
    if (MainWindow) FullScreenByWindowManager = WindowManagerRuns();
    if (!MainWindow || MakeFullScreen() != 0) {
        fprintf(stderr, "as-editor: cannot open a full-screen window: %s\n", SDL_GetError());
        CloseDisplay();
        return -1;
    }
    WatchForDestruction();
    SDL_ShowWindow(MainWindow);
    InWindow = false;
    return 0;
}

int BackendSetWindowed(int windowed) {
    if (!MainWindow) return -1;
    if (windowed) {
        if (MakeWindowed() != 0) return -1;
        RendererSetColourFormat(COLOUR_XRGB8888);
    } else {
        if (MakeFullScreen() != 0) return -1;
        RendererSetColourFormat(COLOUR_RGB565);
    }
    InWindow = windowed != 0;
    RendererResetTarget();
    PresentVisible();
    return 0;
}

bool WindowInactive(void) {
    return Minimised || (!InWindow && !Focused);
}

void HandleWindowEvent(const SDL_WindowEvent& window) {
    switch (window.event) {
    case SDL_WINDOWEVENT_CLOSE: WindowClosed = true; break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: Focused = true; break;
    case SDL_WINDOWEVENT_FOCUS_LOST: Focused = false; break;
    case SDL_WINDOWEVENT_MINIMIZED: Minimised = true; break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
        Minimised = false;
        PresentVisible();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED: PresentVisible(); break;
    }
    bool inactive = WindowInactive();
    if (WasInactive && !inactive && !InWindow) RestorePending = true;
    WasInactive = inactive;
}
