// Turned and scaled blits. Each screen pixel shows the image pixel its centre
// maps back to. Along a row the mapped column and row are monotonic in x,
// however each step rounds, so the pixels that map inside the image form one
// run: a plan made once for the blit, then a walk along each row to its run.
#include "blit.h"

#include <math.h>
#include <stdint.h>
#include <algorithm>

static const size_t OUTSIDE = SIZE_MAX;

// How the screen pixels of one row of a rotated blit map back onto the image.
struct RotatedRow {
    double cx, cy, cosine, sine, scale, width, height;
    bool mirror;
    double rowSine, rowCosine; // the row's offset from the blit's y times sine and cosine
    size_t stride;             // of the image's pixel block
};

// The image column and row under the centre of the row's screen pixel offsetX
// from the blit's x. These roundings define which pixel is shown: the walk
// below only takes a short cut where it comes to the same.
static void MapPoint(const RotatedRow& map, double offsetX, double* column, double* row) {
    double localX = offsetX * map.cosine + map.rowSine, localY = map.rowCosine - offsetX * map.sine;
    if (map.scale != 1) {
        localX /= map.scale;
        localY /= map.scale;
    }
    *column = map.mirror ? map.cx - localX : map.cx + localX;
    *row = map.cy + localY;
}

// The index in the pixel block of that image pixel; OUTSIDE outside the image.
static size_t MapBack(const RotatedRow& map, double offsetX) {
    double column, row;
    MapPoint(map, offsetX, &column, &row);
    if (!((column >= 0) & (column < map.width) & (row >= 0) & (row < map.height))) return OUTSIDE;
    return (size_t)row * map.stride + (size_t)column;
}

enum { FIXED_SHIFT = 32 };
static const double FIXED_ONE = 4294967296.0;

// The image column and row along a screen row in 32.32 fixed point, from the
// exact values at its first pixel. The exact values stray from a straight line
// only by their roundings, and the fixed steps by theirs; together by less than
// `margin`, so where the walked value is further than that from a whole number
// its whole part is the exact one. Nearer, the pixel is mapped back exactly.
struct FixedWalk {
    int64_t columnStep, rowStep;
    uint32_t margin;
    bool usable;
};

// The walk for every row of a blit whose screen offsets from (x, y) stay within
// reachX and reachY, rows of length pixels.
static FixedWalk PlanWalk(const RotatedRow& map, double reachX, double reachY, double columnSlope, double rowSlope,
                          int length) {
    FixedWalk walk = {};
    const double unit = 0x1p-53; // relative rounding error of one double operation
    double scaled = (reachX + reachY) * (fabs(map.cosine) + fabs(map.sine)) / fabs(map.scale);
    double straying = 8 * unit * (scaled + fabs(map.cx) + fabs(map.cy));
    double stepError = 1 / FIXED_ONE + 2 * unit * (fabs(columnSlope) + fabs(rowSlope));
    double margin = 2 * straying + 4 / FIXED_ONE + length * stepError;
    // Mapped values within 2^30 of the image keep the walk inside 32 whole bits.
    double farthest = scaled + fabs(map.cx) + fabs(map.cy);
    if (!(margin < 0x1p-12) || !(fabs(columnSlope) < 0x1p20) || !(fabs(rowSlope) < 0x1p20) || !(farthest < 0x1p30))
        return walk;
    walk.columnStep = (int64_t)(columnSlope * FIXED_ONE);
    walk.rowStep = (int64_t)(rowSlope * FIXED_ONE);
    walk.margin = (uint32_t)(margin * FIXED_ONE) + 2;
    walk.usable = true;
    return walk;
}

// Whether a 32.32 value lies within margin of a whole number.
static bool NearWhole(int64_t value, uint32_t margin) { return (uint32_t)((uint64_t)value + margin) < 2 * margin; }

// How many steps from value on, up to count, stay within 0 <= value < limit
// whole pixels. The walk's values stay under 2^30 whole pixels.
static int StepsWithin(int64_t value, int64_t step, uint64_t limit, int count) {
    int64_t end = (int64_t)std::min<uint64_t>(limit, 1u << 30) << FIXED_SHIFT;
    if (value < 0 || value >= end) return 0;
    if (step > 0) return (int)std::min<int64_t>(count, (end - 1 - value) / step + 1);
    if (step < 0) return (int)std::min<int64_t>(count, value / -step + 1);
    return count;
}

// How many pixels from (column, row) on, up to count, the walk takes surely
// inside the image; their image pixels go to out.
static int WalkSure(const FixedWalk& walk, int64_t column, int64_t row, int count, const uint32_t* origin,
                    size_t stride, uint64_t width, uint64_t height, uint32_t* out) {
    count = StepsWithin(column, walk.columnStep, width, count);
    count = StepsWithin(row, walk.rowStep, height, count);
    // Walked a margin up, a value is near a whole number where its fraction is
    // under twice the margin; elsewhere its whole part is the value's own.
    int64_t biasedColumn = column + walk.margin, biasedRow = row + walk.margin;
    uint32_t nearBelow = 2 * walk.margin;
    int walked = 0;
    for (; walked < count; walked++, biasedColumn += walk.columnStep, biasedRow += walk.rowStep) {
        if ((uint32_t)biasedColumn < nearBelow || (uint32_t)biasedRow < nearBelow) break;
        out[walked] = origin[(size_t)(biasedRow >> FIXED_SHIFT) * stride + (size_t)(biasedColumn >> FIXED_SHIFT)];
    }
    return walked;
}

// ---- the plan --------------------------------------------------------------

// What every row of one rotated blit shares.
struct RotatedBlit {
    RotatedRow map; // its row offsets set for the row being walked
    FixedWalk walk;
    double x, y;                      // the blit's point on the screen
    int firstX, lastX, firstY, lastY; // the screen pixels the image's corners reach
    // Whether the mapped column and row never move down, or never up, going
    // right (both where they stay put).
    bool columnNeverDown, columnNeverUp, rowNeverDown, rowNeverUp;
    const uint32_t* origin;
    uint64_t width, height;
};

// Screen pixels [first, last) whose centres lie within low..high, clipped to the screen.
static void CentreRange(double low, double high, int limit, int* first, int* last) {
    if (!(low <= high) || !isfinite(low) || !isfinite(high)) {
        *first = 0;
        *last = limit;
        return;
    }
    *first = (int)std::clamp(ceil(low - 0.5), 0.0, (double)limit);
    *last = (int)std::clamp(floor(high - 0.5) + 1, 0.0, (double)limit);
}

// The screen pixels that the turned image's corners reach, into the plan.
static void ReachOfCorners(const ImageView& view, int x, int y, int cx, int cy, double scale, double cosine,
                           double sine, bool mirror, RotatedBlit* plan) {
    double cornersX[2] = {-(double)cx, (double)view.width - cx};
    if (mirror) {
        cornersX[0] = -cornersX[0];
        cornersX[1] = -cornersX[1];
    }
    double cornersY[2] = {-(double)cy, (double)view.height - cy};
    double minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (double cornerX : cornersX)
        for (double cornerY : cornersY) {
            double screenX = x + scale * (cornerX * cosine - cornerY * sine);
            double screenY = y + scale * (cornerX * sine + cornerY * cosine);
            minX = std::min(minX, screenX);
            maxX = std::max(maxX, screenX);
            minY = std::min(minY, screenY);
            maxY = std::max(maxY, screenY);
        }
    CentreRange(minX, maxX, SCREEN_WIDTH, &plan->firstX, &plan->lastX);
    CentreRange(minY, maxY, SCREEN_HEIGHT, &plan->firstY, &plan->lastY);
}

// False where no screen column is reached.
static bool PlanRotatedBlit(const ImageView& view, int x, int y, int cx, int cy, double scale, double cosine,
                           double sine, bool mirror, RotatedBlit* plan) {
    ReachOfCorners(view, x, y, cx, cy, scale, cosine, sine, mirror, plan);
    if (plan->firstX >= plan->lastX) return false;
    plan->x = x;
    plan->y = y;
    plan->map = {(double)cx, (double)cy, cosine, sine, scale, (double)view.width, (double)view.height,
                 mirror, 0, 0, view.block->stride};
    // How far the mapped column and row move for one screen pixel to the right, and which way.
    double columnSlope = (mirror ? -cosine : cosine) / scale, rowSlope = -sine / scale;
    bool columnUp = ((cosine > 0) != mirror) != (scale < 0), rowUp = (sine < 0) != (scale < 0);
    plan->columnNeverDown = cosine == 0 || columnUp;
    plan->columnNeverUp = cosine == 0 || !columnUp;
    plan->rowNeverDown = sine == 0 || rowUp;
    plan->rowNeverUp = sine == 0 || !rowUp;
    double reachX = std::max(fabs(plan->firstX + 0.5 - x), fabs(plan->lastX - 0.5 - x));
    double reachY = std::max(fabs(plan->firstY + 0.5 - y), fabs(plan->lastY - 0.5 - y));
    plan->walk = PlanWalk(plan->map, reachX, reachY, columnSlope, rowSlope, plan->lastX - plan->firstX);
    plan->origin = ImageOrigin(view);
    plan->width = (uint64_t)view.width;
    plan->height = (uint64_t)view.height;
    return true;
}

// ---- the walk along a row --------------------------------------------------

// A screen pixel of the row and the walk's 32.32 image column and row under it.
struct WalkPoint {
    int screenX;
    int64_t column, row;
};

static void Advance(const FixedWalk& walk, WalkPoint* point, int count) {
    point->screenX += count;
    point->column += count * walk.columnStep;
    point->row += count * walk.rowStep;
}

// The image pixel under the point's centre, or OUTSIDE.
static size_t MappedAt(const RotatedBlit& plan, const WalkPoint& point) {
    const FixedWalk& walk = plan.walk;
    if (walk.usable && !NearWhole(point.column, walk.margin) && !NearWhole(point.row, walk.margin)) {
        uint64_t wholeColumn = (uint64_t)(point.column >> FIXED_SHIFT), wholeRow = (uint64_t)(point.row >> FIXED_SHIFT);
        if ((wholeColumn >= plan.width) | (wholeRow >= plan.height)) return OUTSIDE;
        return wholeRow * plan.map.stride + wholeColumn;
    }
    return MapBack(plan.map, point.screenX + 0.5 - plan.x);
}

// The steps from value on until the walk reaches 0 <= value < limit whole pixels
// (0 where it never moves); it may be there before.
static double StepsToEnter(int64_t value, int64_t step, uint64_t limit) {
    if (step > 0) return (double)-value / (double)step;
    if (step < 0) return ((double)limit * FIXED_ONE - (double)value) / (double)step;
    return 0;
}

// Whether the point steps on is surely outside the image on a side the mapping
// only moves away from going left, so that every pixel before it is outside too.
static bool OutsideForGood(const RotatedBlit& plan, const WalkPoint& point, int steps) {
    int64_t column = point.column + steps * plan.walk.columnStep;
    int64_t row = point.row + steps * plan.walk.rowStep;
    if (NearWhole(column, plan.walk.margin) || NearWhole(row, plan.walk.margin)) return false;
    int64_t wholeColumn = column >> FIXED_SHIFT, wholeRow = row >> FIXED_SHIFT;
    return (plan.columnNeverDown && wholeColumn < 0) || (plan.columnNeverUp && wholeColumn >= (int64_t)plan.width) ||
           (plan.rowNeverDown && wholeRow < 0) || (plan.rowNeverUp && wholeRow >= (int64_t)plan.height);
}

// The row's first pixel, or where the walk's line enters the image less a
// pixel when every pixel before that is outside for good.
static WalkPoint FirstPoint(const RotatedBlit& plan) {
    WalkPoint point = {plan.firstX, 0, 0};
    if (!plan.walk.usable) return point;
    // Offsets from the blit's x are exact: half-integers under 2^33.
    double column, row;
    MapPoint(plan.map, plan.firstX + 0.5 - plan.x, &column, &row);
    point.column = (int64_t)(column * FIXED_ONE);
    point.row = (int64_t)(row * FIXED_ONE);
    double enter = std::max({0.0, StepsToEnter(point.column, plan.walk.columnStep, plan.width),
                             StepsToEnter(point.row, plan.walk.rowStep, plan.height)});
    int skip = (int)std::min(enter - 1, (double)(plan.lastX - plan.firstX));
    if (skip > 0 && OutsideForGood(plan, point, skip - 1)) Advance(plan.walk, &point, skip);
    return point;
}

// The image pixels of the row's run into run: walked while sure, and each pixel
// where not decided by MappedAt. Its length, and its first screen pixel in *runStart.
static int WalkRow(const RotatedBlit& plan, uint32_t* run, int* runStart) {
    const int lastX = plan.lastX;
    WalkPoint point = FirstPoint(plan);
    while (point.screenX < lastX && MappedAt(plan, point) == OUTSIDE) Advance(plan.walk, &point, 1);
    *runStart = point.screenX;
    int length = 0;
    while (point.screenX < lastX) {
        if (plan.walk.usable) {
            int walked = WalkSure(plan.walk, point.column, point.row, lastX - point.screenX, plan.origin,
                                  plan.map.stride, plan.width, plan.height, run + length);
            length += walked;
            Advance(plan.walk, &point, walked);
            if (point.screenX == lastX) break;
        }
        size_t index = MappedAt(plan, point);
        if (index == OUTSIDE) break;
        run[length++] = plan.origin[index];
        Advance(plan.walk, &point, 1);
    }
    return length;
}

void BlitRotatedNow(Pen pen, int x, int y, int cx, int cy, double scale, double angle, int image, int transparent,
                    int mirror) {
    const ImageView* view = FindImage(image);
    if (!view || view->width == 0 || view->height == 0 || !isfinite(scale) || !isfinite(angle) || scale == 0) return;
    double cosine = cos(angle), sine = sin(angle);
    if (cosine == 1 && sine == 0 && scale == 1) {
        // The mapping back then comes to whole-pixel offsets exactly.
        int64_t left = mirror ? (int64_t)x + cx - view->width : (int64_t)x - cx;
        BlitUpright(pen, *view, left, (int64_t)y - cy, mirror, transparent);
        return;
    }
    RotatedBlit plan;
    if (!PlanRotatedBlit(*view, x, y, cx, cy, scale, cosine, sine, mirror != 0, &plan)) return;
    uint32_t run[SCREEN_WIDTH];
    for (int screenY = plan.firstY; screenY < plan.lastY; screenY++) {
        double offsetY = screenY + 0.5 - plan.y;
        plan.map.rowSine = offsetY * sine;
        plan.map.rowCosine = offsetY * cosine;
        int runStart, runLength = WalkRow(plan, run, &runStart);
        if (runLength) DrawImageRun(pen, screenY, runStart, run, runLength, transparent);
    }
}
