// The bones screen: the nine bones and five mount points are placed by pointing
// at the suit drawn in pose 0, while seven boxes show the other poses.
#include "editor.h"
#include "platform.h"

enum {
    NO_ROW = -1,
    FIRST_GUN_ROW = 10,
    ROW_COUNT = FIRST_GUN_ROW + MOUNT_COUNT,
    FIGURE_X = VIEW_CENTRE,
    FIGURE_Y = VIEW_CENTRE,
    BOX_WIDTH = 60,
    LOW_BOX_TOP = SCREEN_HEIGHT - 1 - BOX_WIDTH,
    HIGH_BOX_TOP = -1,
    LOW_BOX_COUNT = 4,
    HIGH_BOX_COUNT = 3,
    FIRST_LOW_BOX_POSE = 4, // after the walking cycle's box
    FIRST_HIGH_BOX_POSE = 8,
};

// Row 9 is the gap between the bones and the guns.
static const char* const BoneListTexts[ROW_COUNT] = {
    "ベース", "左腕", "左脚", "胴体", "ブースター", "右脚", "武器", "右腕", "右肩", nullptr,
    "銃１",   "銃２", "銃３", "銃４", "銃５",
};

// What each bone row is measured from.
enum Reference { FROM_ORIGIN, FROM_BASE, FROM_BODY, FROM_RIGHT_ARM };
static const Reference BoneReferences[BONE_COUNT] = {
    FROM_ORIGIN,    // base
    FROM_BODY,      // left arm
    FROM_BASE,      // left leg: drawn from the base point, so placed from it too
    FROM_BASE,      // body
    FROM_BODY,      // booster
    FROM_BASE,      // right leg
    FROM_RIGHT_ARM, // weapon
    FROM_BODY,      // right arm
    FROM_RIGHT_ARM, // right shoulder
};

void DrawBoneList(int selected) { DrawSideList("BONE", BoneListTexts, ROW_COUNT, selected); }

static void DrawPreviewBox(int left, int top, int pose, int weapon) {
    GfxRect(left, top, left + BOX_WIDTH, top + BOX_WIDTH, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxRect(left, top, left + BOX_WIDTH, top + BOX_WIDTH, ImageTable[COLOUR_WHITE], 0);
    DrawSuit(left + BOX_WIDTH / 2, top + BOX_WIDTH, pose, weapon);
}

static void DrawBoneScreen(int selected, int weapon, int counter) {
    GfxClearTarget();
    DrawBoneList(selected);
    GfxRect(0, 0, VIEW_EDGE, VIEW_EDGE, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxLine(FIGURE_X, 0, FIGURE_X, FIGURE_Y, ImageTable[COLOUR_YELLOW], 1);
    GfxRect(0, FIGURE_Y, VIEW_EDGE, VIEW_EDGE, ImageTable[COLOUR_BLUE], 1);
    // low row: the walking cycle, then poses 5, 6, 7; high row: poses 8, 9, 10
    for (int k = 0; k < LOW_BOX_COUNT; k++) {
        int pose = k == 0 ? WalkingPose(counter) : FIRST_LOW_BOX_POSE + k;
        DrawPreviewBox(BOX_WIDTH * k, LOW_BOX_TOP, pose, weapon);
    }
    for (int k = 0; k < HIGH_BOX_COUNT; k++)
        DrawPreviewBox(BOX_WIDTH * k, HIGH_BOX_TOP, FIRST_HIGH_BOX_POSE + k, weapon);
    DrawSuit(FIGURE_X, FIGURE_Y, 0, weapon);
}

// The selected item follows the pointer: its offset is the pointer less its reference point.
static void PlaceSelected(int selected, int x, int y) {
    const int32_t* reference;
    static const int32_t Origin[2] = {FIGURE_X, FIGURE_Y};
    int32_t* stored;
    if (selected >= FIRST_GUN_ROW) {
        reference = LastPoseJoints[2];
        stored = DefinitionTable[SECTION_WEAPONS][selected - FIRST_GUN_ROW];
    } else {
        switch (BoneReferences[selected]) {
        case FROM_ORIGIN: reference = Origin; break;
        case FROM_BASE: reference = LastPoseJoints[0]; break;
        case FROM_BODY: reference = LastPoseJoints[1]; break;
        default: reference = LastPoseJoints[2]; break;
        }
        stored = DefinitionTable[SECTION_BONES][selected];
    }
    stored[0] = WrappingDifference(x, reference[0]);
    stored[1] = WrappingDifference(y, reference[1]);
}

int BoneScreen(void) {
    int selected = NO_ROW;
    int weapon = 0;
    int counter = 0;
    while (RunFlag != 0) {
        counter = (counter + 1) % WALK_PASSES;
        DrawBoneScreen(selected, weapon, counter);
        KeyboardStep();
        FrameStep();
        int x, y;
        InputGetMousePos(&x, &y);
        int buttons = InputGetMouseButtons();
        if (buttons & INPUT_MOUSE_RIGHT) return -1;
        if (buttons & INPUT_MOUSE_LEFT) {
            if (OnSideExit(x, y)) return -1;
            if (x < SIDE_LIST_X) {
                selected = NO_ROW;
            } else if (x < SCREEN_WIDTH && OnRows(y, FIRST_GUN_ROW, MOUNT_COUNT)) {
                selected = RowAt(y);
                weapon = selected - FIRST_GUN_ROW;
            } else if (x < SCREEN_WIDTH && OnRows(y, 0, BONE_COUNT)) {
                selected = RowAt(y);
            }
        }
        if (selected != NO_ROW) PlaceSelected(selected, x, y);
    }
    return 0;
}
