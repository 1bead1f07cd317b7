#include "editor.h"

int32_t RotatedOffset[2];
int AngleBetween(int, int, int, int) { return 0; }
int DistanceBetween(int, int, int, int) { return 0; }
int RotateOffset(int, int, int) { return 0; }
