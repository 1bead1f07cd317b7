// Replay scripts built in code: a Script of delays from one event to the next, the
// clicks and typing that drive the screens.
#pragma once
#include <string>

#include "editor.h"

// A replay script written as delays from the event before, starting once the menu shows.
struct Script {
    std::string text;
    int time = 1100;
    void At(int delay, const std::string& event) {
        time += delay;
        text += std::to_string(time) + " " + event + "\n";
    }
    void Wait(int delay) { time += delay; }
};

// Beside the editor's own key codes: a key it gives no meaning, and the bytes the line editor takes.
enum { KEY_SPACE = 57, BYTE_BACKSPACE = 8, BYTE_ENTER = 13, BYTE_ESCAPE = 27 };

// The menu and the screens lay their items out in text rows 10 high from y 30.
int RowY(int row); // the middle of the row

// The main menu's items, by their row.
enum MenuItem {
    MENU_PERFORMANCE, MENU_PARTS, MENU_WEAPONS, MENU_SPRITES, MENU_OPTIONS,
    MENU_BONES, MENU_LOAD, MENU_SAVE, MENU_END,
};

// Single events, each delay ms after the event before.
enum MouseButton { BUTTON_LEFT, BUTTON_RIGHT };
void MoveAfter(Script& script, int delay, int x, int y);
void PressAfter(Script& script, int delay, MouseButton button);
void ReleaseAfter(Script& script, int delay, MouseButton button);
void ShotAfter(Script& script, int delay, const std::string& file);

void MoveTo(Script& script, int x, int y); // the pointer, at once
// Screens read the pointer before their frame step and the buttons after it: the press comes 100 ms after the move.
void ClickHeld(Script& script, int x, int y, int holdMs);
void Click(Script& script, int x, int y); // held 100 ms, then 100 ms for the screen to act
void OpenMenuItem(Script& script, MenuItem item); // a click on its text
void LeaveWithRightButton(Script& script); // pressed and released
// A shot 100 ms after the pointer moves, once the screen has drawn what lies under it.
void ShotWithPointerAt(Script& script, int x, int y, const std::string& file);
void TapKey(Script& script, int code);                // pressed and released 30 ms later
void AltEnter(Script& script, int altKey, int heldMs); // either Alt with Enter
void Backspaces(Script& script, int count);            // all at once
// Into an open line editor: the text, with time for the editor to take each byte.
void Type(Script& script, const std::string& text);
// The old text backspaced away and the new one typed.
void TypeOver(Script& script, const std::string& text);
// Then Enter or Escape as a typed byte, and time for the editor to act.
void EndLine(Script& script, int endByte);
void Retype(Script& script, const std::string& text, int endByte); // both
void Quit(Script& script); // Escape, which ends the editor from anywhere
// SAVE from the main menu under a new name, so a file only appears if the menu was reached.
void SaveAs(Script& script, const std::string& fileName);
void SaveAsAndQuit(Script& script, const std::string& fileName); // then Escape ends the run
