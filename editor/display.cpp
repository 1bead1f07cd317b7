// Rebuilding after the display changes: the colours, packed anew for the
// screen format in force, and the suit's images, freed and cut again. The
// Alt+Enter switch does both; the platform calls RestoreSuitImages when it
// has rebuilt its display surfaces itself.
#include "editor.h"
#include "platform.h"

void MakeColours(void) {
    ImageTable[COLOUR_WHITE] = GfxMakeColour(255, 255, 255);
    ImageTable[COLOUR_BLUE] = GfxMakeColour(0, 0, 255);
    ImageTable[COLOUR_YELLOW] = GfxMakeColour(255, 255, 0);
    ImageTable[COLOUR_RED] = GfxMakeColour(255, 0, 0);
    ImageTable[COLOUR_NEAR_BLACK] = GfxMakeColour(1, 1, 1);
}

void RestoreSuitImages(void) {
    GfxFreeAllImages(0);
    GfxReloadFileImages();
    LoadTextureAndSprites();
}

void SwitchDisplay(void) {
    int old = WindowedFlag;
    WindowedFlag = 1 - old;
    if (old == 1) {
        if (SysSetWindowed(0) != 0) WindowedFlag = 1;
        GfxSetVBlankWait(1);
    } else {
        if (SysSetWindowed(1) != 0) WindowedFlag = 0;
    }
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxFreeAllImages(0);
    LoadTextureAndSprites();
    MakeColours();
    InputSetCursorVisible(1);
}
