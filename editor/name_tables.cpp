// The display names of the fourteen weapon types and the twenty sprite slots.
#include "editor.h"

#include <string.h>

char WeaponTypeNames[WEAPON_TYPE_COUNT][NAME_SIZE];
char SpriteSlotNames[SPRITE_COUNT][NAME_SIZE];

static const char* const WeaponTypeTexts[WEAPON_TYPE_COUNT] = {
    "バルカン",         "パンチ",           "ミサイル",   "レーザー",   "ナパーム１",
    "３ＷＡＹ",         "ナパーム２",       "グレネード", "Ｄ．Ｄ",     "マイクロミサイル",
    "ＬＯＣＫＲＡＹ",   "ショートレーザー", "メロンボム", "ヒートアックス",
};

// The shoulder and shield names end in a full-width space.
static const char* const SpriteSlotTexts[SPRITE_COUNT] = {
    "右腕", "胴１", "左足", "右足", "肩　",   "銃Ｘ",   "背中",   "盾　",   "飛左足", "飛右足",
    "銃１", "銃２", "銃３", "銃４", "銃５",   "銃６",   "パンチ", "胴傾１", "胴傾２", "ターン",
};

void FillNameTables(void) {
    for (int type = 0; type < WEAPON_TYPE_COUNT; type++)
        strcpy(WeaponTypeNames[type], WeaponTypeTexts[type]);
    for (int slot = 0; slot < SPRITE_COUNT; slot++)
        strcpy(SpriteSlotNames[slot], SpriteSlotTexts[slot]);
}
