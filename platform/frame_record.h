// The record of a frame's drawing calls, which lets a frame drawn by the same
// calls as the frame shown go undrawn.
#pragma once
#include <string>

#include "raster.h"

enum CallKind { CALL_CLEAR, CALL_RECT, CALL_LINE, CALL_TEXT, CALL_BLIT, CALL_BLIT_ROTATED };
enum { CALL_VALUE_COUNT = 7, CALL_REAL_COUNT = 2 };

// One drawing call with every argument it was made with and the pen in force.
struct DrawCall {
    CallKind kind;
    int values[CALL_VALUE_COUNT];
    double reals[CALL_REAL_COUNT];
    std::string text;
    Pen pen;
};

void RecordCall(const DrawCall& call); // drawn now, or left waiting while the frame repeats the one shown
void PresentRecordedFrame(void);       // the back screen's frame made the visible one
void DrawWaitingCalls(void);           // before anything looks at the back screen
void ForgetShownFrame(void);           // before the calls of the frame shown would draw otherwise
void RecordDrawEveryFrame(bool on);    // for benchmarks: no frame taken as a repeat
