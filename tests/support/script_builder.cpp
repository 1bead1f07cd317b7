#include "script_builder.h"

enum { FIRST_ROW_Y = 30, ROW_HEIGHT = 10, MENU_ITEM_X = 50, BYTE_BACKSPACE = 8, BYTE_ENTER = 13 };

int RowY(int row) { return FIRST_ROW_Y + ROW_HEIGHT * row + ROW_HEIGHT / 2; }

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

void Retype(Script& script, const std::string& text, int endByte) {
    enum { BACKSPACES = 12, BYTE_MS = 20 };
    for (int at = 0; at < BACKSPACES; at++) script.At(0, "byte " + std::to_string(BYTE_BACKSPACE));
    if (!text.empty()) script.At(0, "text " + text);
    script.At(0, "byte " + std::to_string(endByte));
    script.Wait(BYTE_MS * (BACKSPACES + (int)text.size() + 1) + 200);
}

void SaveAs(Script& script, const std::string& fileName) {
    OpenMenuItem(script, MENU_SAVE);
    Retype(script, fileName, BYTE_ENTER);
}

void SaveAsAndQuit(Script& script, const std::string& fileName) {
    SaveAs(script, fileName);
    script.At(0, "keydown 1");
}
