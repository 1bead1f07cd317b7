#include "editor.h"

int PerformanceScreen(void) { return -1; }
