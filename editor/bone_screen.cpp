// The bones screen: the nine bones and five mount points are placed by pointing
// at the suit drawn in pose 0, while seven boxes show the other poses.
#include "editor.h"
#include "platform.h"

enum {
    NO_ROW = -1,
    FIRST_GUN_ROW = 10,
    LAST_GUN_ROW = 14,
    ROW_COUNT = 15,
    LIST_X = 260,
    LIST_PANEL_X = 256,
    FIGURE_X = 128,
    FIGURE_Y = 128,
    BOX_WIDTH = 60,
    WALK_PASSES = 40,
    WALK_PASSES_PER_POSE = 10,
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

void DrawBoneList(int selected) {
    GfxRect(LIST_PANEL_X, 0, 320, 240, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxPrintAt(LIST_X, 10, ImageTable[COLOUR_BLUE], "BONE");
    for (int row = 0; row < ROW_COUNT; row++) {
        if (!BoneListTexts[row]) continue;
        int colour = row == selected ? COLOUR_YELLOW : COLOUR_WHITE;
        GfxPrintAt(LIST_X, 30 + 10 * row, ImageTable[colour], "%s", BoneListTexts[row]);
    }
    GfxPrintAt(LIST_X, 230, ImageTable[COLOUR_RED], "EXIT");
}

static void DrawPreviewBox(int left, int top, int pose, int weapon) {
    GfxRect(left, top, left + BOX_WIDTH, top + BOX_WIDTH, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxRect(left, top, left + BOX_WIDTH, top + BOX_WIDTH, ImageTable[COLOUR_WHITE], 0);
    DrawSuit(left + BOX_WIDTH / 2, top + BOX_WIDTH, pose, weapon);
}

static void DrawBoneScreen(int selected, int weapon, int counter) {
    GfxClearTarget();
    DrawBoneList(selected);
    GfxRect(0, 0, 255, 255, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxLine(FIGURE_X, 0, FIGURE_X, FIGURE_Y, ImageTable[COLOUR_YELLOW], 1);
    GfxRect(0, FIGURE_Y, 255, 255, ImageTable[COLOUR_BLUE], 1);
    // bottom row: the walking cycle (poses 1-4), then poses 5, 6, 7; top row: poses 8, 9, 10
    for (int k = 0; k < 4; k++) {
        int pose = k == 0 ? counter / WALK_PASSES_PER_POSE + 1 : 4 + k;
        DrawPreviewBox(BOX_WIDTH * k, 179, pose, weapon);
    }
    for (int k = 0; k < 3; k++) DrawPreviewBox(BOX_WIDTH * k, -1, 8 + k, weapon);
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
    stored[0] = (int32_t)((uint32_t)x - (uint32_t)reference[0]);
    stored[1] = (int32_t)((uint32_t)y - (uint32_t)reference[1]);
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
            if (x >= LIST_X && x <= 319 && y >= 230 && y <= 239) return -1;
            if (x < LIST_X) {
                selected = NO_ROW;
            } else if (x <= 319 && y >= 130 && y <= 179) {
                selected = (y - 30) / 10;
                weapon = selected - FIRST_GUN_ROW;
            } else if (x <= 319 && y >= 30 && y <= 119) {
                selected = (y - 30) / 10;
            }
        }
        if (selected != NO_ROW) PlaceSelected(selected, x, y);
    }
    return 0;
}
