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

// ---- start-up, main loop, main menu (main.cpp) --------------------------------
int WinMain(void* instance, void* previousInstance, char* commandLine, int showState);
// Start-up up to the flip measurement: default names, the platform, colours and
// tables; 0, or -1 when the platform can't start.
int StartEditor(void);
int MainMenu(void);
void RestoreSuitImages(void);
void MakeColours(void);

// ---- frame and keyboard steps (frame.cpp) -----------------------------------
extern int32_t PacingFlag;
extern uint32_t LastPacedTime;
extern uint32_t FpsWindowStart;
extern int32_t FpsCount;
extern int32_t FpsShown;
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
int EditLine(int x, int y, int limit);

// ---- geometry (geometry.cpp) ------------------------------------------------
extern int32_t RotatedOffset[2];
int AngleBetween(int x1, int y1, int x2, int y2);
int DistanceBetween(int x1, int y1, int x2, int y2);
int RotateOffset(int x, int y, int turn);

// ---- poses and suit drawing (suit_drawing.cpp) --------------------------------
enum { POSE_COUNT = 11, POSE_GROUP_COUNT = 8 };
enum { GROUP_SPRITE = 0, GROUP_X = 1, GROUP_Y = 2, GROUP_ANGLE = 3 };
extern int32_t PoseTable[POSE_COUNT][POSE_GROUP_COUNT][4];
extern int32_t LastPoseJoints[3][2]; // base, body, right-arm point of the last pose-0 drawing
int DrawSuit(int x, int y, int pose, int mount);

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
