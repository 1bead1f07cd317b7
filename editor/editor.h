// The armed-suit editor's shared state and routines. Plain global tables;
// every screen, the file reader and writer and the suit drawing work on them.
#pragma once
#include <stdint.h>

// ---- definition held in memory ----------------------------------------------
enum {
    SECTION_COUNT = 6,
    ENTRY_COUNT = 20,
    VALUE_COUNT = 6,
    NAME_SIZE = 100,
};
enum Section {
    SECTION_PERFORMANCE = 0,
    SECTION_PARTS = 1,
    SECTION_WEAPONS = 2,
    SECTION_SPRITES = 3,
    SECTION_OPTIONS = 4,
    SECTION_BONES = 5,
};
// Values of a weapons entry.
enum { MOUNT_X = 0, MOUNT_Y = 1, MOUNT_TYPE = 2, MOUNT_GUN = 3, MOUNT_HIDDEN = 4 };
// Values of a sprites entry.
enum { RECT_X = 0, RECT_Y = 1, RECT_WIDTH = 2, RECT_HEIGHT = 3, RECT_CENTRE_X = 4, RECT_CENTRE_Y = 5 };
enum { MOUNT_COUNT = 5, SPRITE_COUNT = 20, OPTION_COUNT = 5, BONE_COUNT = 9, WEAPON_TYPE_COUNT = 14 };

extern int32_t DefinitionTable[SECTION_COUNT][ENTRY_COUNT][VALUE_COUNT];
extern char SuitName[NAME_SIZE];
extern char TextureName[NAME_SIZE];
extern char DefinitionFileName[NAME_SIZE];
extern char LineBuffer[NAME_SIZE];
void CopyName(char* to, const char* from); // whole, or cut to fit a name buffer

// ---- images and colours -----------------------------------------------------
enum {
    COLOUR_WHITE = 20,
    COLOUR_BLUE = 21,
    COLOUR_RED = 22,
    COLOUR_YELLOW = 23,
    COLOUR_NEAR_BLACK = 24,
    IMAGE_TABLE_SIZE = 25,
};
extern int32_t ImageTable[IMAGE_TABLE_SIZE]; // sprite handles 0-19, colours 20-24
extern int32_t TextureImage;

// ---- flags and keys ---------------------------------------------------------
enum { KEY_ESCAPE = 1, KEY_ENTER = 28, KEY_LEFT_ALT = 56, KEY_RIGHT_ALT = 184 };
extern int32_t RunFlag;
extern int32_t WindowedFlag;
extern unsigned char KeyStateTable[256];

// ---- trigonometry -----------------------------------------------------------
extern const double DegreeToRadian; // 3.141592654 / 180, not pi / 180
extern double SineTable[360];
extern double CosineTable[360];
void FillTrigTables(void);

// ---- screen layout and shared drawing (layout.cpp) -----------------------------
// Text rows 10 pixels high from y 30 under a title at y 10. The performance,
// weapons and options screens write their rows from x 10 on a near-black panel
// at the left, with help for the row under the pointer from x 30 below them;
// the sprites and bones screens list their rows from x 260 on a side panel at
// the right, with EXIT on the screen's bottom row, beside a square view.
enum {
    ROW_HEIGHT = 10,
    TITLE_Y = 10,
    FIRST_ROW_Y = 30,
    TEXT_X = 10,
    LEFT_PANEL_WIDTH = 100,
    SIDE_PANEL_LEFT = 256,
    SIDE_LIST_X = 260, // the side list's text, and where its rows and EXIT begin for the pointer
    SIDE_EXIT_Y = 230,
    VIEW_EDGE = SIDE_PANEL_LEFT - 1, // last pixel of the square view left of the side panel
    VIEW_CENTRE = SIDE_PANEL_LEFT / 2,
    HELP_X = 30,
    HELP_FIRST_Y = 100,
};
int RowTop(int row);
// The row under y, the division truncated toward zero: the nine pixels above
// row 0 count as row 0 too. Any y, however far off the screen.
int RowAt(int y);
// y lies on rows firstRow to firstRow + rowCount - 1, from the top of the first to the bottom of the last.
int OnRows(int y, int firstRow, int rowCount);
int OnSideExit(int x, int y);
// The near-black panel from left to right down the whole screen, with the title in blue at textX.
void DrawPanel(int left, int right, int textX, const char* title);
void DrawExit(int x, int y); // the red EXIT that ends a panel
// The side panel with its title, the rows (a null text leaves its row empty,
// the selected row yellow) and EXIT.
void DrawSideList(const char* title, const char* const* rowTexts, int rowCount, int selected);
void DrawCross(int32_t x, int32_t y, int colour); // four arms round the point, which stays clear

// ---- start-up, main loop, main menu (main.cpp) --------------------------------
int WinMain(void* instance, void* previousInstance, char* commandLine, int showState);
// Start-up up to the flip measurement: default names, the platform, colours and
// tables; 0, or -1 when the platform can't start.
int StartEditor(void);
int MainMenu(void);

// ---- display switch (display.cpp) --------------------------------------------
void MakeColours(void); // the colours in ImageTable, packed for the screen format in force
// The routine the platform calls once it has rebuilt its display surfaces.
void RestoreSuitImages(void);
// Alt+Enter: between window and full screen, then the images and colours made again.
void SwitchDisplay(void);

// ---- frame and keyboard steps (frame.cpp) -----------------------------------
extern int32_t PacingFlag;
extern uint32_t LastPacedTime;
extern uint32_t FpsWindowStart;
extern int32_t FpsCount;
extern int32_t FpsShown;
enum { PASS_SLEEP_MS = 20 }; // the main menu's, the options screen's and the line editor's pause each pass
void MeasureFlipRate(void);
void FrameStep(void);
void KeyboardStep(void);
void WaitForLeftRelease(void); // polls every 10 ms, draws nothing
// The near-black band with a red message at (112, 115), shown, then a wait for any input.
void ShowFailure(const char* message);

// ---- definition file (definition_file.cpp) -----------------------------------
int WriteDefinitionFile(void);
int ReadDefinitionFile(void);
int32_t DecimalValue(const char* text); // wrapping 32-bit decimal conversion

// ---- texture and sprites (texture.cpp) ----------------------------------------
int LoadTextureAndSprites(void);

// ---- line editor (line_editor.cpp) ------------------------------------------
enum { EDIT_LINE_LIMIT = 24 }; // what every caller lets be typed
int EditLine(int x, int y, int limit);

// ---- geometry (geometry.cpp) ------------------------------------------------
extern int32_t RotatedOffset[2];
int AngleBetween(int x1, int y1, int x2, int y2);
int DistanceBetween(int x1, int y1, int x2, int y2);
int RotateOffset(int x, int y, int turn);
// 32-bit arithmetic that wraps round, as values from a file may make it.
int32_t WrappingSum(int32_t a, int32_t b);
int32_t WrappingDifference(int32_t a, int32_t b);

// ---- poses and suit drawing (suit_drawing.cpp) --------------------------------
enum { POSE_COUNT = 11, POSE_GROUP_COUNT = 8 };
enum { GROUP_SPRITE = 0, GROUP_X = 1, GROUP_Y = 2, GROUP_ANGLE = 3 };
extern int32_t PoseTable[POSE_COUNT][POSE_GROUP_COUNT][4];
extern int32_t LastPoseJoints[3][2]; // base, body, right-arm point of the last pose-0 drawing
int DrawSuit(int x, int y, int pose, int mount);
// The walking previews show poses 1 to 4, each for ten passes of a 40-pass count.
enum { WALK_PASSES = 40 };
int WalkingPose(int pass);

// ---- name tables (name_tables.cpp) ------------------------------------------
extern char WeaponTypeNames[WEAPON_TYPE_COUNT][NAME_SIZE];
extern char SpriteSlotNames[SPRITE_COUNT][NAME_SIZE];
void FillNameTables(void);

// ---- screens ----------------------------------------------------------------
int PerformanceScreen(void);     // performance_screen.cpp
int WeaponScreen(void);          // weapon_screen.cpp
extern int32_t SheetScroll[2];   // sprite_sheet.cpp: horizontal, vertical offset
int DrawSpriteSheet(int slot);   // sprite_sheet.cpp
void DrawSpriteList(int slot);   // sprite_sheet.cpp
int SpriteScreen(void);          // sprite_screen.cpp
int OptionScreen(void);          // option_screen.cpp
void DrawBoneList(int selected); // bone_screen.cpp
int BoneScreen(void);            // bone_screen.cpp
