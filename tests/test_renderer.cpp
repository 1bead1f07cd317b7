// The software renderer: exact pixels of shapes, blending, colours, images, cuts, blits and text.
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "image_file.h"
#include "platform.h"
#include "renderer.h"
#include "replay_harness.h"

// Checks the renderer by drawing a small scene and comparing what the back screen then holds with
// an expected result. A PixelSet holds (x, y) screen positions, and comparing two of them catches
// missing and surplus pixels alike. Fresh() puts the renderer in a known state, the drawing calls
// follow, and Lit(), At() or CountLit() reads the outcome. The renderer, its colour format, its
// blending and its selected target are shared by the whole process, so a test has to call Fresh()
// before it draws or makes colours.
typedef std::set<std::pair<int, int>> PixelSet;
// Stays empty until StartRenderer() first runs. Image paths are built from it, so a helper that
// writes a file needs a started renderer first.
static std::string FixtureDir;

// A quarter turn in radians, about 2e-10 above pi/2. Its cosine is therefore a tiny negative
// number and not exactly 0, which matters where a pixel centre maps onto an image pixel's
// boundary.
static const double DEGREES_90 = 90 * 0.017453292522222223;

// The editor started, so its platform's renderer draws, and a folder for the image files.
static void StartRenderer(void) {
    // This runs several times in one test, from SetUp() and again from each Fresh(), so the folder
    // is made just while its path is still empty.
    StartEditorInProcess();
    if (FixtureDir.empty()) FixtureDir = MakeTestDir("renderer");
}

// Each test body runs on a started renderer, or not at all.
template <typename Base>
class RendererFixture : public Base {
protected:
    // A fatal failure inside a helper returns from that helper alone. The macro passes it on to
    // SetUp(), and GoogleTest then skips the test body.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartRenderer()); }
};

using Renderer = RendererFixture<testing::Test>;

// A clean back screen as draw target, no blending, the given colour format.
static void Fresh(ColourFormat format) {
    // RotatedBlit derives straight from TestWithParam and has no SetUp() of its own, so this call
    // is what starts the renderer for it.
    StartRenderer();
    RendererSetColourFormat(format);
    GfxSetBlending(0, 0);
    // The target is selected before the clear because GfxClearTarget() works on the selected
    // screen. The colour key is not reset here, so a test that depends on it sets it before
    // loading its image.
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxClearTarget();
}

// Reads the back screen, whichever target is selected. Pixels are stored row by row as 0xRRGGBB,
// also after drawing in RGB565. There is no range check, so x and y must lie on the screen.
static uint32_t At(int x, int y) { return RendererTargetPixels(GFX_BACK_SCREEN)[y * SCREEN_WIDTH + x]; }

// A pixel counts as lit when it is not 0, so anything drawn in black goes unseen. Tests that rely
// on this draw in colours that cannot come out as 0.
static PixelSet Lit(void) {
    PixelSet lit;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++)
            if (At(x, y)) lit.insert({x, y});
    return lit;
}

// Right and bottom are excluded: Block(10, 20, 14, 23) holds 4 x 3 = 12 positions, the last one
// (13, 22). Equal or reversed bounds give an empty set.
static PixelSet Block(int left, int top, int right, int bottom) {
    PixelSet block;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) block.insert({x, y});
    return block;
}

// Uses the same half-open bounds as Block() and adds 1 for each pixel that is not black, whatever
// its colour.
static int CountLit(int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; y++)
        for (int x = left; x < right; x++) count += At(x, y) != 0;
    return count;
}

// Made anew at each call because the packed value depends on the format in force: 0xFFFF in
// RGB565, 0xFFFFFF in XRGB8888. Call it after Fresh(), not before.
static int White(void) { return GfxMakeColour(255, 255, 255); }

// ---- rectangles --------------------------------------------------------------

struct Corners {
    // Two opposite corners in either order; x1 may be greater than x2, and y1 greater than y2.
    int x1, y1, x2, y2;
};

// GoogleTest finds this overload through the argument's type and uses it to show the parameter in
// a failure message.
static void PrintTo(const Corners& c, std::ostream* out) {
    *out << "rect (" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

using Rect = RendererFixture<testing::TestWithParam<Corners>>;

TEST_P(Rect, CoversTheHalfOpenRangeInAnyCornerOrder) {
    const Corners& c = GetParam();
    Fresh(COLOUR_XRGB8888);
    GfxRect(c.x1, c.y1, c.x2, c.y2, White(), 1);
    EXPECT_EQ(Lit(), Block(10, 20, 14, 23));
}

// The same rectangle with its corners in order, both axes swapped, x alone swapped and y alone
// swapped. Each has to light the same 12 pixels.
INSTANTIATE_TEST_SUITE_P(CornerOrders, Rect, testing::Values(
    Corners{10, 20, 14, 23}, Corners{14, 23, 10, 20}, Corners{14, 20, 10, 23}, Corners{10, 23, 14, 20}));

TEST_F(Renderer, RectOutlineIsTheBorderOnly) {
    Fresh(COLOUR_XRGB8888);
    GfxRect(10, 10, 15, 14, White(), 0);
    // The 5 x 4 block has 20 pixels; taking out the 3 x 2 inside leaves a border of 14.
    PixelSet expected = Block(10, 10, 15, 14);
    for (const auto& inside : Block(11, 11, 14, 13)) expected.erase(inside);
    EXPECT_EQ(Lit(), expected);

    Fresh(COLOUR_XRGB8888);
    // With a height of one row the top and bottom edges are the same row, and that row is drawn in
    // full.
    GfxRect(10, 10, 15, 11, White(), 0);
    EXPECT_EQ(Lit(), Block(10, 10, 15, 11));
    // A rectangle with equal x or equal y covers no pixels, outlined or filled, so the set of lit
    // pixels must stay that of the one-row outline above.
    GfxRect(20, 20, 20, 30, White(), 0);
    GfxRect(30, 30, 40, 30, White(), 1);
    EXPECT_EQ(Lit(), Block(10, 10, 15, 11));
}

TEST_F(Renderer, BlendedOutlineDrawsEachPixelOnce) {
    Fresh(COLOUR_XRGB8888);
    GfxSetBlending(1, 200);
    GfxRect(5, 5, 9, 8, White(), 0);
    // One pixel wide, so its left and right sides are the same column. Drawing both would blend
    // that column twice.
    GfxRect(20, 5, 21, 9, White(), 0);
    // White at opacity 200 over black gives 255 * 200 / 255 = 200, which is 0xC8. A pixel blended
    // a second time would reach (255 * 200 + 200 * 55) / 255 = 243 and fail here.
    for (const auto& pixel : Lit()) EXPECT_EQ(At(pixel.first, pixel.second), 0xC8C8C8u);
    // The 4 x 3 outline has 12 - 2 = 10 pixels, and the one-pixel-wide column has 4.
    EXPECT_EQ(Lit().size(), (size_t)(10 + 4));
}

TEST_F(Renderer, RectClipsAtTheEdgesAndAtExtremeCoordinates) {
    Fresh(COLOUR_XRGB8888);
    GfxRect(-5, -5, 3, 2, White(), 1);
    EXPECT_EQ(Lit(), Block(0, 0, 3, 2));

    Fresh(COLOUR_XRGB8888);
    GfxRect(318, 238, 400, 400, White(), 0);
    // Only the left and top edges of this outline reach the screen. (319, 239) lies inside the
    // rectangle, so it stays dark.
    EXPECT_EQ(Lit(), PixelSet({{318, 238}, {319, 238}, {318, 239}}));

    Fresh(COLOUR_XRGB8888);
    // The distance between these corners does not fit in an int. As an outline, all four edges lie
    // off the screen and nothing shows; filled, with the corners reversed, it covers every pixel.
    GfxRect(INT_MIN, INT_MIN, INT_MAX, INT_MAX, White(), 0);
    EXPECT_TRUE(Lit().empty());
    GfxRect(INT_MAX, INT_MAX, INT_MIN, INT_MIN, White(), 1);
    EXPECT_EQ(Lit().size(), (size_t)(SCREEN_WIDTH * SCREEN_HEIGHT));
}

// ---- lines -------------------------------------------------------------------

struct LineCase {
    const char* label;
    int x1, y1, x2, y2, thickness;
    // The exact set of pixels the line must light, start point included and end point left out.
    PixelSet pixels;
};

using Line = RendererFixture<testing::TestWithParam<LineCase>>;

TEST_P(Line, LeavesOutItsEndPoint) {
    const LineCase& c = GetParam();
    Fresh(COLOUR_XRGB8888);
    GfxLine(c.x1, c.y1, c.x2, c.y2, White(), c.thickness);
    EXPECT_EQ(Lit(), c.pixels);
}

// The shallow line from (0, 0) to (4, 1) passes through y = 0, 0.25, 0.5 and 0.75, which round to
// 0, 0, 1 and 1. A backwards line leaves out its own end, so 6 to 2 lights 6, 5, 4, 3 and not the
// pixels of 2 to 6. A thick line puts a square on each pixel: thickness 2 reaches one pixel right
// and down, and thickness 3 reaches one pixel to every side.
INSTANTIATE_TEST_SUITE_P(Shapes, Line, testing::Values(
    LineCase{"horizontal", 2, 5, 6, 5, 1, {{2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    LineCase{"horizontal backwards", 6, 5, 2, 5, 1, {{6, 5}, {5, 5}, {4, 5}, {3, 5}}},
    LineCase{"vertical", 3, 1, 3, 4, 1, {{3, 1}, {3, 2}, {3, 3}}},
    LineCase{"cross tick upwards", 7, 9, 7, 7, 1, {{7, 9}, {7, 8}}},
    LineCase{"diagonal", 0, 0, 3, 3, 1, {{0, 0}, {1, 1}, {2, 2}}},
    LineCase{"anti-diagonal", 3, 0, 0, 3, 1, {{3, 0}, {2, 1}, {1, 2}}},
    LineCase{"shallow, half rounds up", 0, 0, 4, 1, 1, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
    LineCase{"steep", 0, 0, 1, 4, 1, {{0, 0}, {0, 1}, {1, 2}, {1, 3}}},
    LineCase{"one pixel", 8, 8, 9, 8, 1, {{8, 8}}},
    LineCase{"zero length", 5, 5, 5, 5, 1, {}},
    LineCase{"zero length, thick", 5, 5, 5, 5, 3, {}},
    LineCase{"thickness 0 is 1", 2, 5, 4, 5, 0, {{2, 5}, {3, 5}}},
    LineCase{"thickness 2", 10, 10, 12, 10, 2, Block(10, 10, 13, 12)},
    LineCase{"thickness 3", 10, 10, 12, 10, 3, Block(9, 9, 13, 12)}));

TEST_F(Renderer, LineWithExtremeEndsIsClippedToTheScreen) {
    Fresh(COLOUR_XRGB8888);
    GfxLine(INT_MIN, 100, INT_MAX, 100, White(), 1);
    EXPECT_EQ(Lit(), Block(0, 100, SCREEN_WIDTH, 101));

    Fresh(COLOUR_XRGB8888);
    // The line has slope 1 and passes through (0, 0), so on the screen it lights (i, i) until the
    // rows run out at SCREEN_HEIGHT. Its length in steps is more than an int can hold.
    GfxLine(INT_MIN, INT_MIN, INT_MAX, INT_MAX, White(), 1);
    PixelSet diagonal;
    for (int i = 0; i < SCREEN_HEIGHT; i++) diagonal.insert({i, i});
    EXPECT_EQ(Lit(), diagonal);

    Fresh(COLOUR_XRGB8888);
    // Both lines stay outside the screen: one at x near INT_MAX, the other with all its x at -1000
    // or less, where a thickness of 5 cannot bring it back in.
    GfxLine(INT_MAX, INT_MIN, INT_MAX - 1, INT_MAX, White(), 1);
    GfxLine(-1000, -1000, -2000, -5, White(), 5);
    EXPECT_TRUE(Lit().empty());

    // A single-pixel line whose thickness covers the whole screen. The count is meaningful because
    // the screen was just found to be empty.
    GfxLine(0, 0, 1, 0, White(), INT_MAX);
    EXPECT_EQ(Lit().size(), (size_t)(SCREEN_WIDTH * SCREEN_HEIGHT));
}

// ---- blending and colours ---------------------------------------------------

TEST_F(Renderer, BlendingMixesAtTheOpacity) {
    struct Case { int opacity; uint32_t result; } cases[] = {
        // (255 * 200 + 100 * 55) / 255 = 221, 255 * 200 / 255 = 200, 255 * 55 / 255 = 55
        {200, 0xDDC837}, {255, 0xFFFF00}, {300, 0xFFFF00}, {0, 0x6400FF}, {-5, 0x6400FF},
    };
    // The first colour is laid down unblended, then the second is blended over it. Opacity is held
    // to 0..255: 300 gives the same result as 255, and -5 the same as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity);
        Fresh(COLOUR_XRGB8888);
        GfxRect(0, 0, 4, 4, GfxMakeColour(100, 0, 255), 1);
        GfxSetBlending(1, c.opacity);
        GfxRect(1, 1, 3, 3, GfxMakeColour(255, 255, 0), 1);
        // Row 3 is just below the rectangle's rows 1 and 2, so the line blends once with the first
        // colour and must give the same result as the rectangle.
        GfxLine(0, 3, 4, 3, GfxMakeColour(255, 255, 0), 1);
        // Turns blending off but passes an opacity of 128. The drawing after the loop must come
        // out at full strength, so the opacity has no effect while blending is off.
        GfxSetBlending(0, 128);
        EXPECT_EQ(At(1, 1), c.result);
        EXPECT_EQ(At(0, 3), c.result);
        EXPECT_EQ(At(0, 0), 0x6400FFu);
    }
    SCOPED_TRACE("no blending");
    GfxRect(0, 0, 1, 1, GfxMakeColour(255, 255, 0), 1);
    EXPECT_EQ(At(0, 0), 0xFFFF00u);
}

struct ColourCase {
    // Here rgb565 and xrgb are the packed values GfxMakeColour() must return in each format, for
    // channels that may lie outside 0..255.
    int r, g, b, rgb565, xrgb;
    // The 32-bit pixel that results from drawing the RGB565 value. It can differ from xrgb because
    // the low bits of each channel are lost in packing.
    uint32_t drawn565;
};

static void PrintTo(const ColourCase& c, std::ostream* out) { *out << "colour (" << c.r << ", " << c.g << ", " << c.b << ")"; }

using Colours = RendererFixture<testing::TestWithParam<ColourCase>>;

TEST_P(Colours, ArePackedForTheFormatInForce) {
    const ColourCase& c = GetParam();
    Fresh(COLOUR_RGB565);
    EXPECT_EQ(GfxMakeColour(c.r, c.g, c.b), c.rgb565);
    GfxRect(0, 0, 1, 1, GfxMakeColour(c.r, c.g, c.b), 1);
    EXPECT_EQ(At(0, 0), c.drawn565);
    Fresh(COLOUR_XRGB8888);
    EXPECT_EQ(GfxMakeColour(c.r, c.g, c.b), c.xrgb);
    GfxRect(0, 0, 1, 1, GfxMakeColour(c.r, c.g, c.b), 1);
    EXPECT_EQ(At(0, 0), (uint32_t)c.xrgb);
}

// Channels are held to 0..255 first, so (300, -4, 128) is packed as (255, 0, 128). Blue 128
// becomes 128 >> 3 = 16 in five bits, giving 0xF810. Widened again it is 16 << 3 | 16 >> 2 = 132,
// or 0x84, while a full channel of 31 returns to 255. A channel value of 1 is lost altogether.
INSTANTIATE_TEST_SUITE_P(Channels, Colours, testing::Values(
    ColourCase{255, 0, 0, 0xF800, 0xFF0000, 0xFF0000},   ColourCase{0, 255, 0, 0x07E0, 0x00FF00, 0x00FF00},
    ColourCase{0, 0, 255, 0x001F, 0x0000FF, 0x0000FF},   ColourCase{255, 255, 255, 0xFFFF, 0xFFFFFF, 0xFFFFFF},
    ColourCase{1, 1, 1, 0x0000, 0x010101, 0x000000},     ColourCase{8, 4, 8, 0x0821, 0x080408, 0x080408},
    ColourCase{300, -4, 128, 0xF810, 0xFF0080, 0xFF0084}));

TEST_F(Renderer, ColourMadeBeforeAFormatSwitchDrawsWrong) {
    Fresh(COLOUR_XRGB8888);
    // The packed int does not record its format. 0xFF0000 has nothing in its low 16 bits, so read
    // as RGB565 it is black. The other way round, 0xF800 read as XRGB8888 lands in the green byte.
    int windowRed = GfxMakeColour(255, 0, 0);
    RendererSetColourFormat(COLOUR_RGB565);
    GfxRect(0, 0, 1, 1, windowRed, 1);
    EXPECT_EQ(At(0, 0), 0x000000u);
    int fullScreenRed = GfxMakeColour(255, 0, 0);
    RendererSetColourFormat(COLOUR_XRGB8888);
    GfxRect(0, 0, 1, 1, fullScreenRed, 1);
    EXPECT_EQ(At(0, 0), 0x00F800u);
    GfxRect(0, 0, 1, 1, GfxMakeColour(255, 0, 0), 1);
    EXPECT_EQ(At(0, 0), 0xFF0000u);
}

// ---- screens -----------------------------------------------------------------

TEST_F(Renderer, VisibleScreenShowsDrawingAtOnceAndPresentCopiesTheBack) {
    Fresh(COLOUR_XRGB8888);
    // The version tells whether the visible screen has changed. Drawing on the back screen must
    // leave it alone; drawing on the visible screen or presenting must raise it.
    uint64_t version = RendererVisibleVersion();
    GfxRect(0, 0, 2, 2, White(), 1);
    EXPECT_EQ(RendererVisibleVersion(), version);
    GfxSelectTarget(GFX_VISIBLE_SCREEN);
    GfxClearTarget();
    GfxRect(5, 5, 6, 6, GfxMakeColour(0, 0, 255), 1);
    EXPECT_GT(RendererVisibleVersion(), version);
    EXPECT_EQ(RendererVisiblePixels()[5 * SCREEN_WIDTH + 5], 0x0000FFu);
    // The blue pixel went to the visible screen alone; the back screen is still dark at this
    // position.
    EXPECT_EQ(At(5, 5), 0u);

    version = RendererVisibleVersion();
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxPresent();
    EXPECT_GT(RendererVisibleVersion(), version);
    EXPECT_EQ(RendererVisiblePixels()[0], 0xFFFFFFu);
    // Presenting replaces the whole visible screen, so the blue pixel drawn there directly is
    // gone. The back screen keeps its contents after the copy.
    EXPECT_EQ(RendererVisiblePixels()[5 * SCREEN_WIDTH + 5], 0u);
    EXPECT_EQ(At(0, 0), 0xFFFFFFu);

    GfxSelectTarget(GFX_VISIBLE_SCREEN);
    // Makes the back screen the target again: the rectangle that follows is looked for with At(),
    // which reads the back screen.
    RendererResetTarget();
    GfxRect(7, 7, 8, 8, White(), 1);
    EXPECT_EQ(At(7, 7), 0xFFFFFFu);
}

// ---- images ------------------------------------------------------------------

// A 4x3 image whose pixel (i, j) is 0x10 * (i + 1), 0x10 * (j + 1), 0x40.
static uint32_t FixturePixel(int i, int j) { return (uint32_t)(0x10 * (i + 1)) << 16 | (uint32_t)(0x10 * (j + 1)) << 8 | 0x40; }

// Writes the grid file and loads it as a new image, row by row from the top. Each pixel has 0x40
// in blue, so none of them is black and Lit() sees them all. The handle stops working once
// GfxFreeAllImages() has run.
static int LoadFixture(void) {
    std::vector<uint32_t> pixels;
    for (int j = 0; j < 3; j++)
        for (int i = 0; i < 4; i++) pixels.push_back(FixturePixel(i, j));
    std::string path = FixtureDir + "/grid.bmp";
    WriteBmp24(path, 4, 3, pixels);
    return GfxLoadImage(path.c_str(), 0);
}

// The image's pixels (i, j) drawn at (x + i, y + j).
static bool ShowsPart(int x, int y, int left, int top, int width, int height) {
    for (int j = 0; j < height; j++)
        for (int i = 0; i < width; i++)
            if (At(x + i, y + j) != FixturePixel(left + i, top + j)) return false;
    // The count also rejects pixels outside the expected part, so the screen must have been clear
    // before the blit.
    return Lit().size() == (size_t)(width * height);
}

TEST_F(Renderer, BlitPlacesTheImageAndClips) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    EXPECT_GT(image, 0);
    GfxBlit(10, 20, image, 0);
    EXPECT_TRUE(ShowsPart(10, 20, 0, 0, 4, 3));
    Fresh(COLOUR_XRGB8888);
    // Two columns and one row fall off the left and top, so the part that shows starts at image
    // pixel (2, 1) and is 2 x 2.
    GfxBlit(-2, -1, image, 1);
    EXPECT_TRUE(ShowsPart(0, 0, 2, 1, 2, 2));
    Fresh(COLOUR_XRGB8888);
    GfxBlit(318, 239, image, 1);
    EXPECT_TRUE(ShowsPart(318, 239, 0, 0, 2, 1));
    Fresh(COLOUR_XRGB8888);
    // Positions at the ends of the int range, a handle of -1 and an unknown handle must each leave
    // the screen untouched.
    GfxBlit(INT_MAX, INT_MIN, image, 1);
    GfxBlit(INT_MIN, 0, image, 1);
    GfxBlit(0, 0, -1, 1);
    GfxBlit(0, 0, image + 1000, 1);
    EXPECT_TRUE(Lit().empty());
}

TEST_F(Renderer, CutIsAViewCutShortAtTheRightAndBottom) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    // The 5 x 5 request starts at (2, 1) of a 4 x 3 image, so just 2 x 2 pixels remain and the cut
    // is shortened to that.
    int cut = GfxCutImage(2, 1, 5, 5, image);
    EXPECT_GT(cut, image);
    GfxBlit(0, 0, cut, 0);
    EXPECT_TRUE(ShowsPart(0, 0, 2, 1, 2, 2));

    Fresh(COLOUR_XRGB8888);
    int middle = GfxCutImage(1, 0, 3, 3, image);
    // Positions count from the source's own corner: (1, 1) in a cut that starts at image column 1
    // is image pixel (2, 1).
    int inner = GfxCutImage(1, 1, 9, 9, middle);
    GfxBlit(0, 0, inner, 0);
    EXPECT_TRUE(ShowsPart(0, 0, 2, 1, 2, 2));
    // The middle cut is 3 pixels wide, so x = 3 is the first column outside it, while (2, 2) is
    // its last valid pixel.
    EXPECT_EQ(GfxCutImage(3, 0, 1, 1, middle), -1);
    EXPECT_GT(GfxCutImage(2, 2, 1, 1, middle), 0);
}

TEST_F(Renderer, CutRefusesOutsideOrigins) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    // The size of 2 x 2 is valid throughout, so a refusal comes from the source or the origin. In
    // the 4 x 3 image, x = 4 and y = 3 are the first positions outside.
    struct Case { const char* name; int x, y, source; } cases[] = {
        {"no source", 0, 0, -1},         {"unknown source", 0, 0, image + 1000}, {"x negative", -1, 0, image},
        {"y negative", 0, -1, image},    {"x at the width", 4, 0, image},        {"y at the height", 0, 3, image},
        {"x past the width", 9, 0, image}, {"x extreme", INT_MIN, INT_MAX, image},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GfxCutImage(c.x, c.y, 2, 2, c.source), -1);
    }
}

TEST_F(Renderer, EmptyCutIsValidAndDrawsNothing) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    // Sizes of zero or less give a real handle and not -1. Cutting from such an image is refused,
    // since even (0, 0) is already at its width or height.
    int sizes[][2] = {{0, 0}, {0, 3}, {2, -1}, {INT_MIN, INT_MIN}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size[0] << " x " << size[1]);
        int empty = GfxCutImage(1, 1, size[0], size[1], image);
        EXPECT_GT(empty, 0);
        GfxBlit(0, 0, empty, 0);
        GfxBlitRotated(100, 100, 0, 0, 1.0, 0.5, empty, 0, 0);
        EXPECT_TRUE(Lit().empty());
        EXPECT_EQ(GfxCutImage(0, 0, 1, 1, empty), -1);
    }
}

TEST_F(Renderer, FreeingAllImagesEndsEveryHandle) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    int cut = GfxCutImage(0, 0, 2, 2, image);
    GfxFreeAllImages(0);
    GfxBlit(0, 0, image, 0);
    GfxBlit(0, 0, cut, 0);
    EXPECT_TRUE(Lit().empty());
    EXPECT_EQ(GfxCutImage(0, 0, 1, 1, image), -1);
    // Handle numbers go on rising after everything is freed, so an old handle does not come to
    // mean the newly loaded image.
    EXPECT_GT(LoadFixture(), cut);
    GfxReloadFileImages();
}

TEST_F(Renderer, LoadRefusesMissingBrokenAndHugeImages) {
    Fresh(COLOUR_XRGB8888);
    std::string broken = FixtureDir + "/broken.bmp", wide = FixtureDir + "/wide.bmp";
    WriteFile(broken, "BM not an image");
    // One pixel wider than the 4096 that is accepted at the end of this test.
    WriteBmp24(wide, 4097, 1, std::vector<uint32_t>(4097, 0x123456));
    EXPECT_EQ(GfxLoadImage((FixtureDir + "/missing.bmp").c_str(), 0), -1);
    EXPECT_EQ(GfxLoadImage(broken.c_str(), 0), -1);
    EXPECT_EQ(GfxLoadImage(wide.c_str(), 0), -1);
    EXPECT_EQ(GfxLoadImage(FixtureDir.c_str(), 0), -1);
    EXPECT_EQ(GfxLoadImage(nullptr, 0), -1);
    std::string oversized = FixtureDir + "/oversized.bmp";
    WriteBmp24(oversized, 2, 2, {0, 0, 0, 0});
    // The small file loads first, so the refusal that follows can come only from the file's
    // length, which resize_file() then extends to one byte over 64 MiB.
    EXPECT_GT(GfxLoadImage(oversized.c_str(), 0), 0);
    std::filesystem::resize_file(oversized, 64 * 1024 * 1024 + 1);
    EXPECT_EQ(GfxLoadImage(oversized.c_str(), 0), -1);
    std::filesystem::remove(oversized);
    std::string edge = FixtureDir + "/edge.bmp";
    WriteBmp24(edge, 4096, 1, std::vector<uint32_t>(4096, 0x123456));
    EXPECT_GT(GfxLoadImage(edge.c_str(), 0), 0);
}

TEST_F(Renderer, PngRoundTrip) {
    std::vector<uint32_t> pixels = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x123456};
    std::string path = FixtureDir + "/round.png";
    EXPECT_TRUE(ImageFileSavePng(path.c_str(), pixels.data(), 3, 2));
    ImagePixels loaded;
    EXPECT_TRUE(ImageFileLoad(path.c_str(), loaded));
    EXPECT_EQ(loaded.width, 3);
    EXPECT_EQ(loaded.height, 2);
    // The loop stops at the shorter of the two lists, so a short result cannot be read past its
    // end. The source pixels carry no alpha, and they must come back fully opaque.
    for (size_t i = 0; i < pixels.size() && i < loaded.argb.size(); i++)
        EXPECT_EQ(loaded.argb[i], 0xFF000000u | pixels[i]);
}

// ---- colour key --------------------------------------------------------------

static int LoadKeyFixture(const char* name) {
    std::string path = FixtureDir + "/" + name;
    // Green, magenta and a green one step away from the first. The near green shows that the key
    // has to match exactly. The key must be set before this call, because the image takes the one
    // in force at loading.
    WriteBmp24(path, 3, 1, {0x00FF00, 0xFF00FF, 0x00FE00});
    return GfxLoadImage(path.c_str(), 0);
}

TEST_F(Renderer, ColourKeyInForceAtLoadLeavesItsPixelsOut) {
    Fresh(COLOUR_XRGB8888);
    GfxSetColourKey(255, 0, 255);
    int magentaKeyed = LoadKeyFixture("magenta.bmp");
    GfxSetColourKey(0, 255, 0);
    int greenKeyed = LoadKeyFixture("green.bmp");
    int greenKeyedCut = GfxCutImage(0, 0, 2, 1, greenKeyed);
    // A background that is neither black nor one of the image's colours, so a pixel left out shows
    // 0x010203.
    GfxRect(0, 0, 3, 4, GfxMakeColour(1, 2, 3), 1);
    GfxBlit(0, 0, magentaKeyed, 1);
    GfxBlit(0, 1, greenKeyed, 1);
    // The cut keeps the key of the image it came from. It is two pixels wide, so the third pixel
    // of its row shows the background.
    GfxBlit(0, 2, greenKeyedCut, 1);
    // With a last argument of 0 the key is ignored, and the green pixel is drawn as well.
    GfxBlit(0, 3, greenKeyed, 0);
    uint32_t expected[4][3] = {
        {0x00FF00, 0x010203, 0x00FE00},
        {0x010203, 0xFF00FF, 0x00FE00},
        {0x010203, 0xFF00FF, 0x010203},
        {0x00FF00, 0xFF00FF, 0x00FE00},
    };
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 3; x++) {
            SCOPED_TRACE(testing::Message() << "pixel (" << x << ", " << y << ")");
            EXPECT_EQ(At(x, y), expected[y][x]);
        }
}

// ---- rotated blits -----------------------------------------------------------

// Where image pixel (i, j) of the 4x3 fixture is expected on the screen.
struct Placement {
    const char* name;
    double scale, angle;
    int mirror;
    // Plain function pointers, so the lambdas stored here cannot capture anything.
    int (*screenX)(int i, int j);
    int (*screenY)(int i, int j);
};

TEST_F(Renderer, RotatedBlitTurnsClockwiseAboutTheCentre) {
    // Enumerators can be used in a lambda without a capture, which lets the lambdas below convert
    // to function pointers.
    enum { X = 100, Y = 50, CX = 1, CY = 2 };
    // At 90 degrees image pixel (0, 0) has its centre at (-0.5, -1.5) from the turning point. A
    // clockwise turn moves that to (1.5, -0.5), so it lands on screen pixel (101, 49), as X + CY -
    // j - 1 and Y + i - CX give.
    Placement placements[] = {
        {"angle 0", 1.0, 0.0, 0, [](int i, int) { return X + i - CX; }, [](int, int j) { return Y + j - CY; }},
        {"90 degrees", 1.0, DEGREES_90, 0, [](int, int j) { return X + CY - j - 1; },
         [](int i, int) { return Y + i - CX; }},
        {"mirrored", 1.0, 0.0, 1, [](int i, int) { return X + CX - i - 1; }, [](int, int j) { return Y + j - CY; }},
        {"mirrored at 90 degrees", 1.0, DEGREES_90, 1, [](int, int j) { return X + CY - j - 1; },
         [](int i, int) { return Y + CX - i - 1; }},
    };
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    for (const Placement& p : placements) {
        SCOPED_TRACE(p.name);
        Fresh(COLOUR_XRGB8888);
        GfxBlitRotated(X, Y, CX, CY, p.scale, p.angle, image, 0, p.mirror);
        // All 12 pixels of the 4 x 3 image and no more, so a pixel drawn twice or beside its place
        // shows up.
        EXPECT_EQ(Lit().size(), (size_t)12);
        for (int j = 0; j < 3; j++)
            for (int i = 0; i < 4; i++) EXPECT_EQ(At(p.screenX(i, j), p.screenY(i, j)), FixturePixel(i, j));
    }
}

TEST_F(Renderer, RotatedBlitScalesAndSkipsKeyPixels) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    GfxBlitRotated(10, 10, 0, 0, 2.0, 0.0, image, 0, 0);
    // At scale 2 the 4 x 3 image covers 8 x 6 = 48 pixels, and each image pixel becomes a 2 x 2
    // square. Pixel (3, 2) fills (16, 14) to (17, 15).
    EXPECT_EQ(Lit().size(), (size_t)48);
    EXPECT_EQ(At(10, 10), FixturePixel(0, 0));
    EXPECT_EQ(At(11, 11), FixturePixel(0, 0));
    EXPECT_EQ(At(16, 14), FixturePixel(3, 2));
    EXPECT_EQ(At(17, 15), FixturePixel(3, 2));

    Fresh(COLOUR_XRGB8888);
    GfxSetColourKey(0, 255, 0);
    int keyed = LoadKeyFixture("rotated.bmp");
    GfxBlitRotated(0, 0, 0, 0, 1.0, 0.0, keyed, 1, 0);
    EXPECT_EQ(Lit(), PixelSet({{1, 0}, {2, 0}}));
    GfxBlitRotated(0, 1, 0, 0, 1.0, 0.0, keyed, 0, 0);
    EXPECT_EQ(At(0, 1), 0x00FF00u);
}

TEST_F(Renderer, RotatedBlitWithExtremeArgumentsIsDefined) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    // The position and the turning point cancel out, since INT_MIN - INT_MIN is 0, so the image
    // lands at the screen's corner.
    GfxBlitRotated(INT_MIN, INT_MIN, INT_MIN, INT_MIN, 1.0, 0.0, image, 0, 0);
    EXPECT_TRUE(ShowsPart(0, 0, 0, 0, 4, 3));

    Fresh(COLOUR_XRGB8888);
    // Scales and angles are paired by index: four unusable scales with a plain angle, then a plain
    // scale with three angles that are not finite. None of them may draw.
    double scales[] = {0.0, NAN, INFINITY, -INFINITY, 1.0, 1.0, 1.0};
    double angles[] = {0.0, 0.0, 0.0, 0.0, NAN, INFINITY, -INFINITY};
    for (int k = 0; k < 7; k++) GfxBlitRotated(100, 100, 1, 1, scales[k], angles[k], image, 0, 0);
    GfxBlitRotated(INT_MAX, INT_MIN, 0, 0, 1e-300, 1.0, image, 0, 0);
    GfxBlitRotated(0, 0, INT_MAX, INT_MIN, 1.0, 1.0, image, 0, 0);
    EXPECT_TRUE(Lit().empty());

    GfxBlitRotated(INT_MAX, INT_MIN, 1, 1, 1e300, 1.0, image, 0, 0);
    EXPECT_EQ(Lit().size(), (size_t)(SCREEN_WIDTH * SCREEN_HEIGHT));
    // At so large a scale every screen position maps back to an offset of practically 0 from the
    // turning point, so pixel (1, 1) fills the screen.
    EXPECT_EQ(At(160, 120), FixturePixel(1, 1));
}

struct RotatedBlitCase {
    const char* label;
    // The image point (cx, cy) is placed at the screen point (x, y), and the turn is made about
    // it.
    int x, y, cx, cy;
    double scale, angle;
    int mirror;
};

using RotatedBlit = testing::TestWithParam<RotatedBlitCase>;

// Every screen pixel shows the image pixel its centre maps back to, as the
// blit's arguments define it, however the row walk takes its short cuts: the
// image cut off on every side, and rows 64 pixels long padded in memory.
TEST_P(RotatedBlit, ShowsThePixelEachCentreMapsBackTo) {
    const RotatedBlitCase& c = GetParam();
    Fresh(COLOUR_XRGB8888);
    for (int width : {64, 37}) {
        SCOPED_TRACE(testing::Message() << "image width " << width);
        enum { HEIGHT = 29 };
        // Packs the column and the row into the colour, so a wrong pixel tells where it came from:
        // (5, 3) is 0x800503. The high bit keeps pixel (0, 0) apart from the black background.
        auto pixel = [](int i, int j) { return 0x800000u | (uint32_t)i << 8 | (uint32_t)j; };
        std::vector<uint32_t> pixels;
        for (int j = 0; j < HEIGHT; j++)
            for (int i = 0; i < width; i++) pixels.push_back(pixel(i, j));
        std::string path = FixtureDir + "/turned.bmp";
        WriteBmp24(path, width, HEIGHT, pixels);
        int image = GfxLoadImage(path.c_str(), 0);
        GfxClearTarget();
        GfxBlitRotated(c.x, c.y, c.cx, c.cy, c.scale, c.angle, image, 0, c.mirror);
        const uint32_t* drawn = RendererTargetPixels(GFX_BACK_SCREEN);
        double cosine = cos(c.angle), sine = sin(c.angle);
        int wrong = 0;
        testing::Message first;
        for (int y = 0; y < SCREEN_HEIGHT; y++)
            for (int x = 0; x < SCREEN_WIDTH; x++) {
                // Measured from the pixel's centre, hence the 0.5. The steps below undo the blit:
                // turn back by the angle, divide by the scale, then add the turning point, with
                // the column's sign reversed for a mirrored image.
                double offsetX = x + 0.5 - c.x, offsetY = y + 0.5 - c.y;
                double localX = (offsetX * cosine + offsetY * sine) / c.scale;
                double localY = (offsetY * cosine - offsetX * sine) / c.scale;
                double column = c.mirror ? c.cx - localX : c.cx + localX, row = c.cy + localY;
                // The range is tested on the doubles, before the conversion to int. That
                // conversion cuts towards zero, so a column of -0.3 would otherwise pass as column
                // 0.
                bool inside = column >= 0 && column < width && row >= 0 && row < HEIGHT;
                uint32_t expected = inside ? pixel((int)column, (int)row) : 0;
                // The right-hand side runs just for a mismatch, so wrong counts every bad pixel
                // while the message keeps the first one.
                if (drawn[y * SCREEN_WIDTH + x] != expected && wrong++ == 0)
                    first << "first at (" << x << ", " << y << "): drawn " << std::hex << drawn[y * SCREEN_WIDTH + x]
                          << ", expected " << expected;
            }
        EXPECT_EQ(wrong, 0) << first;
        GfxFreeImage(image);
    }
}

// At scale 0.5 a centre 0.5 away from the turning point maps back to exactly 1.0, on the border
// between two image pixels. There the last bit of rounding picks the pixel, so the blit must round
// as the test's own formula does.
INSTANTIATE_TEST_SUITE_P(Turns, RotatedBlit, testing::Values(
    RotatedBlitCase{"a slight turn", 160, 120, 30, 14, 1.0, 0.1, 0},
    RotatedBlitCase{"off the left, scaled up", 5, 100, 40, 10, 3.5, 0.7, 0},
    RotatedBlitCase{"off the right and bottom, mirrored", 300, 220, 3, 2, 2.25, -2.0, 1},
    RotatedBlitCase{"off the top, scaled down", 200, -10, 20, 20, 0.45, 2.6, 0},
    RotatedBlitCase{"negative scale", 100, 80, 18, 15, -1.75, 1.2, 1},
    RotatedBlitCase{"a quarter turn", 120, 60, 0, 28, 2.0, DEGREES_90, 0},
    RotatedBlitCase{"a half turn", 90, 150, 36, 0, 1.0, 3.14159265358979, 1},
    RotatedBlitCase{"halves the image's width", 160, 120, 32, 14, 0.5, -0.35, 0},
    RotatedBlitCase{"larger than the screen", 160, 120, 32, 14, 17.0, 0.9, 1},
    // centres that map back onto whole image columns and rows, give or take a rounding
    RotatedBlitCase{"halved, a quarter turn", 150, 100, 10, 20, 0.5, DEGREES_90, 0},
    RotatedBlitCase{"quartered, a hair off upright", 100, 100, 3, 9, 0.25, 1e-12, 1},
    RotatedBlitCase{"halved, a hair off a half turn", 200, 150, 40, 7, 0.5, 3.14159265358979, 0}));

// ---- text --------------------------------------------------------------------

static PixelSet TextPixels(int x, int y, const char* text) {
    Fresh(COLOUR_XRGB8888);
    // The text goes through "%s", so a percent sign in it would be printed and not read as a
    // format.
    GfxPrintAt(x, y, White(), "%s", text);
    return Lit();
}

static PixelSet Join(const PixelSet& a, const PixelSet& b) {
    PixelSet joined = a;
    joined.insert(b.begin(), b.end());
    return joined;
}

struct TextCase {
    const char* label;
    const char* text;
    const char* first;
    const char* second;
    // How far right of the first part the second part starts, in pixels.
    int advance;
};

using Text = RendererFixture<testing::TestWithParam<TextCase>>;

TEST_P(Text, AdvancesSixForSingleAndElevenForDoubleBytes) {
    const TextCase& c = GetParam();
    PixelSet whole = TextPixels(20, 30, c.text);
    EXPECT_FALSE(whole.empty());
    // The whole string must equal its two parts drawn separately, the second moved by the advance.
    // TextPixels() clears the screen each time, so the three sets do not mix.
    EXPECT_EQ(whole, Join(TextPixels(20, 30, c.first), TextPixels(20 + c.advance, 30, c.second)));
}

// The kana literals have to reach the program as Shift-JIS, where half-width katakana take one
// byte and the others two. The \x40 and \x01 literals are closed before the B, because B is a hex
// digit and would become part of the escape. Bytes without a glyph draw nothing but still advance.
INSTANTIATE_TEST_SUITE_P(Bytes, Text, testing::Values(
    TextCase{"Latin", "AB", "A", "B", 6},
    TextCase{"half-width katakana", "ｱB", "ｱ", "B", 6},
    TextCase{"double-byte", "あB", "あ", "B", 11},
    TextCase{"lead byte at the end", "B\x82", "B", "", 6},
    TextCase{"missing glyph", "\xFA" "\x40" "B", "", "B", 11},
    TextCase{"control byte", "\x01" "B", "", "B", 6},
    TextCase{"full-width after Latin", "Aア", "A", "ア", 6}));

TEST_F(Renderer, FormattedTextIsPrintedAsItsResult) {
    PixelSet plain = TextPixels(0, 0, "12FPS");
    Fresh(COLOUR_XRGB8888);
    GfxPrintAt(0, 0, White(), "%dFPS", 12);
    EXPECT_EQ(Lit(), plain);
}

TEST_F(Renderer, GlyphLandsInsideItsCell) {
    // "A" of the Latin font: its apex two rows down, its feet on the row above the baseline.
    PixelSet a = TextPixels(40, 50, "A");
    EXPECT_TRUE(a.count({42, 52}) && a.count({40, 58}) && a.count({44, 58}));
    for (const auto& pixel : a) EXPECT_TRUE(pixel.first >= 40 && pixel.first < 46 && pixel.second >= 50 && pixel.second < 59);
    PixelSet kanji = TextPixels(40, 50, "設");
    EXPECT_GT(kanji.size(), 20);
    for (const auto& pixel : kanji)
        EXPECT_TRUE(pixel.first >= 40 && pixel.first < 51 && pixel.second >= 50 && pixel.second < 60);
    // From (40, 50) to (-3, -4) is a move of 43 left and 54 up. The apex at (42, 52) falls off the
    // screen, while the foot at (44, 58) must show at (1, 4).
    PixelSet clipped = TextPixels(-3, -4, "A");
    for (const auto& pixel : a)
        if (pixel.first - 43 >= 0 && pixel.second - 54 >= 0) {
            EXPECT_TRUE(clipped.count({pixel.first - 43, pixel.second - 54}));
        }
    EXPECT_TRUE(TextPixels(INT_MAX, INT_MIN, "AAAA").empty());
}

TEST_F(Renderer, MenuTextsScreen) {
    static const char* const texts[] = {"性能設定", "パーツ設定", "武器設定", "スプライト", "その他", "ボーン設定",
                                        "ＬＯＡＤ", "ＳＡＶＥ", "END", "コンフィグファイルなし",
                                        "テクスチャファイルなし", "ｱｲｳｴｵ ｶﾞｷﾞ 0123 abc xyz"};
    Fresh(COLOUR_RGB565);
    int y = 10;
    for (const char* text : texts) {
        GfxPrintAt(10, y, GfxMakeColour(255, 255, 255), "%s", text);
        // The yellow copy starts 160 pixels to the right. The widest text ends at x = 148, so the
        // two columns do not touch.
        GfxPrintAt(170, y, GfxMakeColour(255, 255, 0), "%s", text);
        y += 12;
    }
    std::string path = FixtureDir + "/menu_text.png";
    EXPECT_TRUE(ImageFileSavePng(path.c_str(), RendererTargetPixels(GFX_BACK_SCREEN), SCREEN_WIDTH, SCREEN_HEIGHT));
    EXPECT_TRUE(FileExists(path));

    // Every character shows in its cell, and the yellow copy has the white one's shape.
    y = 10;
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        PixelSet white, yellow;
        for (int dy = 0; dy < 12; dy++)
            for (int x = 10; x < 160; x++) {
                // Full channels survive RGB565, so white and yellow can be compared as exact
                // values. The yellow positions are moved back by 160 to make the two sets
                // comparable.
                if (At(x, y + dy) == 0xFFFFFF) white.insert({x, y + dy});
                if (At(x + 160, y + dy) == 0xFFFF00) yellow.insert({x, y + dy});
            }
        EXPECT_EQ(white, yellow);
        int x = 10;
        // Read as unsigned bytes, since a signed char would make the lead bytes from 0x81 on
        // negative and the range tests below would fail.
        for (const unsigned char* at = (const unsigned char*)text; *at;) {
            // The lead byte ranges of Shift-JIS. Half-width katakana, 0xA1 to 0xDF, fall between
            // them and count as single bytes.
            bool doubleByte = (*at >= 0x81 && *at <= 0x9F) || (*at >= 0xE0 && *at <= 0xFC);
            int advance = doubleByte ? 11 : 6;
            if (*at != ' ') {
                EXPECT_GT(CountLit(x, y, x + advance, y + 12), 0) << "the character at x " << x;
            }
            at += doubleByte ? 2 : 1;
            x += advance;
        }
        y += 12;
    }
}

// ---- repeated frames ---------------------------------------------------------

static const uint32_t* Visible(void) { return RendererVisiblePixels(); }

// A frame drawn by the same calls as the one presented before comes out the
// same, and one that differs in a late call, or after the images were freed,
// or over a visible screen drawn on directly, comes out as drawn.
TEST_F(Renderer, RepeatedFramesComeOutAsDrawn) {
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    // Only the last call depends on lastX, so two frames with different values agree until their
    // final rectangle.
    auto frame = [image](int lastX) {
        GfxClearTarget();
        GfxRect(0, 0, 10, 10, White(), 1);
        GfxBlit(20, 20, image, 0);
        GfxPrintAt(40, 40, White(), "%d", 7);
        GfxRect(lastX, 100, lastX + 2, 102, White(), 1);
    };
    frame(100);
    GfxPresent();
    frame(100);
    GfxPresent();
    EXPECT_EQ(Visible()[5 * SCREEN_WIDTH + 5], 0xFFFFFFu);
    EXPECT_EQ(Visible()[20 * SCREEN_WIDTH + 20], FixturePixel(0, 0));
    EXPECT_EQ(Visible()[100 * SCREEN_WIDTH + 100], 0xFFFFFFu);

    // the first calls of the frame again, the back screen read before the rest
    GfxClearTarget();
    GfxRect(0, 0, 10, 10, White(), 1);
    EXPECT_EQ(At(5, 5), 0xFFFFFFu);
    // The frame so far has no blit, so the image from the frame before must not show, although the
    // calls up to here were the same.
    EXPECT_EQ(At(20, 20), 0u);
    GfxPresent();
    EXPECT_EQ(Visible()[20 * SCREEN_WIDTH + 20], 0u);
    frame(100);
    GfxPresent();
    frame(100);
    GfxPresent();

    frame(200); // the last call differs
    // the back screen read before the present shows every call
    EXPECT_EQ(At(20, 20), FixturePixel(0, 0));
    EXPECT_EQ(At(100, 100), 0u);
    EXPECT_EQ(At(200, 100), 0xFFFFFFu);
    GfxPresent();
    EXPECT_EQ(Visible()[100 * SCREEN_WIDTH + 100], 0u);
    EXPECT_EQ(Visible()[100 * SCREEN_WIDTH + 200], 0xFFFFFFu);

    // Changes the visible screen behind the back screen's frame. The next frame repeats the calls
    // presented last, yet its present must still wipe this rectangle.
    GfxSelectTarget(GFX_VISIBLE_SCREEN);
    GfxRect(0, 200, 5, 205, White(), 1);
    GfxSelectTarget(GFX_BACK_SCREEN);
    frame(200);
    GfxPresent();
    EXPECT_EQ(Visible()[200 * SCREEN_WIDTH], 0u);
    EXPECT_EQ(Visible()[100 * SCREEN_WIDTH + 200], 0xFFFFFFu);

    GfxFreeAllImages(0);
    frame(200); // the image's handle now draws nothing
    GfxPresent();
    EXPECT_EQ(Visible()[20 * SCREEN_WIDTH + 20], 0u);
    EXPECT_EQ(Visible()[5 * SCREEN_WIDTH + 5], 0xFFFFFFu);

    // a frame that draws over the last without clearing it
    GfxRect(300, 0, 302, 2, White(), 1);
    GfxPresent();
    EXPECT_EQ(Visible()[300], 0xFFFFFFu);
    // Without a clear, the back screen still holds the frame before, so its last rectangle shows
    // along with the new one.
    EXPECT_EQ(Visible()[100 * SCREEN_WIDTH + 200], 0xFFFFFFu);
    frame(200);
    GfxPresent();
    EXPECT_EQ(Visible()[300], 0u);
}

// A frame that repeats the calls of the one shown but for one value of one call
// comes out as drawn: each value of a call is part of the comparison.
struct FrameChange {
    const char* label;
    // Draws a whole frame, clearing first, and differs in one value when changed is true. It must
    // leave blending off, because the next frame begins with calls that expect none.
    void (*draw)(int image, bool changed);
};

using RepeatedFrame = RendererFixture<testing::TestWithParam<FrameChange>>;

TEST_P(RepeatedFrame, ChangedInOneValueComesOutAsDrawn) {
    const FrameChange& c = GetParam();
    Fresh(COLOUR_XRGB8888);
    int image = LoadFixture();
    auto drawn = [&](bool changed) {
        c.draw(image, changed);
        const uint32_t* pixels = RendererTargetPixels(GFX_BACK_SCREEN);
        // Returns a copy, because the next frame is drawn into the same memory. Nothing is
        // presented at this stage.
        return std::vector<uint32_t>(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT);
    };
    std::vector<uint32_t> unchanged = drawn(false), expected = drawn(true);
    // Stops the test if both variants look the same, since the final comparison would then pass
    // without proving anything.
    ASSERT_NE(unchanged, expected) << "the change shows on the screen";
    // The unchanged frame is presented twice, so the changed one follows a frame that was itself a
    // repeat. The visible screen must then match the pixels read from the back screen earlier.
    c.draw(image, false);
    GfxPresent();
    c.draw(image, false);
    GfxPresent();
    c.draw(image, true);
    GfxPresent();
    int differing = 0;
    for (int at = 0; at < SCREEN_WIDTH * SCREEN_HEIGHT; at++) differing += Visible()[at] != expected[at];
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(OneValue, RepeatedFrame, testing::Values(
    FrameChange{"a rectangle's colour", [](int, bool changed) {
        GfxClearTarget();
        GfxRect(10, 10, 20, 20, changed ? GfxMakeColour(0, 0, 255) : White(), 1);
    }},
    FrameChange{"the opacity", [](int, bool changed) {
        GfxClearTarget();
        GfxRect(0, 0, 40, 40, GfxMakeColour(100, 0, 255), 1);
        GfxSetBlending(1, changed ? 200 : 100);
        GfxRect(10, 10, 30, 30, GfxMakeColour(255, 255, 0), 1);
        GfxSetBlending(0, 0);
    }},
    FrameChange{"blending on", [](int, bool changed) {
        GfxClearTarget();
        GfxRect(0, 0, 40, 40, GfxMakeColour(100, 0, 255), 1);
        // The opacity is 100 in both variants, so the switch alone differs: without it the yellow
        // is drawn at full strength.
        GfxSetBlending(changed ? 1 : 0, 100);
        GfxRect(10, 10, 30, 30, GfxMakeColour(255, 255, 0), 1);
        GfxSetBlending(0, 0);
    }},
    FrameChange{"a text's colour", [](int, bool changed) {
        GfxClearTarget();
        GfxPrintAt(40, 40, changed ? GfxMakeColour(255, 0, 0) : White(), "%d", 7);
    }},
    FrameChange{"a line's thickness", [](int, bool changed) {
        GfxClearTarget();
        GfxLine(10, 10, 50, 10, White(), changed ? 3 : 1);
    }},
    FrameChange{"a rotated blit's angle", [](int image, bool changed) {
        GfxClearTarget();
        GfxBlitRotated(100, 50, 1, 2, 1.0, changed ? DEGREES_90 : 0.0, image, 0, 0);
    }}));
