// Drawing with any definition a file can hold, -2147483648 and 2147483647 in
// every field included: the geometry routines, DrawSuit in every pose with the
// sprites cut from the rectangles, and the sheet view with its list. The input
// is read as a stream of values, most of them range edges. (The screens get
// the same treatment from a replay test, which the sanitizer build runs.)
#include <stdlib.h>
#include <string.h>

#include "editor.h"
#include "fuzz_support.h"
#include "platform.h"

enum { FULL_TURN = 360, SCROLL_LIMIT = 16, FIRST_SLOT = -1 };

static void CheckGeometry(FuzzedDataProvider& provider) {
    int32_t x1 = PickValue(provider), y1 = PickValue(provider), x2 = PickValue(provider), y2 = PickValue(provider);
    int angle = AngleBetween(x1, y1, x2, y2);
    FUZZ_CHECK(angle >= 0 && angle < FULL_TURN);
    FUZZ_CHECK(DistanceBetween(x1, y1, x2, y2) >= 0);
    int turn = provider.ConsumeIntegralInRange<int>(0, FULL_TURN - 1);
    int64_t length = DistanceBetween(0, 0, x1, y1);
    FUZZ_CHECK(RotateOffset(x1, y1, turn) == 0);
    FUZZ_CHECK(llabs(RotatedOffset[0]) <= length && llabs(RotatedOffset[1]) <= length);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartEditor();
    CopyName(TextureName, FuzzScratchPath("texture.bmp"));
    FuzzWriteTexture(TextureName);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    int32_t* values = &DefinitionTable[0][0][0];
    for (int at = 0; at < SECTION_COUNT * ENTRY_COUNT * VALUE_COUNT; at++) values[at] = PickValue(provider);
    SheetScroll[1] = provider.ConsumeIntegralInRange<int32_t>(0, SCROLL_LIMIT);
    int slot = provider.ConsumeIntegralInRange<int>(FIRST_SLOT, SPRITE_COUNT - 1);
    int mount = provider.ConsumeIntegralInRange<int>(0, MOUNT_COUNT - 1);
    int32_t originX = PickValue(provider), originY = PickValue(provider);
    CheckGeometry(provider);

    GfxFreeAllImages(0);
    FUZZ_CHECK(LoadTextureAndSprites() == 0);
    for (int pose = 0; pose < POSE_COUNT; pose++) FUZZ_CHECK(DrawSuit(originX, originY, pose, mount) == 0);
    DrawSpriteSheet(slot);
    DrawSpriteList(slot);
    return 0;
}
