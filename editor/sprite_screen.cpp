// The sprites screen: one run sets one slot. Choose it in the list, drag its
// rectangle on the texture, then click its rotation centre on the new sprite.
#include "editor.h"
#include "platform.h"

// Runs four steps in a fixed order: choose a slot, press at one corner, drag to the other, click
// the centre. The first two can end the run before anything is stored; once a drag has begun, its
// rectangle is always stored and the sprite cut again. Corners are kept in texture pixels, screen
// position plus SheetScroll, so they hold their place while the texture scrolls. The rectangle and
// centre go into the slot's entry in DefinitionTable, and the cut image into ImageTable.
enum {
    SCROLL_LIMIT = 16,
    READOUT_X = SIDE_LIST_X,
    READOUT_Y = 0,
    HINT_X = 10,
    HINT_SWITCH_Y = 120,
    HINT_LOW_ROW = 200,
    HINT_HIGH_ROW = 20,
    PREVIEW_ORIGIN = VIEW_CENTRE,
    SHIELD_SLOT = 7,
    NO_SLOT = -1,
};

// What a stage hands on: the screen's result, or go on to the next stage.
enum { RESULT_LEFT = -1, RESULT_DONE = 0, NEXT_STAGE = 1 };

static const char DragHint[] = "選択範囲をドラッグしてください。";
static const char CentreHint[] = "中心点を指定してください。";
static const char* const ShieldLines[] = {
    "盾の場合、関節部（回転中心点）ではなく",
    "盾を持った腕の中心から20ドットくらい",
    "下を指定して下さい。",
};
enum { SHIELD_LINE_COUNT = sizeof ShieldLines / sizeof ShieldLines[0] };

// A pointer beyond the view's edge counts as being on it.
static int Limited(int value) { return value > VIEW_EDGE ? VIEW_EDGE : value; }

// The hint keeps away from the pointer.
static int HintRow(int y) { return y < HINT_SWITCH_Y ? HINT_LOW_ROW : HINT_HIGH_ROW; }

// Gives NO_SLOT left of the list and on rows outside it, so a result other than NO_SLOT can index
// the slot tables.
static int SlotUnderPointer(int x, int y) {
    if (x < SIDE_LIST_X) return NO_SLOT;
    int row = RowAt(y);
    return row >= 0 && row < SPRITE_COUNT ? row : NO_SLOT;
}

static int LeftHeld(void) { return InputGetMouseButtons() & INPUT_MOUSE_LEFT; }

static int RightHeld(void) { return InputGetMouseButtons() & INPUT_MOUSE_RIGHT; }

// The pointer on the top or bottom screen row scrolls the texture one pixel a pass.
static void ScrollAtEdge(int y) {
    // The vertical offset stays between 0 and SCROLL_LIMIT; the horizontal one is not touched
    // here.
    if (y == 0 && SheetScroll[1] > 0) SheetScroll[1]--;
    else if (y == SCREEN_HEIGHT - 1 && SheetScroll[1] < SCROLL_LIMIT) SheetScroll[1]++;
}

static void DrawSheetAndList(int slot) {
    DrawSpriteSheet(slot);
    DrawSpriteList(slot);
}

static void DrawReadout(int32_t x, int32_t y) {
    GfxPrintAt(READOUT_X, READOUT_Y, ImageTable[COLOUR_WHITE], "(%d,%d)", x, y);
}

// The sheet is drawn before the pointer is read, so the highlighted slot is the one found in the
// pass before. A right click or the side exit gives RESULT_LEFT.
static int ChooseSlot(int* chosen) {
    int slot = NO_SLOT;
    while (RunFlag != 0) {
        DrawSheetAndList(slot);
        FrameStep();
        KeyboardStep();
        int x, y;
        InputGetMousePos(&x, &y);
        slot = SlotUnderPointer(x, y);
        ScrollAtEdge(y);
        if (RightHeld()) return RESULT_LEFT;
        if (!LeftHeld()) continue;
        if (OnSideExit(x, y)) return RESULT_LEFT;
        if (x >= SIDE_LIST_X && OnRows(y, 0, SPRITE_COUNT)) {
            *chosen = slot;
            break;
        }
    }
    WaitForLeftRelease();
    // RunFlag is tested again because the loop may have ended on it, with no slot chosen, or it
    // may have been cleared during the wait.
    return RunFlag != 0 ? NEXT_STAGE : RESULT_DONE;
}

// Returns on the press without waiting for release, since DragRectangle follows the same press
// until the button comes up.
static int StartRectangle(int slot, int32_t start[2]) {
    while (RunFlag != 0) {
        DrawSheetAndList(slot);
        int x, y;
        InputGetMousePos(&x, &y);
        DrawReadout(WrappingSum(Limited(x), SheetScroll[0]), WrappingSum(y, SheetScroll[1]));
        GfxPrintAt(HINT_X, HintRow(y), ImageTable[COLOUR_RED], "%s", DragHint);
        FrameStep();
        KeyboardStep();
        ScrollAtEdge(y);
        if (RightHeld()) return RESULT_LEFT;
        if (!LeftHeld()) continue;
        if (OnSideExit(x, y)) return RESULT_LEFT;
        // Screen to texture: a pointer at y 50 with a scroll of 10 marks texture row 60.
        start[0] = WrappingSum(Limited(x), SheetScroll[0]);
        start[1] = WrappingSum(y, SheetScroll[1]);
        return NEXT_STAGE;
    }
    return RESULT_DONE;
}

// Sides whose fixed screen coordinate leaves the view are not drawn.
static void DrawDragOutline(const int32_t start[2], const int32_t end[2]) {
    // Back from texture to screen with the present scroll: texture row 60 is drawn at 44 once the
    // scroll has reached 16.
    int sx = WrappingDifference(start[0], SheetScroll[0]), sy = WrappingDifference(start[1], SheetScroll[1]);
    int ex = WrappingDifference(end[0], SheetScroll[0]), ey = WrappingDifference(end[1], SheetScroll[1]);
    int red = ImageTable[COLOUR_RED];
    if (sy >= 0 && sy <= VIEW_EDGE) GfxLine(sx, sy, ex, sy, red, 1);
    if (ey >= 0 && ey <= VIEW_EDGE) GfxLine(sx, ey, ex, ey, red, 1);
    if (sx >= 0 && sx <= VIEW_EDGE) GfxLine(sx, sy, sx, ey, red, 1);
    if (ex >= 0 && ex <= VIEW_EDGE) GfxLine(ex, sy, ex, ey, red, 1);
}

static void DragRectangle(int slot, const int32_t start[2], int32_t end[2]) {
    // If RunFlag is cleared before the first pass, both corners are the same pixel and the stored
    // rectangle is 1 by 1.
    end[0] = start[0];
    end[1] = start[1];
    int phase = 0;
    while (RunFlag != 0) {
        phase = 1 - phase;
        DrawSheetAndList(slot);
        int x, y;
        InputGetMousePos(&x, &y);
        end[0] = WrappingSum(Limited(x), SheetScroll[0]);
        end[1] = WrappingSum(Limited(y), SheetScroll[1]);
        DrawReadout(end[0], end[1]);
        GfxPrintAt(HINT_X, HintRow(y), ImageTable[COLOUR_RED], "%s", DragHint);
        // The phase alternates between 1 and 0, so the outline shows on every other pass and
        // blinks.
        if (phase == 1) DrawDragOutline(start, end);
        FrameStep();
        KeyboardStep();
        ScrollAtEdge(y);
        // Tested after end is set, so the corner kept is the one shown in the last pass.
        if (!LeftHeld()) break;
    }
}

// Both corner pixels belong to the rectangle; the sprite is cut again at once
// and its old cut freed.
static void StoreRectangle(int slot, const int32_t start[2], const int32_t end[2]) {
    // The corners are sorted, so a drag may run in any direction. From (40,60) to (10,20) gives
    // left 10, top 20, width 31 and height 41.
    int32_t left = start[0] < end[0] ? start[0] : end[0];
    int32_t right = start[0] < end[0] ? end[0] : start[0];
    int32_t top = start[1] < end[1] ? start[1] : end[1];
    int32_t bottom = start[1] < end[1] ? end[1] : start[1];
    int32_t* rect = DefinitionTable[SECTION_SPRITES][slot];
    rect[RECT_X] = left;
    rect[RECT_Y] = top;
    rect[RECT_WIDTH] = WrappingSum(WrappingDifference(right, left), 1);
    rect[RECT_HEIGHT] = WrappingSum(WrappingDifference(bottom, top), 1);
    // The old handle is set aside because the new cut takes over its place in ImageTable.
    int32_t oldCut = ImageTable[slot];
    ImageTable[slot] = GfxCutImage(rect[RECT_X], rect[RECT_Y], rect[RECT_WIDTH], rect[RECT_HEIGHT], TextureImage);
    GfxFreeImage(oldCut);
}

// The pointer is hidden; the cross stands in for it over the preview.
static void PickCentre(int slot) {
    InputSetCursorVisible(0);
    int phase = 0;
    while (RunFlag != 0) {
        phase = 1 - phase;
        GfxClearTarget();
        // The sprite is drawn from PREVIEW_ORIGIN, so the pointer's distance from there is the
        // centre in sprite pixels. A pointer 12 pixels right of the origin gives 12, and one left
        // of it a negative centre.
        GfxBlit(PREVIEW_ORIGIN, PREVIEW_ORIGIN, ImageTable[slot], 1);
        DrawSpriteList(slot);
        int x, y;
        InputGetMousePos(&x, &y);
        int px = Limited(x), py = Limited(y);
        int32_t centreX = WrappingDifference(px, PREVIEW_ORIGIN), centreY = WrappingDifference(py, PREVIEW_ORIGIN);
        DrawReadout(centreX, centreY);
        int hintRow = HintRow(y);
        GfxPrintAt(HINT_X, hintRow, ImageTable[COLOUR_RED], "%s", CentreHint);
        // The shield's extra lines go under the hint, hence i + 1, and move with it.
        if (slot == SHIELD_SLOT)
            for (int i = 0; i < SHIELD_LINE_COUNT; i++)
                GfxPrintAt(HINT_X, hintRow + ROW_HEIGHT * (i + 1), ImageTable[COLOUR_YELLOW], "%s", ShieldLines[i]);
        if (phase == 1) DrawCross(px, py, ImageTable[COLOUR_YELLOW]);
        FrameStep();
        KeyboardStep();
        // Only a left click stores a centre; if RunFlag ends the loop, the old one stays. Both
        // ways out reach the call that shows the pointer again.
        if (LeftHeld()) {
            DefinitionTable[SECTION_SPRITES][slot][RECT_CENTRE_X] = centreX;
            DefinitionTable[SECTION_SPRITES][slot][RECT_CENTRE_Y] = centreY;
            break;
        }
    }
    InputSetCursorVisible(1);
}

int SpriteScreen(void) {
    int slot = NO_SLOT;
    int outcome = ChooseSlot(&slot);
    if (outcome != NEXT_STAGE) return outcome;
    int32_t start[2], end[2];
    outcome = StartRectangle(slot, start);
    if (outcome != NEXT_STAGE) return outcome;
    DragRectangle(slot, start, end);
    StoreRectangle(slot, start, end);
    // The drag normally ends on release, so its press is not taken for the centre click.
    if (RunFlag != 0) PickCentre(slot);
    return RESULT_DONE;
}
