/*
 * Builds replay scripts by appending timed events to a Script, whose running time each call moves
 * forward. The small helpers write single events; clicks, typing and saving are put together from
 * them, so calls must be made in the order the user would act. Many helpers end with a Wait, which
 * writes nothing but delays whatever is added next.
 */
#include "script_builder.h"

enum { MENU_ITEM_X = 50, BACKSPACES = 12, BYTE_MS = 20 };

// The middle of a text row, where a click is on that row whatever the screen.
int RowY(int row) { return RowTop(row) + ROW_HEIGHT / 2; }

// Indexed by MouseButton, so the order must match that enum.
static const char* const ButtonWords[] = {"left", "right"};

void MoveAfter(Script& script, int delay, int x, int y) {
    script.At(delay, "move " + std::to_string(x) + " " + std::to_string(y));
}

void PressAfter(Script& script, int delay, MouseButton button) {
    script.At(delay, std::string("press ") + ButtonWords[button]);
}

void ReleaseAfter(Script& script, int delay, MouseButton button) {
    script.At(delay, std::string("release ") + ButtonWords[button]);
}

void ShotAfter(Script& script, int delay, const std::string& file) { script.At(delay, "shot " + file); }

void MoveTo(Script& script, int x, int y) { MoveAfter(script, 0, x, y); }

// On a fresh script with holdMs 100: move at 1100, press at 1200, release at 1300, and the next
// event no sooner than 1400.
void ClickHeld(Script& script, int x, int y, int holdMs) {
    MoveTo(script, x, y);
    PressAfter(script, 100, BUTTON_LEFT);
    ReleaseAfter(script, holdMs, BUTTON_LEFT);
    script.Wait(100);
}

void Click(Script& script, int x, int y) { ClickHeld(script, x, y, 100); }

// The enumerator's value is its row: MENU_SAVE is 7, clicked at y 105.
void OpenMenuItem(Script& script, MenuItem item) { Click(script, MENU_ITEM_X, RowY(item)); }

void LeaveWithRightButton(Script& script) {
    PressAfter(script, 0, BUTTON_RIGHT);
    ReleaseAfter(script, 100, BUTTON_RIGHT);
    script.Wait(100);
}

void ShotWithPointerAt(Script& script, int x, int y, const std::string& file) {
    MoveTo(script, x, y);
    ShotAfter(script, 100, file);
}

void TapKey(Script& script, int code) {
    script.At(0, "keydown " + std::to_string(code));
    script.At(30, "keyup " + std::to_string(code));
}

// Alt goes down first and up last, so it is held for the whole of Enter's press.
void AltEnter(Script& script, int altKey, int heldMs) {
    script.At(0, "keydown " + std::to_string(altKey));
    script.At(0, "keydown " + std::to_string(KEY_ENTER));
    script.At(heldMs, "keyup " + std::to_string(KEY_ENTER));
    script.At(0, "keyup " + std::to_string(altKey));
}

void Backspaces(Script& script, int count) {
    for (int at = 0; at < count; at++) script.At(0, "byte " + std::to_string(BYTE_BACKSPACE));
}

// Waits 20 ms a byte plus 100, so "abc" takes 160 ms; empty text writes no event but still waits
// 100.
void Type(Script& script, const std::string& text) {
    if (!text.empty()) script.At(0, "text " + text);
    script.Wait(BYTE_MS * (int)text.size() + 100);
}

// Sends twelve backspaces whatever the old text's length, then allows them 240 ms before typing.
void TypeOver(Script& script, const std::string& text) {
    Backspaces(script, BACKSPACES);
    script.Wait(BYTE_MS * BACKSPACES);
    Type(script, text);
}

void EndLine(Script& script, int endByte) {
    script.At(0, "byte " + std::to_string(endByte));
    script.Wait(BYTE_MS + 100);
}

void Retype(Script& script, const std::string& text, int endByte) {
    TypeOver(script, text);
    EndLine(script, endByte);
}

void Quit(Script& script) { script.At(0, "keydown " + std::to_string(KEY_ESCAPE)); }

// Needs the main menu showing, since it starts with a click on a menu row.
void SaveAs(Script& script, const std::string& fileName) {
    OpenMenuItem(script, MENU_SAVE);
    Retype(script, fileName, BYTE_ENTER);
}

void SaveAsAndQuit(Script& script, const std::string& fileName) {
    SaveAs(script, fileName);
    Quit(script);
}
