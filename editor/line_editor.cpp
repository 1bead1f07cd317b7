#include "editor.h"

int EditLine(int, int, int) { return -1; }
