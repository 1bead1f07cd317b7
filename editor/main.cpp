// Start-up, the main loop with its main menu, LOAD and SAVE, and the routine
// the platform calls when it has rebuilt its display surfaces.
#include "editor.h"
#include "platform.h"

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
    MENU_X = 10,
    MENU_FIRST_ROW_Y = 30,
    MENU_PASS_SLEEP_MS = 20,
    NAME_ENTRY_X = 100,
    NAME_ENTRY_LIMIT = 24,
};

struct MenuItem {
    const char* text;
    int colour;
};
static const MenuItem MenuItems[MENU_ITEM_COUNT] = {
    {"性能設定", COLOUR_WHITE},   {"パーツ設定", COLOUR_NEAR_BLACK}, {"武器設定", COLOUR_WHITE},
    {"スプライト", COLOUR_WHITE}, {"その他", COLOUR_WHITE},          {"ボーン設定", COLOUR_WHITE},
    {"ＬＯＡＤ", COLOUR_WHITE},   {"ＳＡＶＥ", COLOUR_WHITE},        {"END", COLOUR_RED},
};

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

int MainMenu(void) {
    int result = 0;
    while (RunFlag != 0) {
        GfxClearTarget();
        GfxPrintAt(0, 210, ImageTable[COLOUR_YELLOW], "%s", SuitName);
        GfxPrintAt(0, 220, ImageTable[COLOUR_YELLOW], "%s", TextureName);
        GfxPrintAt(0, 230, ImageTable[COLOUR_YELLOW], "%s", DefinitionFileName);
        GfxPrintAt(10, 10, ImageTable[COLOUR_BLUE], "MENU");
        for (int item = 0; item < MENU_ITEM_COUNT; item++)
            GfxPrintAt(MENU_X, MENU_FIRST_ROW_Y + 10 * item, ImageTable[MenuItems[item].colour], "%s",
                       MenuItems[item].text);
        FrameStep();
        SysSleep(MENU_PASS_SLEEP_MS);
        KeyboardStep();
        if (InputGetMouseButtons() & INPUT_MOUSE_LEFT) {
            int x, y;
            InputGetMousePos(&x, &y);
            if (x >= 10 && x <= 100 && y >= 30 && y <= 119) {
                result = (y - MENU_FIRST_ROW_Y) / 10;
                if (result != ITEM_PARTS) break;
            }
        }
    }
    WaitForLeftRelease();
    return result;
}

// LOAD and SAVE both edit the file name on their own menu row first.
static void EditDefinitionFileName(int rowY) {
    CopyName(LineBuffer, DefinitionFileName);
    if (EditLine(NAME_ENTRY_X, rowY, NAME_ENTRY_LIMIT) == 0) CopyName(DefinitionFileName, LineBuffer);
}

static void Load(void) {
    EditDefinitionFileName(MENU_FIRST_ROW_Y + 10 * ITEM_LOAD);
    ReadDefinitionFile();
    LoadTextureAndSprites();
}

static void Save(void) {
    EditDefinitionFileName(MENU_FIRST_ROW_Y + 10 * ITEM_SAVE);
    WriteDefinitionFile();
}

int StartEditor(void) {
    CopyName(TextureName, "DEFAULT.bmp");
    CopyName(DefinitionFileName, "DEFAULT.csv");
    SysSetWindowTitle("Brisometh AS Editor");
    GfxSetScreenMode(320, 240, 16, 60);
    SysSetLogOutput(0);
    if (SysStartup() == -1) return -1;
    GfxSetRestoreHandler(RestoreSuitImages);
    GfxSetTextSize(10);
    GfxSetColourKey(0, 255, 0);
    InputSetCursorVisible(1);
    GfxSelectTarget(GFX_BACK_SCREEN);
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
