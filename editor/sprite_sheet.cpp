#include "editor.h"

int32_t SheetScroll[2];
int DrawSpriteSheet(int) { return 0; }
void DrawSpriteList(int) {}
