#include "editor.h"

int WeaponScreen(void) { return -1; }
