// The one-line text entry, drawn straight on the visible screen over the
// caller's last frame. Only the end of the line can be edited.
#include <string.h>

#include "editor.h"
#include "platform.h"

enum {
    BYTE_BACKSPACE = 8,
    BYTE_ENTER = 13,
    BYTE_ESCAPE = 27,
    FIRST_TYPED_BYTE = 32,
    LAST_TYPED_BYTE = 127,
    // Shift-JIS lead bytes, each the first of a double-byte character
    LEAD_BYTE_FIRST = 0x81,
    LEAD_BYTE_LAST = 0x9F,
    UPPER_LEAD_BYTE_FIRST = 0xE0,
    UPPER_LEAD_BYTE_LAST = 0xFC,
    CELL_WIDTH = 10,   // box width per allowed byte
    CELL_HEIGHT = ROW_HEIGHT,
    CHAR_ADVANCE = 6,  // the font's single-byte advance, which places the caret
    BLINK_PASSES = 16,
};

static bool IsLeadByte(unsigned char byte) {
    return (byte >= LEAD_BYTE_FIRST && byte <= LEAD_BYTE_LAST) ||
           (byte >= UPPER_LEAD_BYTE_FIRST && byte <= UPPER_LEAD_BYTE_LAST);
}

int EditLine(int x, int y, int limit) {
    int length = (int)strlen(LineBuffer);
    int result = 0;
    uint8_t blink = 0;
    InputSetCursorVisible(0);
    InputFlushChars();
    while (RunFlag != 0) {
        // Every pass, since a display switch in the keyboard step selects the back screen.
        GfxSelectTarget(GFX_VISIBLE_SCREEN);
        GfxRect(x, y, x + CELL_WIDTH * limit, y + CELL_HEIGHT, ImageTable[COLOUR_NEAR_BLACK], 1);
        GfxPrintAt(x, y, ImageTable[COLOUR_YELLOW], "%s", LineBuffer);
        int caretColour = (blink / BLINK_PASSES) % 2 == 0 ? COLOUR_RED : COLOUR_BLUE;
        GfxPrintAt(x + CHAR_ADVANCE * length, y, ImageTable[caretColour], "_");
        unsigned char typed = (unsigned char)InputNextChar(1);
        if (typed == BYTE_ENTER) break;
        if (typed == BYTE_ESCAPE) {
            result = -1;
            break;
        }
        if (typed == BYTE_BACKSPACE && length > 0) {
            length--;
            LineBuffer[length] = 0;
        } else if (typed >= FIRST_TYPED_BYTE && typed <= LAST_TYPED_BYTE && length < limit &&
                   length < NAME_SIZE - 1) {
            LineBuffer[length] = (char)typed;
            length++;
            LineBuffer[length] = 0;
        } else if (IsLeadByte(typed)) {
            // The queue holds typed characters whole: a double-byte one goes with its trail byte.
            InputNextChar(1);
        }
        SysSleep(PASS_SLEEP_MS);
        KeyboardStep();
        blink++;
    }
    InputSetCursorVisible(1);
    GfxSelectTarget(GFX_BACK_SCREEN);
    InputFlushChars();
    return result;
}
