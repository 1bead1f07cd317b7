#include "script_builder.h"

enum { MENU_ITEM_X = 50, BACKSPACES = 12, BYTE_MS = 20 };

// The middle of a text row, where a click is on that row whatever the screen.
int RowY(int row) { return RowTop(row) + ROW_HEIGHT / 2; }

void MoveTo(Script& script, int x, int y) { script.At(0, "move " + std::to_string(x) + " " + std::to_string(y)); }

void ClickHeld(Script& script, int x, int y, int holdMs) {
    MoveTo(script, x, y);
    script.At(100, "press left");
    script.At(holdMs, "release left");
    script.Wait(100);
}

void Click(Script& script, int x, int y) { ClickHeld(script, x, y, 100); }

void OpenMenuItem(Script& script, MenuItem item) { Click(script, MENU_ITEM_X, RowY(item)); }

void LeaveWithRightButton(Script& script) {
    script.At(0, "press right");
    script.At(100, "release right");
    script.Wait(100);
}

void ShotWithPointerAt(Script& script, int x, int y, const std::string& file) {
    MoveTo(script, x, y);
    script.At(100, "shot " + file);
}

void TapKey(Script& script, int code) {
    script.At(0, "keydown " + std::to_string(code));
    script.At(30, "keyup " + std::to_string(code));
}

void AltEnter(Script& script, int altKey, int heldMs) {
    script.At(0, "keydown " + std::to_string(altKey));
    script.At(0, "keydown " + std::to_string(KEY_ENTER));
    script.At(heldMs, "keyup " + std::to_string(KEY_ENTER));
    script.At(0, "keyup " + std::to_string(altKey));
}

void Backspaces(Script& script, int count) {
    for (int at = 0; at < count; at++) script.At(0, "byte " + std::to_string(BYTE_BACKSPACE));
}

void Type(Script& script, const std::string& text) {
    if (!text.empty()) script.At(0, "text " + text);
    script.Wait(BYTE_MS * (int)text.size() + 100);
}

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

void SaveAs(Script& script, const std::string& fileName) {
    OpenMenuItem(script, MENU_SAVE);
    Retype(script, fileName, BYTE_ENTER);
}

void SaveAsAndQuit(Script& script, const std::string& fileName) {
    SaveAs(script, fileName);
    Quit(script);
}
