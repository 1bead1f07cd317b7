// The display names of the weapon types and the sprite slots, each table checked whole.
#include <string.h>

#include <string>

#include <gtest/gtest.h>

#include "editor.h"

static const char* const WeaponTypeTexts[WEAPON_TYPE_COUNT] = {
    "バルカン",   "パンチ",     "ミサイル",   "レーザー",         "ナパーム１", "３ＷＡＹ",     "ナパーム２",
    "グレネード", "Ｄ．Ｄ",     "マイクロミサイル", "ＬＯＣＫＲＡＹ", "ショートレーザー", "メロンボム", "ヒートアックス",
};

static const char* const SpriteSlotTexts[SPRITE_COUNT] = {
    "右腕", "胴１", "左足", "右足", "肩　", "銃Ｘ", "背中",   "盾　",   "飛左足", "飛右足",
    "銃１", "銃２", "銃３", "銃４", "銃５", "銃６", "パンチ", "胴傾１", "胴傾２", "ターン",
};

// Each slot holds its name and zeros after it to the slot's end.
static void CheckSlots(const char (*slots)[NAME_SIZE], const char* const texts[], int count) {
    for (int slot = 0; slot < count; slot++) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        EXPECT_STREQ(slots[slot], texts[slot]);
        std::string rest(slots[slot] + strlen(texts[slot]), NAME_SIZE - strlen(texts[slot]));
        EXPECT_EQ(rest, std::string(rest.size(), '\0'));
    }
}

TEST(NameTables, HoldEveryNameInItsSlot) {
    FillNameTables();
    CheckSlots(WeaponTypeNames, WeaponTypeTexts, WEAPON_TYPE_COUNT);
    CheckSlots(SpriteSlotNames, SpriteSlotTexts, SPRITE_COUNT);
}

TEST(NameTables, HoldEveryName) {
    FillNameTables();
    for (int type = 0; type < WEAPON_TYPE_COUNT; type++) {
        SCOPED_TRACE(testing::Message() << "weapon type " << type);
        EXPECT_GT(strlen(WeaponTypeNames[type]), 0u);
        EXPECT_LE(strlen(WeaponTypeNames[type]), 16u);
    }
    EXPECT_STREQ(WeaponTypeNames[9], "マイクロミサイル");
    EXPECT_STREQ(WeaponTypeNames[11], "ショートレーザー");
    EXPECT_STREQ(WeaponTypeNames[1], SpriteSlotNames[16]);
    // The shoulder and the shield end in a full-width space, Shift-JIS 81 40.
    EXPECT_STREQ(SpriteSlotNames[4], "肩　");
    EXPECT_EQ(strlen(SpriteSlotNames[4]), 4u);
    EXPECT_EQ((unsigned char)SpriteSlotNames[7][2], 0x81u);
    EXPECT_EQ((unsigned char)SpriteSlotNames[7][3], 0x40u);
    EXPECT_STREQ(SpriteSlotNames[19], "ターン");
}
