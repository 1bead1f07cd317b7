// Start-up, the main loop with its main menu, LOAD and SAVE, and the routine
// the platform calls when it has rebuilt its display surfaces.
#include "editor.h"
#include "platform.h"

// Starts the platform, reads the definition and its images, then runs a loop in which choice says
// what to call next. The menu returns the clicked row's number as the choice, and each branch
// either sets it back to the menu or keeps it for another call. Clearing RunFlag ends the menu's
// loop and the main loop alike, so quitting passes through the ordinary returns to SysShutdown.
enum {
    CHOICE_MENU = -1,
    ITEM_PERFORMANCE = 0,
    ITEM_PARTS = 1,
    ITEM_WEAPONS = 2,
    ITEM_SPRITES = 3,
    ITEM_OPTIONS = 4,
    ITEM_BONES = 5,
    ITEM_LOAD = 6,
    ITEM_SAVE = 7,
    ITEM_END = 8,
    MENU_ITEM_COUNT = 9,
    MENU_CLICK_RIGHT = 100,
    NAMES_X = 0,
    NAMES_FIRST_Y = 210, // suit, texture and definition-file names, on the screen's last three rows
    NAME_ENTRY_X = 100,
    SCREEN_MODE_BITS = 16,
    SCREEN_MODE_REFRESH_HZ = 60,
    TEXT_SIZE = 10,
};

// The colour is an index into ImageTable, looked up at each drawing, so the items stay right after
// the colours are packed anew.
struct MenuItem {
    const char* text;
    int colour;
};
// Kept in the order of the ITEM_ values, because an item's position here is both its row on the
// screen and the number MainMenu returns.
static const MenuItem MenuItems[MENU_ITEM_COUNT] = {
    {"性能設定", COLOUR_WHITE},   {"パーツ設定", COLOUR_NEAR_BLACK}, {"武器設定", COLOUR_WHITE},
    {"スプライト", COLOUR_WHITE}, {"その他", COLOUR_WHITE},          {"ボーン設定", COLOUR_WHITE},
    {"ＬＯＡＤ", COLOUR_WHITE},   {"ＳＡＶＥ", COLOUR_WHITE},        {"END", COLOUR_RED},
};
static const char SaveFailedText[] = "セーブできません";

void MakeColours(void) {
    ImageTable[COLOUR_WHITE] = GfxMakeColour(255, 255, 255);
    ImageTable[COLOUR_BLUE] = GfxMakeColour(0, 0, 255);
    ImageTable[COLOUR_YELLOW] = GfxMakeColour(255, 255, 0);
    ImageTable[COLOUR_RED] = GfxMakeColour(255, 0, 0);
    ImageTable[COLOUR_NEAR_BLACK] = GfxMakeColour(1, 1, 1);
}

void RestoreSuitImages(void) {
    // Freed first, since freeing after the reload would throw away the new images too.
    GfxFreeAllImages(0);
    GfxReloadFileImages();
    LoadTextureAndSprites();
}

int MainMenu(void) {
    // This equals ITEM_PERFORMANCE, but if RunFlag ends the loop without a click, WinMain's loop
    // stops as well before acting on it.
    int result = 0;
    while (RunFlag != 0) {
        GfxClearTarget();
        GfxPrintAt(NAMES_X, NAMES_FIRST_Y, ImageTable[COLOUR_YELLOW], "%s", SuitName);
        GfxPrintAt(NAMES_X, NAMES_FIRST_Y + ROW_HEIGHT, ImageTable[COLOUR_YELLOW], "%s", TextureName);
        GfxPrintAt(NAMES_X, NAMES_FIRST_Y + 2 * ROW_HEIGHT, ImageTable[COLOUR_YELLOW], "%s", DefinitionFileName);
        GfxPrintAt(TEXT_X, TITLE_Y, ImageTable[COLOUR_BLUE], "MENU");
        for (int item = 0; item < MENU_ITEM_COUNT; item++)
            GfxPrintAt(TEXT_X, RowTop(item), ImageTable[MenuItems[item].colour], "%s", MenuItems[item].text);
        FrameStep();
        SysSleep(PASS_SLEEP_MS);
        KeyboardStep();
        if (InputGetMouseButtons() & INPUT_MOUSE_LEFT) {
            int x, y;
            InputGetMousePos(&x, &y);
            if (x >= TEXT_X && x <= MENU_CLICK_RIGHT && OnRows(y, 0, MENU_ITEM_COUNT)) {
                // For y 85 this is (85 - 30) / 10, row 5, ITEM_BONES. OnRows has already turned
                // away y 21 to 29, which RowAt alone would count as row 0.
                result = RowAt(y);
                if (result != ITEM_PARTS) break;
            }
        }
    }
    // Waits out the press, so that the screen called next doesn't take the same click as its own.
    WaitForLeftRelease();
    return result;
}

// LOAD and SAVE both edit the file name on their own menu row first.
static void EditDefinitionFileName(int rowY) {
    // Edited as a copy: on Escape EditLine returns -1 and the old name stays. If RunFlag is
    // cleared during the entry the result is 0, and the text typed so far becomes the name.
    CopyName(LineBuffer, DefinitionFileName);
    if (EditLine(NAME_ENTRY_X, rowY, EDIT_LINE_LIMIT) == 0) CopyName(DefinitionFileName, LineBuffer);
}

static void Load(void) {
    EditDefinitionFileName(RowTop(ITEM_LOAD));
    ReadDefinitionFile();
    LoadTextureAndSprites();
}

// A save that fails is told over the menu, as a failed load is; one that works shows nothing.
static void Save(void) {
    EditDefinitionFileName(RowTop(ITEM_SAVE));
    if (WriteDefinitionFile() == -1) ShowFailure(SaveFailedText);
}

int StartEditor(void) {
    CopyName(TextureName, "DEFAULT.bmp");
    CopyName(DefinitionFileName, "DEFAULT.csv");
    SysSetWindowTitle("Brisometh AS Editor");
    GfxSetScreenMode(SCREEN_MODE_WIDTH, SCREEN_MODE_HEIGHT, SCREEN_MODE_BITS, SCREEN_MODE_REFRESH_HZ);
    SysSetLogOutput(0);
    if (SysStartup() == -1) return -1;
    GfxSetRestoreHandler(RestoreSuitImages);
    GfxSetTextSize(TEXT_SIZE);
    GfxSetColourKey(0, 255, 0);
    InputSetCursorVisible(1);
    GfxSelectTarget(GFX_BACK_SCREEN);
    // Comes after SysStartup, as the colours are packed for the screen format in force, and before
    // MeasureFlipRate, which fills the screen with one of them.
    MakeColours();
    FillTrigTables();
    FillNameTables();
    return 0;
}

int WinMain(void*, void*, char*, int) {
    if (StartEditor() == -1) return -1;
    MeasureFlipRate();
    ReadDefinitionFile();
    LoadTextureAndSprites();

    int choice = CHOICE_MENU;
    while (RunFlag != 0) {
        switch (choice) {
        case ITEM_PERFORMANCE: PerformanceScreen(); choice = CHOICE_MENU; break;
        case ITEM_PARTS: choice = CHOICE_MENU; break;
        case ITEM_WEAPONS: WeaponScreen(); choice = CHOICE_MENU; break;
        // Any result but -1 leaves choice alone, so this screen is called again on the next pass,
        // after KeyboardStep.
        case ITEM_SPRITES: if (SpriteScreen() == -1) choice = CHOICE_MENU; break;
        case ITEM_OPTIONS: if (OptionScreen() == -1) choice = CHOICE_MENU; break;
        case ITEM_BONES: BoneScreen(); choice = CHOICE_MENU; break;
        case ITEM_LOAD: Load(); choice = CHOICE_MENU; break;
        case ITEM_SAVE: Save(); choice = CHOICE_MENU; break;
        default:
            choice = MainMenu();
            if (choice == ITEM_END) RunFlag = 0;
            break;
        }
        KeyboardStep();
    }
    SysShutdown();
    return 0;
}
