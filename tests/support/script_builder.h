// Replay scripts built in code: a Script of delays from one event to the next, the
// clicks and typing that drive the screens.
#pragma once
#include <string>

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

// The menu and the screens lay their items out in text rows 10 high from y 30.
int RowY(int row); // the middle of the row

// The main menu's items, by their row.
enum MenuItem {
    MENU_PERFORMANCE, MENU_PARTS, MENU_WEAPONS, MENU_SPRITES, MENU_OPTIONS,
    MENU_BONES, MENU_LOAD, MENU_SAVE, MENU_END,
};

void MoveTo(Script& script, int x, int y); // the pointer, at once
// Screens read the pointer before their frame step and the buttons after it: the press comes 100 ms after the move.
void ClickHeld(Script& script, int x, int y, int holdMs);
void Click(Script& script, int x, int y); // held 100 ms, then 100 ms for the screen to act
void OpenMenuItem(Script& script, MenuItem item); // a click on its text
void LeaveWithRightButton(Script& script); // pressed and released
// A shot 100 ms after the pointer moves, once the screen has drawn what lies under it.
void ShotWithPointerAt(Script& script, int x, int y, const std::string& file);
// Into an open line editor: the old text backspaced away, the new one, then Enter or Escape.
void Retype(Script& script, const std::string& text, int endByte);
// SAVE from the main menu under a new name, so a file only appears if the menu was reached.
void SaveAs(Script& script, const std::string& fileName);
void SaveAsAndQuit(Script& script, const std::string& fileName); // then Escape ends the run
