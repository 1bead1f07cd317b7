// The sprites screen's picture: the texture with every sprite rectangle and
// centre outlined on it, and the column that lists the slots by name.
#include "editor.h"
#include "platform.h"

enum {
    OUTLINE_OPACITY = 200,
    BLEND_NONE = 0,
    BLEND_ALPHA = 1,
    BLEND_NONE_PARAMETER = 128,
    CROSS_GAP = 1,
    CROSS_REACH = 3,
    LIST_LEFT = 256,
    LIST_TEXT_X = 260,
    LIST_TITLE_Y = 10,
    LIST_FIRST_ROW_Y = 30,
    LIST_ROW_HEIGHT = 10,
    LIST_EXIT_Y = 230,
    SCREEN_WIDTH = 320,
    SCREEN_HEIGHT = 240,
};

// Subtracted from texture coordinates, so a positive value moves the picture left or up.
int32_t SheetScroll[2]; // horizontal, vertical offset in texture pixels

// Rectangle and centre of one slot, in screen pixels; file values wrap round.
static void DrawSlotMarks(int slot, int outlineColour, int crossColour) {
    // Unsigned arithmetic keeps extreme file values from overflowing a signed int. With x 40,
    // scroll 10, width 16 and centre 8, the outline runs from 30 to 46 and the cross sits at 38.
    const int32_t* rect = DefinitionTable[SECTION_SPRITES][slot];
    uint32_t left = (uint32_t)rect[RECT_X] - (uint32_t)SheetScroll[0];
    uint32_t top = (uint32_t)rect[RECT_Y] - (uint32_t)SheetScroll[1];
    GfxRect((int)left, (int)top, (int)(left + (uint32_t)rect[RECT_WIDTH]),
            (int)(top + (uint32_t)rect[RECT_HEIGHT]), outlineColour, 0);
    uint32_t x = left + (uint32_t)rect[RECT_CENTRE_X];
    uint32_t y = top + (uint32_t)rect[RECT_CENTRE_Y];
    // The four arms leave the centre pixel itself uncovered: for y = 50 this one runs from 49 to
    // 47.
    GfxLine((int)x, (int)(y - CROSS_GAP), (int)x, (int)(y - CROSS_REACH), crossColour, 1);
    GfxLine((int)x, (int)(y + CROSS_GAP), (int)x, (int)(y + CROSS_REACH), crossColour, 1);
    GfxLine((int)(x - CROSS_GAP), (int)y, (int)(x - CROSS_REACH), (int)y, crossColour, 1);
    GfxLine((int)(x + CROSS_GAP), (int)y, (int)(x + CROSS_REACH), (int)y, crossColour, 1);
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
    // The filled column hides any texture reaching past x = 256, so the list has to be drawn after
    // the sheet.
    GfxRect(LIST_LEFT, 0, SCREEN_WIDTH, SCREEN_HEIGHT, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxPrintAt(LIST_TEXT_X, LIST_TITLE_Y, ImageTable[COLOUR_BLUE], "SPRITE");
    for (int i = 0; i < SPRITE_COUNT; i++) {
        int colour = i == slot ? ImageTable[COLOUR_YELLOW] : ImageTable[COLOUR_WHITE];
        // The twentieth name lands at 30 + 10 * 19 = 220, one row above EXIT.
        GfxPrintAt(LIST_TEXT_X, LIST_FIRST_ROW_Y + LIST_ROW_HEIGHT * i, colour, "%s", SpriteSlotNames[i]);
    }
    GfxPrintAt(LIST_TEXT_X, LIST_EXIT_Y, ImageTable[COLOUR_RED], "EXIT");
}
