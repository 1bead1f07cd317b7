// What the real backend's files share: the window and its state.
#pragma once
#include <SDL.h>

enum { TITLE_SIZE = 256 };

// vid_sdl.cpp: the window, full screen and presents.
extern SDL_Window* MainWindow;
extern char WindowTitle[TITLE_SIZE];
extern bool InWindow;       // else full screen
extern bool WindowClosed;   // by its close button, by the desktop, or destroyed by another client
extern bool RestorePending; // back in full screen after being inactive: the display surfaces are rebuilt

// Where the screen lies in a window of a given size: scaled by the largest
// whole number that fits, at least 1, and centred.
struct ScreenPlace {
    int scale;
    int left;
    int top;
};
ScreenPlace PlaceScreen(int width, int height);
int OpenWindow(void); // full screen, then shown; -1 with a message on stderr
void PresentVisible(void);
void ShowVisibleIfChanged(void); // a frame the X server already shows is not sent again
void HandleWindowEvent(const SDL_WindowEvent& window);
bool WindowInactive(void);

// in_sdl.cpp: events, keys, typed text and the pointer.
void StartTypedText(void);
void StopTypedText(void);
void HandleEvent(const SDL_Event& event);
uint32_t PressesSoFar(void); // keys and buttons pressed down, repeats not counted

// x11_probe.cpp: what SDL does not tell of the X server.
bool WindowManagerRuns(void);
bool OtherWindowTitled(const char* title);
void WatchForDestruction(void);
void NoteWindowGone(void);
bool DestroyedByOtherClient(void);
void HandleSystemEvent(const SDL_SysWMmsg& message);
void CloseDisplay(void); // destroys the window
