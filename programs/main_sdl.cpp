// The editor in a real SDL2 window.
#include "editor.h"

int main(void) {
    return WinMain(nullptr, nullptr, nullptr, 0);
}
