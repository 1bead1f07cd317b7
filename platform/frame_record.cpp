// The calls that drew the back screen since it was last cleared whole are
// kept, so that a frame drawn by the same calls as the frame presented last
// (an idle screen redrawn every pass) is neither drawn nor compared again:
// while the calls repeat those of the frame shown, their drawing waits, the
// back screen still holding that frame; at the first call that differs, or
// when anything looks at the back screen, the waiting calls are drawn.
#include "frame_record.h"

#include <string.h>
#include <vector>

#include "blit.h"

enum { FRAME_CALL_LIMIT = 1024 };

static std::vector<DrawCall> FrameCalls; // since the back screen was last cleared whole
static bool FrameKnown;                  // FrameCalls hold every call since that clear
static std::vector<DrawCall> ShownCalls; // those of the frame presented last
static bool ShownKnown;                  // ShownCalls hold every call of the frame presented last
static bool BackHoldsShown;              // nothing was drawn on the back screen since that present
static uint64_t ShownVisibleVersion;     // the visible screen's version once it was presented
static bool DrawingWaits;                // FrameCalls, a start of ShownCalls, are not drawn yet
static bool DrawEveryFrame;              // no frame is taken as a repeat of the one shown

void RecordDrawEveryFrame(bool on) { DrawEveryFrame = on; }

static bool SamePen(const Pen& a, const Pen& b) {
    return a.colour == b.colour && a.blending == b.blending && a.opacity == b.opacity;
}

static bool SameCall(const DrawCall& a, const DrawCall& b) {
    return a.kind == b.kind && memcmp(a.values, b.values, sizeof a.values) == 0 &&
           memcmp(a.reals, b.reals, sizeof a.reals) == 0 && a.text == b.text && SamePen(a.pen, b.pen);
}

static void DrawNow(const DrawCall& call) {
    NoteDrawing();
    if (TargetIsBack()) BackHoldsShown = false;
    const int* v = call.values;
    switch (call.kind) {
    case CALL_CLEAR: ClearNow(); break;
    case CALL_RECT: RectNow(call.pen, v[0], v[1], v[2], v[3], v[4]); break;
    case CALL_LINE: LineNow(call.pen, v[0], v[1], v[2], v[3], v[4]); break;
    case CALL_TEXT: TextNow(call.pen, v[0], v[1], call.text.data(), call.text.size()); break;
    case CALL_BLIT: BlitNow(call.pen, v[0], v[1], v[2], v[3]); break;
    case CALL_BLIT_ROTATED:
        BlitRotatedNow(call.pen, v[0], v[1], v[2], v[3], call.reals[0], call.reals[1], v[4], v[5], v[6]);
        break;
    }
}

void DrawWaitingCalls(void) {
    if (!DrawingWaits) return;
    DrawingWaits = false;
    bool onBack = TargetIsBack();
    SelectScreen(true);
    for (const DrawCall& call : FrameCalls) DrawNow(call);
    SelectScreen(onBack);
}

void ForgetShownFrame(void) {
    DrawWaitingCalls();
    ShownKnown = false;
}

void RecordCall(const DrawCall& call) {
    if (!TargetIsBack()) {
        DrawNow(call);
        return;
    }
    if (call.kind == CALL_CLEAR) {
        // Calls still waiting are cleared away unseen.
        FrameCalls.assign(1, call);
        FrameKnown = true;
        DrawingWaits = !DrawEveryFrame && BackHoldsShown && ShownKnown && !ShownCalls.empty() &&
                       SameCall(call, ShownCalls[0]);
        if (!DrawingWaits) DrawNow(call);
        return;
    }
    if (FrameKnown && FrameCalls.size() < FRAME_CALL_LIMIT) {
        FrameCalls.push_back(call);
    } else {
        DrawWaitingCalls();
        FrameKnown = false;
        FrameCalls.clear();
    }
    if (DrawingWaits && FrameCalls.size() <= ShownCalls.size() && SameCall(call, ShownCalls[FrameCalls.size() - 1]))
        return;
    if (DrawingWaits) DrawWaitingCalls();
    else DrawNow(call);
}

void PresentRecordedFrame(void) {
    bool repeated = DrawingWaits && FrameCalls.size() == ShownCalls.size();
    if (!repeated) DrawWaitingCalls();
    DrawingWaits = false;
    // A repeated frame is on the back screen already: it is shown again only
    // where the visible screen was drawn on since.
    if (!repeated || VisibleScreenVersion() != ShownVisibleVersion) ShowBackScreen();
    if (!repeated) {
        ShownKnown = FrameKnown;
        if (FrameKnown) ShownCalls = FrameCalls;
    }
    BackHoldsShown = true;
    ShownVisibleVersion = VisibleScreenVersion();
}
