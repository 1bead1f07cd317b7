#include "editor.h"

int SpriteScreen(void) { return -1; }
