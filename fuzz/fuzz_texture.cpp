// The texture loader on arbitrary bytes, then twenty cuts of arbitrary
// rectangles, each blitted plain and rotated. Input: a header of twenty cuts,
// forty bytes each (ten little-endian 32-bit fields, in CutField order), then
// the bytes of the image file.
//
// Besides the sanitizers, each blit is checked pixel by pixel: the back screen
// is first filled with a mark no drawing can write (a set top byte), so the
// pixels a blit wrote are known. A cut's plain blit writes only inside its
// rectangle, and only what a blit of its source, shifted by the cut's corner,
// writes there; its rotated blit writes only what the same rotated blit of its
// source writes, with the centre shifted by the cut's corner: a cut shares its
// source's pixels and never reaches past them. The decoder runs in this
// process, where the sanitizers and the fuzzer see it, and a decode slower than
// the run's per-input timeout is a finding too.
#include <math.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor.h"
#include "fuzz_support.h"
#include "image_file.h"
#include "platform.h"
#include "renderer.h"

enum CutField {
    CUT_X,
    CUT_Y,
    CUT_WIDTH,
    CUT_HEIGHT,
    CUT_BLIT_X,
    CUT_BLIT_Y,
    CUT_CENTRE_X,
    CUT_CENTRE_Y,
    CUT_ANGLE_DEGREES,
    CUT_FLAGS,
    CUT_FIELD_COUNT,
};
enum { FLAG_FROM_PREVIOUS_CUT = 1, FLAG_COLOUR_KEY = 2, FLAG_TRANSPARENT = 4, FLAG_MIRROR = 8 };
enum { CUT_COUNT = SPRITE_COUNT, FIELD_BYTES = 4, HEADER_SIZE = CUT_COUNT * CUT_FIELD_COUNT * FIELD_BYTES };
enum { PIXEL_COUNT = SCREEN_WIDTH * SCREEN_HEIGHT };
static const uint32_t NotWritten = 0xFF000000u;

static const char* ImagePath;

static int32_t Field(const uint8_t* header, int cut, int field) {
    const uint8_t* at = header + (cut * CUT_FIELD_COUNT + field) * FIELD_BYTES;
    return (int32_t)((uint32_t)at[0] | (uint32_t)at[1] << 8 | (uint32_t)at[2] << 16 | (uint32_t)at[3] << 24);
}

static uint32_t* BackScreen(void) { return const_cast<uint32_t*>(RendererTargetPixels(GFX_BACK_SCREEN)); }

static std::vector<uint32_t> MarkedScreen(PIXEL_COUNT, NotWritten);

static void MarkBackScreen(void) { memcpy(BackScreen(), MarkedScreen.data(), PIXEL_COUNT * sizeof(uint32_t)); }

static bool RowUntouched(const uint32_t* pixels, int y) {
    return memcmp(pixels + y * SCREEN_WIDTH, MarkedScreen.data(), SCREEN_WIDTH * sizeof(uint32_t)) == 0;
}

static bool InSpan(int64_t value, int64_t start, int64_t length) { return value >= start && value < start + length; }

static bool FitsInt32(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

static void CheckPlainBlit(int image, int source, const uint8_t* header, int cut) {
    int32_t x = Field(header, cut, CUT_X), y = Field(header, cut, CUT_Y);
    int32_t width = Field(header, cut, CUT_WIDTH), height = Field(header, cut, CUT_HEIGHT);
    int32_t blitX = Field(header, cut, CUT_BLIT_X), blitY = Field(header, cut, CUT_BLIT_Y);
    int keyed = (Field(header, cut, CUT_FLAGS) & FLAG_COLOUR_KEY) != 0;
    // the source lands with the cut's corner on the blit point, when that fits in 32 bits
    int64_t sourceX = (int64_t)blitX - x, sourceY = (int64_t)blitY - y;
    if (!FitsInt32(sourceX) || !FitsInt32(sourceY)) return;

    static std::vector<uint32_t> fromSource(PIXEL_COUNT);
    MarkBackScreen();
    GfxBlit((int)sourceX, (int)sourceY, source, keyed);
    memcpy(fromSource.data(), BackScreen(), PIXEL_COUNT * sizeof(uint32_t));
    MarkBackScreen();
    GfxBlit(blitX, blitY, image, keyed);
    const uint32_t* pixels = BackScreen();
    for (int screenY = 0; screenY < SCREEN_HEIGHT; screenY++) {
        if (RowUntouched(pixels, screenY)) continue;
        FUZZ_CHECK(InSpan(screenY, blitY, height));
        for (int screenX = 0; screenX < SCREEN_WIDTH; screenX++) {
            int at = screenY * SCREEN_WIDTH + screenX;
            if (pixels[at] == NotWritten) continue;
            FUZZ_CHECK(InSpan(screenX, blitX, width));
            FUZZ_CHECK(pixels[at] == fromSource[at]);
        }
    }
}

// The rotated blit the cut's fields ask for, of the image with its centre
// shifted, on a freshly marked back screen; its pixels copied into drawn.
static void BlitRotated(int image, const uint8_t* header, int cut, int64_t centreShiftX, int64_t centreShiftY,
                        std::vector<uint32_t>& drawn) {
    int32_t flags = Field(header, cut, CUT_FLAGS);
    MarkBackScreen();
    GfxBlitRotated(Field(header, cut, CUT_BLIT_X), Field(header, cut, CUT_BLIT_Y),
                   (int)(Field(header, cut, CUT_CENTRE_X) + centreShiftX),
                   (int)(Field(header, cut, CUT_CENTRE_Y) + centreShiftY), 1.0,
                   Field(header, cut, CUT_ANGLE_DEGREES) * DegreeToRadian, image, (flags & FLAG_TRANSPARENT) != 0,
                   (flags & FLAG_MIRROR) != 0);
    memcpy(drawn.data(), BackScreen(), PIXEL_COUNT * sizeof(uint32_t));
}

static void CheckRotatedBlit(int image, int source, const uint8_t* header, int cut) {
    int64_t x = Field(header, cut, CUT_X), y = Field(header, cut, CUT_Y);
    static std::vector<uint32_t> fromCut(PIXEL_COUNT), fromSource(PIXEL_COUNT);
    BlitRotated(image, header, cut, 0, 0, fromCut);
    if (!FitsInt32(Field(header, cut, CUT_CENTRE_X) + x) || !FitsInt32(Field(header, cut, CUT_CENTRE_Y) + y)) return;
    BlitRotated(source, header, cut, x, y, fromSource);
    for (int at = 0; at < PIXEL_COUNT; at++)
        if (fromCut[at] != NotWritten) FUZZ_CHECK(fromCut[at] == fromSource[at]);
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartEditor();
    // the loader knows a format by its first bytes, whatever the name
    static std::string path = FuzzScratchPath("texture.bmp");
    ImagePath = path.c_str();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < HEADER_SIZE) return 0;
    FuzzWriteFile(ImagePath, data + HEADER_SIZE, size - HEADER_SIZE);
    int texture = GfxLoadImage(ImagePath, 0);
    if (texture != -1) {
        int previous = texture;
        for (int cut = 0; cut < CUT_COUNT; cut++) {
            int32_t flags = Field(data, cut, CUT_FLAGS);
            int source = flags & FLAG_FROM_PREVIOUS_CUT ? previous : texture;
            int image = GfxCutImage(Field(data, cut, CUT_X), Field(data, cut, CUT_Y), Field(data, cut, CUT_WIDTH),
                                    Field(data, cut, CUT_HEIGHT), source);
            if (image == -1) continue;
            CheckPlainBlit(image, source, data, cut);
            CheckRotatedBlit(image, source, data, cut);
            previous = image;
        }
    }
    GfxFreeAllImages(0);
    return 0;
}
