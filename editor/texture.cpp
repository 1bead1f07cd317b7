// The texture named in TextureName and the twenty sprites cut out of it. A new
// texture and its sprites replace the old ones, which nothing else holds, so
// those are freed; a failed load frees only the old texture's handle, since its
// sprites share its pixels and go on being drawn.
#include "editor.h"
#include "platform.h"

int LoadTextureAndSprites(void) {
    int32_t oldTexture = TextureImage;
    TextureImage = GfxLoadImage(TextureName, 0);
    GfxFreeImage(oldTexture);
    if (TextureImage == -1) {
        ShowFailure("テクスチャファイルなし");
        return -1;
    }
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        const int32_t* rect = DefinitionTable[SECTION_SPRITES][sprite];
        int32_t oldSprite = ImageTable[sprite];
        ImageTable[sprite] = GfxCutImage(rect[RECT_X], rect[RECT_Y], rect[RECT_WIDTH],
                                         rect[RECT_HEIGHT], TextureImage);
        GfxFreeImage(oldSprite);
    }
    return 0;
}
