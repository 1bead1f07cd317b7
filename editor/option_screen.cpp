#include "editor.h"

int OptionScreen(void) { return -1; }
