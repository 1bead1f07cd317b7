#include "editor.h"

int32_t PoseTable[POSE_COUNT][POSE_GROUP_COUNT][4];
int32_t LastPoseJoints[3][2];
int DrawSuit(int, int, int, int) { return 0; }
