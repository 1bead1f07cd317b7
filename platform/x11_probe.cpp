// The real backend's questions to the X server beside SDL: whether a window
// manager runs, whether a window of the editor's title is open already, and
// whether another client has destroyed the editor's window.
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <string.h>

#include "backend_sdl.h"

enum { CLIENT_LIST_MAX = 4096 };

static Window MainXWindow;
static bool DestroyedFromOutside;
static XErrorHandler XlibErrorHandler;

static Display* XDisplayOf(SDL_Window* window) {
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(window, &system) || system.subsystem != SDL_SYSWM_X11) return NULL;
    return system.info.x11.display;
}

// A window's property of that type and format, up to length items, or NULL with
// a count of 0; the caller XFrees what it returns.
static unsigned char* WindowProperty(Display* display, Window window, Atom property, long length, Atom type,
                                     int format, unsigned long* count) {
    Atom typeFound = None;
    int formatFound = 0;
    unsigned long left = 0;
    unsigned char* value = NULL;
    if (XGetWindowProperty(display, window, property, 0, length, False, type, &typeFound, &formatFound, count, &left,
                           &value) == Success && value && formatFound == format)
        return value;
    if (value) XFree(value);
    *count = 0;
    return NULL;
}

static bool RootHasWindowProperty(Display* display, const char* name) {
    Atom property = XInternAtom(display, name, True);
    if (property == None) return false;
    unsigned long count = 0;
    unsigned char* value = WindowProperty(display, DefaultRootWindow(display), property, 1, XA_WINDOW, 32, &count);
    if (value) XFree(value);
    return count == 1;
}

// A window manager that follows the desktop standards names itself on the root window.
bool WindowManagerRuns(void) {
    Display* display = XDisplayOf(MainWindow);
    return !display || RootHasWindowProperty(display, "_NET_SUPPORTING_WM_CHECK");
}

static bool WindowTitled(Display* display, Window window, const char* title) {
    Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    unsigned long count = 0;
    unsigned char* value = WindowProperty(display, window, netName, TITLE_SIZE, utf8, 8, &count);
    bool titled = value && count == strlen(title) && memcmp(value, title, count) == 0;
    if (value) XFree(value);
    char* name = NULL;
    if (!titled && XFetchName(display, window, &name) && name) titled = strcmp(name, title) == 0;
    if (name) XFree(name);
    return titled;
}

// The windows a window manager lists as its clients, else the root's shown children.
static bool WindowTitledOnDisplay(Display* display, const char* title) {
    Window root = DefaultRootWindow(display);
    Atom clientList = XInternAtom(display, "_NET_CLIENT_LIST", True);
    unsigned long count = 0;
    unsigned char* value =
        clientList != None ? WindowProperty(display, root, clientList, CLIENT_LIST_MAX, XA_WINDOW, 32, &count) : NULL;
    bool found = false;
    if (value) {
        const Window* clients = (const Window*)value;
        for (unsigned long at = 0; at < count && !found; at++) found = WindowTitled(display, clients[at], title);
        XFree(value);
        return found;
    }
    Window parent = None;
    Window* children = NULL;
    unsigned int childCount = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &childCount)) return false;
    for (unsigned int at = 0; at < childCount && !found; at++) {
        XWindowAttributes attributes;
        found = XGetWindowAttributes(display, children[at], &attributes) && attributes.map_state == IsViewable &&
                WindowTitled(display, children[at], title);
    }
    if (children) XFree(children);
    return found;
}

bool OtherWindowTitled(const char* title) {
    Display* display = XDisplayOf(MainWindow);
    return display && WindowTitledOnDisplay(display, title);
}

// A window gone from under a request is no reason to end: once another client
// has destroyed the editor's window, requests about it, or about the frame a
// window manager had put round it, fail that way. The editor's own is closed.
// Any other error goes to the handler before.
static int HandleXlibError(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow || error->error_code == BadDrawable) {
        if (MainXWindow != None && error->resourceid == MainXWindow) WindowClosed = DestroyedFromOutside = true;
        return 0;
    }
    return XlibErrorHandler ? XlibErrorHandler(display, error) : 0;
}

void WatchForDestruction(void) {
    SDL_SysWMinfo system;
    SDL_VERSION(&system.version);
    if (!SDL_GetWindowWMInfo(MainWindow, &system) || system.subsystem != SDL_SYSWM_X11) return;
    MainXWindow = system.info.x11.window;
    XlibErrorHandler = XSetErrorHandler(HandleXlibError);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// A request about the window, answered at once: once another client has
// destroyed it, the error handler marks it closed.
void NoteWindowGone(void) {
    if (!MainWindow || MainXWindow == None || DestroyedFromOutside) return;
    XWindowAttributes attributes;
    XGetWindowAttributes(XDisplayOf(MainWindow), MainXWindow, &attributes);
}

bool DestroyedByOtherClient(void) {
    return DestroyedFromOutside;
}

// Destroyed by another client: closed, as by its close button.
void HandleSystemEvent(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return;
    const XEvent& event = message.msg.x11.event;
    if (event.type == DestroyNotify && event.xdestroywindow.window == MainXWindow)
        WindowClosed = DestroyedFromOutside = true;
}

// The X server answers the destruction while the error handler still takes an
// error about a window destroyed from outside; SDL puts Xlib's own back when it quits.
void CloseDisplay(void) {
    Display* display = MainWindow ? XDisplayOf(MainWindow) : NULL;
    if (MainWindow) SDL_DestroyWindow(MainWindow);
    if (display) XSync(display, False);
    MainWindow = NULL;
    MainXWindow = None;
}
