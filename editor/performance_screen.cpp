// The performance screen: the suit name, the texture name and the five performance
// values, each edited in the line editor on its own row, with help for the row under the pointer.
#include <stdio.h>

#include "editor.h"
#include "platform.h"

// Loops until the exit row, a right click or a cleared RunFlag, and returns -1 in each case. Names
// are edited in SuitName and TextureName, values in DefinitionTable. Every edit passes through the
// shared LineBuffer: it is filled with the current text, changed by EditLine and copied back only
// if that returns 0. A texture name edit also reloads the texture and its sprites.
enum {
    ROW_SUIT_NAME = 0,
    ROW_TEXTURE_NAME = 1,
    ROW_FIRST_VALUE = 2,
    ROW_LAST_VALUE = 6,
    ROW_EXIT = 7,
    NAME_EDIT_X = 109, // past the label's nine full-width characters
    VALUE_EDIT_X = 65, // past the label's five full-width characters
};

// Indexed by row less ROW_FIRST_VALUE, so row 4 takes entry 2, the top speed.
static const char* const ValueRowFormats[ROW_LAST_VALUE - ROW_FIRST_VALUE + 1] = {
    "重さ　　：%d", "速度　　：%d", "最高速度：%d", "最低速度：%d", "出力　　：%d",
};

// One line of help; a row has as many entries as it needs. The colour is an index into ImageTable,
// looked up when the line is drawn, and y is a screen position.
struct HelpLine {
    int row;
    int y;
    int colour;
    const char* text;
};
static const HelpLine HelpLines[] = {
    {0, 120, COLOUR_YELLOW, "ASセレクトで表示されるAS名。"},
    {0, 130, COLOUR_YELLOW, "半角２４文字程度"},
    {1, 120, COLOUR_YELLOW, "ASに割り当てるテクスチャ。"},
    {1, 130, COLOUR_YELLOW, "qordata/gra/の中にあるBMPファイル名を記述します。"},
    {1, 140, COLOUR_YELLOW, "TGAも可能"},
    {1, 180, COLOUR_RED, "ファイル名を入力するとテクスチャは自動的に"},
    {1, 190, COLOUR_RED, "再読み込みされます。"},
    {2, 120, COLOUR_YELLOW, "着地時などに発生する硬直時間を設定します。"},
    {2, 130, COLOUR_YELLOW, "モーションの関係もあり３０フレーム以内にしないと"},
    {2, 140, COLOUR_YELLOW, "動きがウソクサくなるので注意。"},
    {2, 150, COLOUR_YELLOW, "単位はフレーム(1/60秒)"},
    {3, 120, COLOUR_YELLOW, "未使用"},
    {4, 120, COLOUR_YELLOW, "ダッシュ時の速度。"},
    {4, 130, COLOUR_YELLOW, "１００で１フレーム１ドット進みます(pxl/100frm)。"},
    {4, 140, COLOUR_YELLOW, "無茶な数字を入れるとバグります。"},
    {4, 150, COLOUR_YELLOW, "マイナス値を入れると逆走します。"},
    {5, 120, COLOUR_YELLOW, "通常歩行時の速度。単位は( pxl/100frm )。"},
    {6, 120, COLOUR_YELLOW, "歩き、ダッシュ時の加速度を設定します。"},
    {6, 130, COLOUR_YELLOW, "この値が小さいほど慣性の利いた動きをしますが"},
    {6, 140, COLOUR_YELLOW, "コントロールしにくくなるので注意。"},
    {6, 150, COLOUR_YELLOW, "重さを表現するのに使います。"},
    {6, 160, COLOUR_YELLOW, "値が大きいほど軽く、小さいほど重い機体になります。"},
    {6, 170, COLOUR_YELLOW, "これも単位は( pxl/100frm )"},
    {6, 180, COLOUR_YELLOW, "100フレームに進むドット数単位に加速します。"},
};

// The screen row is used unshifted as the index in the section, so the values here are entries 2
// to 6. Moving a row on the screen would therefore change which entry it edits.
static int32_t* PerformanceValue(int row) { return &DefinitionTable[SECTION_PERFORMANCE][row][0]; }

static void DrawScreen(void) {
    int white = ImageTable[COLOUR_WHITE];
    GfxClearTarget();
    DrawPanel(0, LEFT_PANEL_WIDTH, TEXT_X, "性能設定");
    GfxPrintAt(TEXT_X, RowTop(ROW_SUIT_NAME), white, "アームドスーツ名：%s", SuitName);
    GfxPrintAt(TEXT_X, RowTop(ROW_TEXTURE_NAME), white, "使用テクスチャ　：%s", TextureName);
    for (int row = ROW_FIRST_VALUE; row <= ROW_LAST_VALUE; row++)
        GfxPrintAt(TEXT_X, RowTop(row), white, ValueRowFormats[row - ROW_FIRST_VALUE], *PerformanceValue(row));
    DrawExit(TEXT_X, RowTop(ROW_EXIT));
}

// Scans the whole table for matching rows. A row without entries, such as the exit row or one
// outside the list, draws nothing, so the caller needs no range check.
static void DrawHelp(int row) {
    for (const HelpLine& line : HelpLines)
        if (line.row == row) GfxPrintAt(HELP_X, line.y, ImageTable[line.colour], "%s", line.text);
}

// Works on a copy, so the name stays as it was when EditLine returns anything but 0.
static void EditName(char* name, int row) {
    CopyName(LineBuffer, name);
    if (EditLine(NAME_EDIT_X, RowTop(row), EDIT_LINE_LIMIT) == 0) CopyName(name, LineBuffer);
}

static void EditValue(int row) {
    int32_t* value = PerformanceValue(row);
    // The editor starts from the present value as decimal text, and the value is parsed back only
    // after an accepted edit.
    snprintf(LineBuffer, NAME_SIZE, "%d", *value);
    if (EditLine(VALUE_EDIT_X, RowTop(row), EDIT_LINE_LIMIT) == 0) *value = DecimalValue(LineBuffer);
}

int PerformanceScreen(void) {
    while (RunFlag != 0) {
        DrawScreen();
        int x, y;
        InputGetMousePos(&x, &y);
        int row = RowAt(y);
        DrawHelp(row);
        FrameStep();
        KeyboardStep();
        // Read once, so both button tests below judge the same state.
        int buttons = InputGetMouseButtons();
        if (buttons & INPUT_MOUSE_RIGHT) return -1;
        if (!(buttons & INPUT_MOUSE_LEFT) || row < ROW_SUIT_NAME || row > ROW_EXIT) continue;
        if (row == ROW_EXIT) {
            WaitForLeftRelease();
            return -1;
        }
        if (row == ROW_SUIT_NAME) {
            EditName(SuitName, row);
        } else if (row == ROW_TEXTURE_NAME) {
            EditName(TextureName, row);
            // Runs after every edit of this row, accepted or not, because EditName does not report
            // which. An unchanged name thus loads the file again.
            LoadTextureAndSprites();
        } else {
            EditValue(row);
        }
        // Keeps a button that is still down from opening the editor again on the next pass.
        WaitForLeftRelease();
    }
    WaitForLeftRelease();
    return -1;
}
