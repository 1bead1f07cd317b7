// The options screen: the five option switches, one toggled per left click on its row,
// with help for the row under the pointer. The main loop calls it again after every toggle.
#include "editor.h"
#include "platform.h"

// Draws the switches, waits for one click and returns, so a call changes at most one switch. Each
// pass draws the panel, finds the row under the pointer, adds its help, shows the frame and only
// then tests the buttons. The switches are read from and written to DefinitionTable directly, so a
// toggle shows at the next draw. The result is the toggled row, or -1 after the exit row or a
// right click.
enum {
    ROW_EXIT = OPTION_COUNT,
    SWITCH_TEXT_X = 130,
    HELP_LINE_MAX = 3,
};

struct OptionRow {
    const char* label;
    const char* textForOff;
    const char* textOtherwise;
    const char* help[HELP_LINE_MAX];
};
// Unused help entries are null, which is where DrawHelp stops. The position here is also the row's
// index in the options section.
static const OptionRow OptionRows[OPTION_COUNT] = {
    {"オプションビット", "なし", "あり", {"専用の攻撃用ビットが付属する"}},
    {"ターンピック", "なし", "あり", {"ダッシュ時に方向転換をすると", "一定時間無敵の状態になる"}},
    {"シールドタイプ", "なし", "あり", {"歩いたままシールドを使える", "（未使用）"}},
    {"オートエイミング", "しない", "する",
     {"敵を常に自動ロックする。", "ロックした敵に合わせて", "腕を自動で動かします。"}},
    {"パンチタイプ", "パンチ", "ヒートアックス", {"パンチのモーションパターン"}},
};

static int32_t* OptionSwitch(int row) { return &DefinitionTable[SECTION_OPTIONS][row][0]; }

static void DrawScreen(void) {
    int white = ImageTable[COLOUR_WHITE];
    GfxClearTarget();
    DrawPanel(0, LEFT_PANEL_WIDTH, TEXT_X, "その他");
    for (int row = 0; row < OPTION_COUNT; row++) {
        const OptionRow& option = OptionRows[row];
        int y = RowTop(row);
        GfxPrintAt(TEXT_X, y, white, "%s", option.label);
        // Only 0 counts as off; every other stored value shows textOtherwise.
        const char* switchText = *OptionSwitch(row) == 0 ? option.textForOff : option.textOtherwise;
        GfxPrintAt(SWITCH_TEXT_X, y, white, "%s", switchText);
    }
    DrawExit(TEXT_X, RowTop(ROW_EXIT));
}

static void DrawHelp(int row) {
    const char* const* help = OptionRows[row].help;
    for (int line = 0; line < HELP_LINE_MAX && help[line]; line++)
        GfxPrintAt(HELP_X, HELP_FIRST_Y + ROW_HEIGHT * line, ImageTable[COLOUR_YELLOW], "%s", help[line]);
}

int OptionScreen(void) {
    int result = 0;
    while (RunFlag != 0) {
        DrawScreen();
        int x, y;
        InputGetMousePos(&x, &y);
        int row = RowAt(y);
        result = row;
        if (row >= 0 && row < OPTION_COUNT) DrawHelp(row);
        FrameStep();
        SysSleep(PASS_SLEEP_MS);
        KeyboardStep();
        if (InputGetMouseButtons() & INPUT_MOUSE_RIGHT) return -1;
        if ((InputGetMouseButtons() & INPUT_MOUSE_LEFT) && OnRows(y, 0, ROW_EXIT + 1)) {
            if (row == ROW_EXIT) {
                result = -1;
            } else {
                // One minus the value swaps 0 and 1.
                int32_t* value = OptionSwitch(row);
                *value = WrappingDifference(1, *value);
            }
            break;
        }
    }
    // Without this wait, a button still held would toggle the switch back on the next call.
    WaitForLeftRelease();
    return result;
}
