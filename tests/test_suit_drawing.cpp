// Where the suit drawing puts each sprite, read back from the screen: every sprite
// is a single pixel of its own colour with its rotation centre at (0, 0), so the
// pixel of that colour shows where the sprite's centre landed.
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "case_table.h"
#include "editor.h"
#include "platform.h"
#include "renderer.h"
#include "replay_harness.h"

// Draws suits on the back screen with DrawSuit and compares the pixels of each marker colour, and
// of the yellow cross, with sets of expected positions. SetUpScreen must run first in each test:
// it starts the editor once, replaces the sprites with markers and records how their colours read
// back. A test then writes bones and mounts into the shared DefinitionTable, draws, and takes a
// copy of the screen. CheckDrawing compares that copy with reference pictures, which are drawn on
// the same back screen. The tables keep their values from one test to the next, so each test sets
// the bones and mounts it draws with.
typedef std::set<std::pair<int, int>> PixelSet;

struct Placement {
    int sprite, x, y, angle;
};
// Expected sprite where no gun may show. As no slot is negative, comparing any slot with it gives
// false.
enum { NOTHING = -1 };

static uint32_t MarkerColour[SPRITE_COUNT];
static uint32_t Yellow;
static bool ScreenReady;

// Red rises by 8 for each sprite, so colours stay distinct even where the screen keeps only five
// bits of red: sprite 0 gets 8 and sprite 19 gets 160. From sprite 31 on, red would overflow its
// byte.
static uint32_t MarkerTextureColour(int sprite) {
    return (uint32_t)(8 * (sprite + 1)) << 16 | 0x80 << 8 | 0x40;
}

// Returns a copy, so a picture taken here survives later clearing and drawing. The top byte is
// masked off so that comparisons see only the colour.
static std::vector<uint32_t> BackScreen(void) {
    const uint32_t* pixels = RendererTargetPixels(GFX_BACK_SCREEN);
    std::vector<uint32_t> copy(pixels, pixels + SCREEN_WIDTH * SCREEN_HEIGHT);
    for (uint32_t& pixel : copy) pixel &= 0xFFFFFF;
    return copy;
}

static PixelSet PixelsOf(const std::vector<uint32_t>& screen, uint32_t colour) {
    PixelSet found;
    for (int y = 0; y < SCREEN_HEIGHT; y++)
        for (int x = 0; x < SCREEN_WIDTH; x++)
            if (screen[y * SCREEN_WIDTH + x] == colour) found.insert({x, y});
    return found;
}

static void ClearBackScreen(void) {
    GfxSelectTarget(GFX_BACK_SCREEN);
    GfxClearTarget();
}

// The pixels that a sprite alone covers with its centre on (x, y) at the angle.
static PixelSet ReferencePixels(int sprite, int x, int y, int angle) {
    // This wipes whatever was drawn before, so callers must already hold their own picture in a
    // BackScreen() copy.
    ClearBackScreen();
    // Draws through the renderer directly, not through DrawSuit. The pixels a turned sprite covers
    // are thus found by drawing it, with the same rounding, instead of being calculated here.
    GfxBlitRotated(x, y, 0, 0, 1.0, angle * DegreeToRadian, ImageTable[sprite], 1, 0);
    return PixelsOf(BackScreen(), MarkerColour[sprite]);
}

// Callers wrap this in ASSERT_NO_FATAL_FAILURE, because a failed ASSERT leaves only this function
// and the test would otherwise go on without a screen.
static void SetUpScreen(void) {
    if (ScreenReady) return;
    ASSERT_NO_FATAL_FAILURE(StartEditorInProcess());
    // Set only after the editor has started, so a failed start is tried again by the next test,
    // while a failed check further down does not start the editor twice.
    ScreenReady = true;

    std::vector<uint32_t> markers;
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) markers.push_back(MarkerTextureColour(sprite));
    std::string path = MakeTestDir("suit_drawing_markers") + "/markers.bmp";
    // The bitmap is one row high, and column n holds the colour of sprite n. That is why the cuts
    // below use the sprite number as x.
    WriteBmp24(path, SPRITE_COUNT, 1, markers);
    int texture = GfxLoadImage(path.c_str(), 0);
    EXPECT_NE(texture, -1);
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        int32_t* rect = DefinitionTable[SECTION_SPRITES][sprite];
        rect[RECT_X] = sprite;
        rect[RECT_Y] = 0;
        rect[RECT_WIDTH] = rect[RECT_HEIGHT] = 1;
        // A centre other than (0, 0) would shift the marker away from the joint it is meant to
        // show.
        rect[RECT_CENTRE_X] = rect[RECT_CENTRE_Y] = 0;
        ImageTable[sprite] = GfxCutImage(sprite, 0, 1, 1, texture);
    }

    // An unturned marker covers exactly the pixel its centre is put on.
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        ClearBackScreen();
        GfxBlitRotated(10, 20, 0, 0, 1.0, 0.0, ImageTable[sprite], 1, 0);
        // The colour is read back from pixel (10, 20) instead of taken from the bitmap, since the
        // screen may not hold it exactly as it was written.
        MarkerColour[sprite] = BackScreen()[20 * SCREEN_WIDTH + 10];
        // 0 is the cleared background; a marker of that colour would match the whole empty screen.
        EXPECT_NE(MarkerColour[sprite], 0);
        EXPECT_EQ(PixelsOf(BackScreen(), MarkerColour[sprite]).size(), (size_t)1);
    }
    ClearBackScreen();
    GfxLine(10, 10, 11, 10, ImageTable[COLOUR_YELLOW], 1);
    Yellow = BackScreen()[10 * SCREEN_WIDTH + 10];
}

// Writes the first two values of each bone entry and leaves the rest of the entry as it was.
static void SetBones(const int bones[BONE_COUNT][2]) {
    for (int bone = 0; bone < BONE_COUNT; bone++) {
        DefinitionTable[SECTION_BONES][bone][0] = bones[bone][0];
        DefinitionTable[SECTION_BONES][bone][1] = bones[bone][1];
    }
}

// Sets the offset and gun number only; the mount's type and hidden flag keep their earlier values.
static void SetMount(int mount, int x, int y, int gun) {
    int32_t* weapon = DefinitionTable[SECTION_WEAPONS][mount];
    weapon[MOUNT_X] = x;
    weapon[MOUNT_Y] = y;
    weapon[MOUNT_GUN] = gun;
}

static const int WORKED_EXAMPLE_BONES[BONE_COUNT][2] = {
    {0, -20}, {-6, 2}, {-4, 0}, {0, -10}, {-8, -4}, {4, 0}, {10, 0}, {6, 2}, {0, -4},
};

static void UseWorkedExample(void) {
    SetBones(WORKED_EXAMPLE_BONES);
    SetMount(0, 12, -2, 0);
}

// The centre pixel is left out, so a sprite on the same point still shows through. The ArmOffsets
// cases depend on this, as sprite 4 lies exactly at the centre of the cross.
static PixelSet CrossPixels(int x, int y) {
    return {{x - 2, y}, {x - 1, y}, {x + 1, y}, {x + 2, y},
            {x, y - 2}, {x, y - 1}, {x, y + 1}, {x, y + 2}};
}

// Checks that each visible sprite covers what it covers alone at its point and
// angle, that no other sprite shows, and that the cross is centred on (crossX, crossY).
static void CheckDrawing(const std::vector<uint32_t>& screen, const std::vector<Placement>& visible,
                         int crossX, int crossY) {
    // The loop takes in sprites that are not listed as visible too: their expected set stays
    // empty, so a single stray pixel of their colour fails the check.
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
        PixelSet expected;
        for (const Placement& placement : visible)
            if (placement.sprite == sprite) {
                expected = ReferencePixels(sprite, placement.x, placement.y, placement.angle);
                // An empty reference, such as one off the screen, would equal the pixels of a
                // sprite that was never drawn and let the check pass for nothing.
                EXPECT_FALSE(expected.empty());
            }
        PixelSet drawn = PixelsOf(screen, MarkerColour[sprite]);
        EXPECT_EQ(drawn, expected) << "sprite " << sprite << " drawn "
                                       << (drawn.empty() ? "nowhere" : "at (" + std::to_string(drawn.begin()->first) + ", " +
                                                                           std::to_string(drawn.begin()->second) + ")");
    }
    EXPECT_EQ(PixelsOf(screen, Yellow), CrossPixels(crossX, crossY));
}

// DrawSuit is expected to return 0 even for a pose or mount out of range, as OutOfRange comes
// through here too.
static std::vector<uint32_t> DrawAlone(int x, int y, int pose, int mount) {
    ClearBackScreen();
    EXPECT_EQ(DrawSuit(x, y, pose, mount), 0);
    return BackScreen();
}

struct PoseDrawing {
    int pose;
    std::vector<Placement> visible;
    int crossX, crossY;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter in its
// messages.
static void PrintTo(const PoseDrawing& c, std::ostream* out) { *out << "pose " << c.pose; }

using WorkedExample = testing::TestWithParam<PoseDrawing>;

TEST_P(WorkedExample, PlacesEachSpriteOnItsJoint) {
    const PoseDrawing& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    UseWorkedExample();
    CheckDrawing(DrawAlone(100, 100, c.pose, 0), c.visible, c.crossX, c.crossY);
}

// In pose 0 sprite 0 lies at (105, 71). Bone 6, (10, 0), puts the gun at (115, 71), and the
// mount's (12, -2) puts the cross at (117, 69). In pose 5 sprite 0 is turned by 90 degrees at (99,
// 76), yet both offsets are added unturned: gun (109, 76), cross (111, 74).
INSTANTIATE_TEST_SUITE_P(Poses, WorkedExample, testing::Values(
    PoseDrawing{0,
                {{16, 95, 71, 0}, {2, 96, 80, 0}, {1, 100, 70, 0}, {6, 93, 67, 0}, {3, 104, 80, 0},
                 {10, 115, 71, 0}, {0, 105, 71, 0}, {4, 105, 67, 0}},
                117, 69},
    PoseDrawing{5,
                {{7, 104, 90, 0}, {2, 92, 80, 0}, {18, 99, 69, 23}, {3, 112, 80, 0}, {10, 109, 76, 90},
                 {0, 99, 76, 90}, {4, 105, 70, 0}},
                111, 74},
    PoseDrawing{10, {{19, 100, 70, 0}}, 117, 69}));

TEST(SuitDrawing, OnlyPoseZeroRecordsTheJoints) {
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    UseWorkedExample();
    for (int pose = 1; pose < POSE_COUNT; pose++) {
        SCOPED_TRACE(testing::Message() << "pose " << pose);
        // -7 marks a joint as untouched; the joints of the worked example lie far from it.
        for (int joint = 0; joint < 3; joint++) LastPoseJoints[joint][0] = LastPoseJoints[joint][1] = -7;
        DrawAlone(100, 100, pose, 0);
        for (int joint = 0; joint < 3; joint++) {
            EXPECT_EQ(LastPoseJoints[joint][0], -7);
            EXPECT_EQ(LastPoseJoints[joint][1], -7);
        }
    }
    DrawAlone(100, 100, 0, 0);
    // The bones add up from the origin (100, 100): (0, -20) gives (100, 80), (0, -10) gives (100,
    // 70) and (6, 2) gives (106, 72). The last joint is recorded exactly, although sprite 0 is
    // drawn at (105, 71).
    const int expected[3][2] = {{100, 80}, {100, 70}, {106, 72}};
    for (int joint = 0; joint < 3; joint++) {
        EXPECT_EQ(LastPoseJoints[joint][0], expected[joint][0]);
        EXPECT_EQ(LastPoseJoints[joint][1], expected[joint][1]);
    }
}

struct ArmBones {
    const char* label;
    int bones[BONE_COUNT][2];
    std::vector<Placement> visible; // what stays on top where sprites share a point
    int crossX, crossY;
    int rightArmJointX, rightArmJointY;
};

using ArmOffsets = testing::TestWithParam<ArmBones>;

// From (150, 120) the right arm's (0, 10) is drawn as (0, 9), so sprite 4 shows at (150, 129)
// while the recorded joint is (150, 130). The left arm's (3, 4) becomes (3, 3), which puts sprite
// 16 at (153, 123).
TEST_P(ArmOffsets, AreQuantisedEvenUnturned) {
    const ArmBones& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    SetBones(c.bones);
    SetMount(0, 0, 0, 0);
    CheckDrawing(DrawAlone(150, 120, 0, 0), c.visible, c.crossX, c.crossY);
    EXPECT_EQ(LastPoseJoints[2][0], c.rightArmJointX);
    EXPECT_EQ(LastPoseJoints[2][1], c.rightArmJointY);
}

// The right leg covers the base sprites and the shoulder covers the arm and the gun.
INSTANTIATE_TEST_SUITE_P(Bones, ArmOffsets, testing::Values(
    ArmBones{"right arm (0, 10), left arm (3, 4)",
             {{0, 0}, {3, 4}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 10}, {0, 0}},
             {{16, 153, 123, 0}, {3, 150, 120, 0}, {4, 150, 129, 0}},
             150, 129, 150, 130},
    ArmBones{"every bone at the origin",
             {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
             {{4, 150, 120, 0}},
             150, 120, 150, 120}));

// Which gun slot a mount's gun number shows in a pose: poses 0-9 hold the gun, pose 10 none.
struct GunCase {
    // The expected slot is 10 plus the gun number, or NOTHING.
    int pose, gun, sprite;
};

static void PrintTo(const GunCase& c, std::ostream* out) { *out << "pose " << c.pose << " gun " << c.gun; }

using WeaponGroup = testing::TestWithParam<GunCase>;

TEST_P(WeaponGroup, DrawsTheMountsGun) {
    enum { FIRST_GUN_SLOT = 10, LAST_GUN_SLOT = 15, WEAPON_X = 115, WEAPON_Y = 71 };
    const GunCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    UseWorkedExample();
    SetMount(0, 12, -2, c.gun);
    std::vector<uint32_t> screen = DrawAlone(100, 100, c.pose, 0);
    for (int sprite = FIRST_GUN_SLOT; sprite <= LAST_GUN_SLOT; sprite++)
        EXPECT_EQ(!PixelsOf(screen, MarkerColour[sprite]).empty(), sprite == c.sprite) << "gun slot " << sprite;
    // The weapon point is that of pose 0 only; pose 5, for one, holds the gun at (109, 76). Other
    // poses are checked just for which slot shows.
    if (c.pose != 0) return;
    // NOTHING must not reach MarkerColour, where it would index before the array, so the weapon
    // point is checked for background instead.
    if (c.sprite == NOTHING)
        EXPECT_EQ(screen[WEAPON_Y * SCREEN_WIDTH + WEAPON_X], 0u);
    else
        EXPECT_EQ(PixelsOf(screen, MarkerColour[c.sprite]), ReferencePixels(c.sprite, WEAPON_X, WEAPON_Y, 0));
}

// Slots 16-19 are drawn in some poses for other parts, so these use guns 0-5.
INSTANTIATE_TEST_SUITE_P(EveryPose, WeaponGroup, testing::Values(
    GunCase{0, 0, 10}, GunCase{1, 1, 11}, GunCase{2, 2, 12}, GunCase{3, 3, 13}, GunCase{4, 4, 14},
    GunCase{5, 5, 15}, GunCase{6, 0, 10}, GunCase{7, 3, 13}, GunCase{8, 1, 11}, GunCase{9, 2, 12},
    GunCase{10, 0, NOTHING}));

// Gun 9 reaches slot 19, the last one, and gun 10 would be one past it. Adding 10 to INT32_MAX
// would overflow. Pose 0 can test slot 19 because it draws no other part from it.
INSTANTIATE_TEST_SUITE_P(GunNumbers, WeaponGroup, testing::Values(
    GunCase{0, 5, 15}, GunCase{0, 9, 19}, GunCase{0, 10, NOTHING}, GunCase{0, -1, NOTHING},
    GunCase{0, INT32_MIN, NOTHING}, GunCase{0, INT32_MAX, NOTHING}));

TEST(SuitDrawing, TwoMountsInOnePassDrawTheirOwnGuns) {
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    UseWorkedExample();
    SetMount(1, 0, 5, 3);
    // Neither the type nor the hidden flag changes the drawing.
    DefinitionTable[SECTION_WEAPONS][1][MOUNT_TYPE] = 99;
    DefinitionTable[SECTION_WEAPONS][1][MOUNT_HIDDEN] = 1;
    // Cleared once for both suits; DrawAlone would wipe the first before drawing the second.
    ClearBackScreen();
    EXPECT_EQ(DrawSuit(100, 100, 0, 0), 0);
    EXPECT_EQ(DrawSuit(200, 100, 0, 1), 0);
    std::vector<uint32_t> screen = BackScreen();
    EXPECT_EQ(PixelsOf(screen, MarkerColour[10]), ReferencePixels(10, 115, 71, 0));
    EXPECT_EQ(PixelsOf(screen, MarkerColour[13]), ReferencePixels(13, 215, 71, 0));
    PixelSet crosses = CrossPixels(117, 69);
    // The second suit's sprite 0 is at (205, 71), and its mount adds (0, 5).
    PixelSet second = CrossPixels(205, 76);
    crosses.insert(second.begin(), second.end());
    EXPECT_EQ(PixelsOf(screen, Yellow), crosses);
}

struct PoseAndMount {
    int pose, mount;
};

static void PrintTo(const PoseAndMount& c, std::ostream* out) { *out << "pose " << c.pose << " mount " << c.mount; }

using OutOfRange = testing::TestWithParam<PoseAndMount>;

TEST_P(OutOfRange, PoseOrMountDrawsNothing) {
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    UseWorkedExample();
    LastPoseJoints[0][0] = -7;
    std::vector<uint32_t> screen = DrawAlone(100, 100, GetParam().pose, GetParam().mount);
    // Every pixel must be background, which rules out the cross as well as the sprites.
    EXPECT_EQ(PixelsOf(screen, 0).size(), screen.size());
    EXPECT_EQ(LastPoseJoints[0][0], -7);
}

// POSE_COUNT and MOUNT_COUNT are the first values past the end. Each case keeps the other argument
// valid, so only one limit is tested at a time.
INSTANTIATE_TEST_SUITE_P(Values, OutOfRange, testing::Values(
    PoseAndMount{-1, 0}, PoseAndMount{POSE_COUNT, 0}, PoseAndMount{INT32_MIN, 0}, PoseAndMount{INT32_MAX, 0},
    PoseAndMount{0, -1}, PoseAndMount{0, MOUNT_COUNT}, PoseAndMount{0, INT32_MIN}, PoseAndMount{0, INT32_MAX}));

// Sums such as INT32_MAX + INT32_MAX do not fit in 32 bits. Only the return value is checked, not
// where anything lands.
TEST(SuitDrawing, ExtremeValuesAreDrawnWithoutFault) {
    ASSERT_NO_FATAL_FAILURE(SetUpScreen());
    const int32_t extremes[] = {INT32_MIN, INT32_MAX, INT32_MAX - 1, INT32_MIN + 1};
    for (int32_t value : extremes) {
        for (int entry = 0; entry < ENTRY_COUNT; entry++)
            for (int field = 0; field < VALUE_COUNT; field++) {
                DefinitionTable[SECTION_BONES][entry][field] = value;
                DefinitionTable[SECTION_WEAPONS][entry][field] = value;
            }
        for (int sprite = 0; sprite < SPRITE_COUNT; sprite++) {
            DefinitionTable[SECTION_SPRITES][sprite][RECT_CENTRE_X] = value;
            DefinitionTable[SECTION_SPRITES][sprite][RECT_CENTRE_Y] = value;
        }
        for (int32_t origin : extremes)
            for (int pose = 0; pose < POSE_COUNT; pose++)
                for (int mount = 0; mount < MOUNT_COUNT; mount++) {
                    EXPECT_EQ(DrawSuit(origin, origin, pose, mount), 0)
                        << "value " << value << " origin " << origin << " pose " << pose << " mount " << mount;
                }
    }
    // SetUpScreen zeroes the centres only once, so they must be put back here or later tests would
    // find their markers displaced.
    for (int sprite = 0; sprite < SPRITE_COUNT; sprite++)
        DefinitionTable[SECTION_SPRITES][sprite][RECT_CENTRE_X] = DefinitionTable[SECTION_SPRITES][sprite][RECT_CENTRE_Y] = 0;
}
