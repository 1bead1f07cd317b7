// Directions, distances and turned offsets, quantised as the suit drawing sees them.
#include <stdio.h>

#include <gtest/gtest.h>

#include "editor.h"

static char Label[128];

TEST(Geometry, AngleFromTheOriginIsClockwiseFromStraightUp) {
    struct Case { int x, y, degrees; } cases[] = {
        {0, -10, 0},   {0, 10, 179},   {10, 0, 90},    {-10, 0, 270},  {0, 0, 0},
        {10, -10, 44}, {10, 10, 134},  {-10, 10, 226}, {-10, -10, 316}, {1, -100, 0},
        {-1, -100, 0}, {1, 100, 179},  {-1, 100, 181}, {3, 4, 143},
    };
    for (const Case& c : cases) {
        snprintf(Label, sizeof Label, "to (%d, %d)", c.x, c.y);
        SCOPED_TRACE(Label);
        EXPECT_EQ(AngleBetween(0, 0, c.x, c.y), c.degrees);
    }
}

TEST(Geometry, AngleDependsOnTheDifferenceOnly) {
    EXPECT_EQ(AngleBetween(50, 60, 60, 50), 44);
    EXPECT_EQ(AngleBetween(-7, 3, -7, 13), 179);
    EXPECT_EQ(AngleBetween(5, 5, 5, 5), 0);
}

TEST(Geometry, DistanceIsTruncatedAndSymmetric) {
    struct Case { int x1, y1, x2, y2, distance; } cases[] = {
        {0, 0, 3, 4, 5}, {0, 0, 10, 10, 14}, {0, 0, 0, 0, 0}, {2, 3, -1, -1, 5}, {0, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        snprintf(Label, sizeof Label, "(%d, %d)-(%d, %d)", c.x1, c.y1, c.x2, c.y2);
        SCOPED_TRACE(Label);
        EXPECT_EQ(DistanceBetween(c.x1, c.y1, c.x2, c.y2), c.distance);
        EXPECT_EQ(DistanceBetween(c.x2, c.y2, c.x1, c.y1), c.distance);
    }
}

TEST(Geometry, RotateOffsetQuantisesToWholeDegreesAndPixels) {
    FillTrigTables();
    struct Case { int x, y, turn, rotatedX, rotatedY; } cases[] = {
        // A turn of 0 is not the identity.
        {3, 4, 0, 3, 3},
        {0, 10, 0, 0, 9},
        {5, 5, 0, 5, 4},
        {12, 5, 0, 12, 4},
        {7, -3, 0, 6, -2},
        {0, -10, 0, 0, -10},
        {10, 0, 0, 10, 0},
        // These two hold only with tables built from 3.141592654 / 180.
        {0, -10, 30, 5, -8},
        {0, -10, 60, 8, -4},
        {0, -10, 90, 10, 0},
        {0, -10, 180, 0, 10},
        {0, -10, 270, -10, 0},
        // The body turn of the tilted poses.
        {0, 0, 23, 0, 0},
        {0, 10, 23, -3, 9},
        {0, -20, 23, 7, -18},
        {7, -3, 23, 6, 0},
        {-5, -20, 23, 3, -19},
    };
    for (const Case& c : cases) {
        snprintf(Label, sizeof Label, "(%d, %d) turned %d", c.x, c.y, c.turn);
        SCOPED_TRACE(Label);
        RotatedOffset[0] = RotatedOffset[1] = 12345;
        EXPECT_EQ(RotateOffset(c.x, c.y, c.turn), 0);
        EXPECT_EQ(RotatedOffset[0], c.rotatedX);
        EXPECT_EQ(RotatedOffset[1], c.rotatedY);
    }
}

TEST(Geometry, ExtremeValuesGiveDefinedResults) {
    FillTrigTables();
    const int lowest = INT32_MIN, highest = INT32_MAX;
    // Differences wrap in 32 bits; a distance beyond 32 bits saturates.
    EXPECT_EQ(DistanceBetween(0, 0, lowest, lowest), highest);
    EXPECT_EQ(DistanceBetween(0, 0, highest, 0), highest);
    EXPECT_EQ(DistanceBetween(lowest, 0, highest, 0), 1);
    EXPECT_EQ(AngleBetween(0, 0, lowest, 0), 270);
    EXPECT_EQ(AngleBetween(highest, highest, lowest, lowest), 134);
    EXPECT_EQ(AngleBetween(0, 0, 0, lowest), 0);

    int extremes[] = {lowest, lowest + 1, -1, 0, 1, highest - 1, highest};
    int turns[] = {0, 23, 359, lowest, highest};
    for (int x : extremes)
        for (int y : extremes)
            for (int turn : turns) {
                snprintf(Label, sizeof Label, "(%d, %d) turned %d", x, y, turn);
                SCOPED_TRACE(Label);
                int angle = AngleBetween(0, 0, x, y);
                EXPECT_TRUE(angle >= 0 && angle < 360);
                EXPECT_TRUE(DistanceBetween(0, 0, x, y) >= 0);
                EXPECT_EQ(RotateOffset(x, y, turn), 0);
            }
    // Length 2^31 saturates; cos 270 is about 6e-10 with these tables.
    RotateOffset(lowest, 0, 0);
    EXPECT_EQ(RotatedOffset[0], -highest);
    EXPECT_EQ(RotatedOffset[1], -1);
}
