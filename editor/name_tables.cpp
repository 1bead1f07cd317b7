#include "editor.h"

char WeaponTypeNames[WEAPON_TYPE_COUNT][NAME_SIZE];
char SpriteSlotNames[SPRITE_COUNT][NAME_SIZE];
void FillNameTables(void) {}
