// Directions, distances and turned offsets, quantised as the suit drawing sees them.
#include <gtest/gtest.h>

#include "editor.h"

// Pins the editor's integer geometry to exact expected values: angles in whole degrees, distances
// in whole pixels, and offsets turned through the trig tables. Three parameterised tests each take
// a case struct holding inputs and the expected result, while plain tests cover translation and
// the limits of int. RotateOffset leaves its answer in the shared RotatedOffset array, so tests
// call FillTrigTables first and read the array straight after the call.
struct AngleCase {
    int x, y, degrees;
};

// GoogleTest finds this by argument-dependent lookup and prints the case with it instead of raw
// bytes.
static void PrintTo(const AngleCase& c, std::ostream* out) { *out << "to (" << c.x << ", " << c.y << ")"; }

using AngleFromTheOrigin = testing::TestWithParam<AngleCase>;

TEST_P(AngleFromTheOrigin, IsClockwiseFromStraightUp) {
    EXPECT_EQ(AngleBetween(0, 0, GetParam().x, GetParam().y), GetParam().degrees);
}

// Fractions are dropped, and the left half mirrors the right: (10, -10) gives 44, so (-10, -10)
// gives 360 - 44 = 316, not 315. For (-1, -100) the mirrored 360 comes back as 0.
INSTANTIATE_TEST_SUITE_P(Points, AngleFromTheOrigin, testing::Values(
    AngleCase{0, -10, 0}, AngleCase{0, 10, 179}, AngleCase{10, 0, 90}, AngleCase{-10, 0, 270},
    AngleCase{0, 0, 0}, AngleCase{10, -10, 44}, AngleCase{10, 10, 134}, AngleCase{-10, 10, 226},
    AngleCase{-10, -10, 316}, AngleCase{1, -100, 0}, AngleCase{-1, -100, 0}, AngleCase{1, 100, 179},
    AngleCase{-1, 100, 181}, AngleCase{3, 4, 143}));

TEST(Geometry, AngleDependsOnTheDifferenceOnly) {
    // The difference is (10, -10), a case from the table above.
    EXPECT_EQ(AngleBetween(50, 60, 60, 50), 44);
    EXPECT_EQ(AngleBetween(-7, 3, -7, 13), 179);
    EXPECT_EQ(AngleBetween(5, 5, 5, 5), 0);
}

struct DistanceCase {
    int x1, y1, x2, y2, distance;
};

static void PrintTo(const DistanceCase& c, std::ostream* out) {
    *out << "(" << c.x1 << ", " << c.y1 << ")-(" << c.x2 << ", " << c.y2 << ")";
}

using Distance = testing::TestWithParam<DistanceCase>;

TEST_P(Distance, IsTruncatedAndSymmetric) {
    const DistanceCase& c = GetParam();
    EXPECT_EQ(DistanceBetween(c.x1, c.y1, c.x2, c.y2), c.distance);
    EXPECT_EQ(DistanceBetween(c.x2, c.y2, c.x1, c.y1), c.distance);
}

// (10, 10) is 14.14 long and gives 14.
INSTANTIATE_TEST_SUITE_P(Points, Distance, testing::Values(
    DistanceCase{0, 0, 3, 4, 5}, DistanceCase{0, 0, 10, 10, 14}, DistanceCase{0, 0, 0, 0, 0},
    DistanceCase{2, 3, -1, -1, 5}, DistanceCase{0, 0, 1, 1, 1}));

struct TurnCase {
    int x, y, turn, rotatedX, rotatedY;
};

static void PrintTo(const TurnCase& c, std::ostream* out) {
    *out << "(" << c.x << ", " << c.y << ") turned " << c.turn;
}

using RotateOffsetQuantises = testing::TestWithParam<TurnCase>;

// Expected values follow from going through a whole angle and length, then dropping fractions. (3,
// 4) has angle 143 and length 5; unturned, 5 sin 143 = 3.01 and -5 cos 143 = 3.99, hence (3, 3).
TEST_P(RotateOffsetQuantises, ToWholeDegreesAndPixels) {
    const TurnCase& c = GetParam();
    FillTrigTables();
    // Neither element may keep this value, so a result left unwritten fails.
    RotatedOffset[0] = RotatedOffset[1] = 12345;
    EXPECT_EQ(RotateOffset(c.x, c.y, c.turn), 0);
    EXPECT_EQ(RotatedOffset[0], c.rotatedX);
    EXPECT_EQ(RotatedOffset[1], c.rotatedY);
}

// A turn of 0 is not the identity.
INSTANTIATE_TEST_SUITE_P(Unturned, RotateOffsetQuantises, testing::Values(
    TurnCase{3, 4, 0, 3, 3}, TurnCase{0, 10, 0, 0, 9}, TurnCase{5, 5, 0, 5, 4}, TurnCase{12, 5, 0, 12, 4},
    TurnCase{7, -3, 0, 6, -2}, TurnCase{0, -10, 0, 0, -10}, TurnCase{10, 0, 0, 10, 0}));

// 30 and 60 hold only with tables built from 3.141592654 / 180.
INSTANTIATE_TEST_SUITE_P(Turned, RotateOffsetQuantises, testing::Values(
    TurnCase{0, -10, 30, 5, -8}, TurnCase{0, -10, 60, 8, -4}, TurnCase{0, -10, 90, 10, 0},
    TurnCase{0, -10, 180, 0, 10}, TurnCase{0, -10, 270, -10, 0}));

// The body turn of the tilted poses.
INSTANTIATE_TEST_SUITE_P(BodyTurn, RotateOffsetQuantises, testing::Values(
    TurnCase{0, 0, 23, 0, 0}, TurnCase{0, 10, 23, -3, 9}, TurnCase{0, -20, 23, 7, -18},
    TurnCase{7, -3, 23, 6, 0}, TurnCase{-5, -20, 23, 3, -19}));

TEST(Geometry, ExtremeValuesGiveDefinedResults) {
    FillTrigTables();
    const int lowest = INT32_MIN, highest = INT32_MAX;
    // Differences wrap in 32 bits; a distance beyond 32 bits saturates.
    EXPECT_EQ(DistanceBetween(0, 0, lowest, lowest), highest);
    EXPECT_EQ(DistanceBetween(0, 0, highest, 0), highest);
    // The difference 2^32 - 1 wraps to -1, hence distance 1.
    EXPECT_EQ(DistanceBetween(lowest, 0, highest, 0), 1);
    EXPECT_EQ(AngleBetween(0, 0, lowest, 0), 270);
    // Both differences wrap to 1, so this is the direction of (1, 1).
    EXPECT_EQ(AngleBetween(highest, highest, lowest, lowest), 134);
    EXPECT_EQ(AngleBetween(0, 0, 0, lowest), 0);

    int extremes[] = {lowest, lowest + 1, -1, 0, 1, highest - 1, highest};
    // Turns outside 0 to 359 must be accepted too.
    int turns[] = {0, 23, 359, lowest, highest};
    for (int x : extremes)
        for (int y : extremes)
            for (int turn : turns) {
                SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ") turned " << turn);
                int angle = AngleBetween(0, 0, x, y);
                EXPECT_TRUE(angle >= 0 && angle < 360);
                EXPECT_GE(DistanceBetween(0, 0, x, y), 0);
                EXPECT_EQ(RotateOffset(x, y, turn), 0);
            }
    // Length 2^31 saturates; cos 270 is about 6e-10 with these tables.
    RotateOffset(lowest, 0, 0);
    // The angle is 270 and the length 2^31 - 1; y is about -1.3, cut to -1.
    EXPECT_EQ(RotatedOffset[0], -highest);
    EXPECT_EQ(RotatedOffset[1], -1);
}
