// Whole-degree directions, whole-pixel distances and turned offsets on which
// the suit drawing places its joints (every result truncated toward zero), and
// the wrapping 32-bit sum and difference that file values are added with.
#include "editor.h"

#include <math.h>

enum { FULL_TURN_DEGREES = 360, QUARTER_TURN_DEGREES = 90 };
static const double HALF_TURN_DEGREES = 180.0;
static const double INVERSE_PI = 0.31830988614222802726; // 1 / 3.141592654

int32_t RotatedOffset[2];

// Truncates toward zero; NaN gives 0 and values beyond 32 bits saturate.
static int32_t TruncateToInt(double value) {
    if (value != value) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return (int32_t)value;
}

int32_t WrappingSum(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

int32_t WrappingDifference(int32_t a, int32_t b) { return (int32_t)((uint32_t)a - (uint32_t)b); }

int AngleBetween(int x1, int y1, int x2, int y2) {
    int32_t dx = WrappingDifference(x2, x1);
    int32_t dy = WrappingDifference(y2, y1);
    int32_t angle;
    if (dy != 0) {
        angle = TruncateToInt(atan2((double)dx, -(double)dy) * HALF_TURN_DEGREES * INVERSE_PI);
    } else if (dx > 0) {
        angle = QUARTER_TURN_DEGREES;
    } else if (dx < 0) {
        angle = -QUARTER_TURN_DEGREES;
    } else {
        angle = 0;
    }
    return (angle + FULL_TURN_DEGREES) % FULL_TURN_DEGREES;
}

int DistanceBetween(int x1, int y1, int x2, int y2) {
    double dx = WrappingDifference(x1, x2);
    double dy = WrappingDifference(y1, y2);
    return TruncateToInt(sqrt(dx * dx + dy * dy));
}

int RotateOffset(int x, int y, int turn) {
    int direction = AngleBetween(0, 0, x, y);
    int length = DistanceBetween(0, 0, x, y);
    // Callers turn by 0..359; any other turn is brought onto the circle too.
    int index = (int)(((int64_t)direction + turn + FULL_TURN_DEGREES) % FULL_TURN_DEGREES);
    if (index < 0) index += FULL_TURN_DEGREES;
    RotatedOffset[0] = TruncateToInt(length * SineTable[index]);
    RotatedOffset[1] = TruncateToInt(-CosineTable[index] * length);
    return 0;
}
