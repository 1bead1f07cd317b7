// The sprites screen's picture: the texture with every sprite rectangle and
// centre outlined on it, and the column that lists the slots by name.
#include "editor.h"
#include "platform.h"

enum {
    OUTLINE_OPACITY = 200,
    BLEND_NONE = 0,
    BLEND_ALPHA = 1,
    BLEND_NONE_PARAMETER = 128,
};

// Subtracted from texture coordinates, so a positive value moves the picture left or up.
int32_t SheetScroll[2]; // horizontal, vertical offset in texture pixels

// Rectangle and centre of one slot, in screen pixels; file values wrap round.
static void DrawSlotMarks(int slot, int outlineColour, int crossColour) {
    const int32_t* rect = DefinitionTable[SECTION_SPRITES][slot];
    int32_t left = WrappingDifference(rect[RECT_X], SheetScroll[0]);
    int32_t top = WrappingDifference(rect[RECT_Y], SheetScroll[1]);
    GfxRect(left, top, WrappingSum(left, rect[RECT_WIDTH]), WrappingSum(top, rect[RECT_HEIGHT]), outlineColour, 0);
    DrawCross(WrappingSum(left, rect[RECT_CENTRE_X]), WrappingSum(top, rect[RECT_CENTRE_Y]), crossColour);
}

int DrawSpriteSheet(int slot) {
    // Shifted by the same scroll that DrawSlotMarks subtracts, so marks and texture stay aligned.
    GfxBlit(-SheetScroll[0], -SheetScroll[1], TextureImage, 0);
    GfxSetBlending(BLEND_ALPHA, OUTLINE_OPACITY);
    for (int i = 0; i < SPRITE_COUNT; i++) {
        if (i == slot) continue;
        DrawSlotMarks(i, ImageTable[COLOUR_WHITE], ImageTable[COLOUR_YELLOW]);
    }
    // Drawn last so the red marks lie over those of overlapping slots; a slot of -1 selects none.
    if (slot >= 0 && slot < SPRITE_COUNT) DrawSlotMarks(slot, ImageTable[COLOUR_RED], ImageTable[COLOUR_RED]);
    // Blending stays set between calls, so it is put back for whatever is drawn next.
    GfxSetBlending(BLEND_NONE, BLEND_NONE_PARAMETER);
    return 0;
}

void DrawSpriteList(int slot) {
    const char* names[SPRITE_COUNT];
    for (int i = 0; i < SPRITE_COUNT; i++) names[i] = SpriteSlotNames[i];
    DrawSideList("SPRITE", names, SPRITE_COUNT, slot);
}
