#include "editor.h"

void DrawBoneList(int) {}
int BoneScreen(void) { return -1; }
