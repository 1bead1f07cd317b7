// The texture named in TextureName and the twenty sprites cut out of it.
#include "editor.h"
#include "platform.h"

int LoadTextureAndSprites(void) {
    TextureImage = GfxLoadImage(TextureName, 0);
    if (TextureImage == -1) {
        ShowFailure("テクスチャファイルなし");
        return -1;
    }
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        const int32_t* rect = DefinitionTable[SECTION_SPRITES][sprite];
        ImageTable[sprite] = GfxCutImage(rect[RECT_X], rect[RECT_Y], rect[RECT_WIDTH],
                                         rect[RECT_HEIGHT], TextureImage);
    }
    return 0;
}
