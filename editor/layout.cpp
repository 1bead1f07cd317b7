// The grid of text rows that the menu and the screens share, and what they all
// draw on it: panels with a title and EXIT, the side list, the cross.
#include "editor.h"
#include "platform.h"

// Turns row numbers into y positions and back, and draws panels, lists and crosses on the target
// selected at the time. Text and click tests share the same constants, so a row and its click area
// move together. ImageTable must hold packed colours before a panel is drawn.
enum { CROSS_GAP = 1, CROSS_REACH = 3 };

int RowTop(int row) { return FIRST_ROW_Y + ROW_HEIGHT * row; }

// Widened to 64 bits so that the subtraction can't overflow for the lowest y. For example, 57
// gives row 2 and 15 gives row -1.
int RowAt(int y) { return (int)(((int64_t)y - FIRST_ROW_Y) / ROW_HEIGHT); }

int OnRows(int y, int firstRow, int rowCount) {
    return y >= RowTop(firstRow) && y < RowTop(firstRow + rowCount);
}

int OnSideExit(int x, int y) {
    return x >= SIDE_LIST_X && x < SCREEN_WIDTH && y >= SIDE_EXIT_Y && y < SCREEN_HEIGHT;
}

void DrawPanel(int left, int right, int textX, const char* title) {
    GfxRect(left, 0, right, SCREEN_HEIGHT, ImageTable[COLOUR_NEAR_BLACK], 1);
    GfxPrintAt(textX, TITLE_Y, ImageTable[COLOUR_BLUE], "%s", title);
}

void DrawExit(int x, int y) { GfxPrintAt(x, y, ImageTable[COLOUR_RED], "EXIT"); }

void DrawSideList(const char* title, const char* const* rowTexts, int rowCount, int selected) {
    DrawPanel(SIDE_PANEL_LEFT, SCREEN_WIDTH, SIDE_LIST_X, title);
    for (int row = 0; row < rowCount; row++) {
        if (!rowTexts[row]) continue;
        int colour = row == selected ? COLOUR_YELLOW : COLOUR_WHITE;
        GfxPrintAt(SIDE_LIST_X, RowTop(row), ImageTable[colour], "%s", rowTexts[row]);
    }
    DrawExit(SIDE_LIST_X, SIDE_EXIT_Y);
}

static void DrawCrossArm(int32_t x, int32_t y, int dx, int dy, int colour) {
    // The colour is already packed, not an ImageTable index. For x 50 the right arm is given 51
    // and 53.
    GfxLine(WrappingSum(x, dx * CROSS_GAP), WrappingSum(y, dy * CROSS_GAP), WrappingSum(x, dx * CROSS_REACH),
            WrappingSum(y, dy * CROSS_REACH), colour, 1);
}

void DrawCross(int32_t x, int32_t y, int colour) {
    DrawCrossArm(x, y, -1, 0, colour);
    DrawCrossArm(x, y, 1, 0, colour);
    DrawCrossArm(x, y, 0, -1, colour);
    DrawCrossArm(x, y, 0, 1, colour);
}
