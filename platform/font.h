// Shift-JIS text in the 10-pixel bitmap fonts, drawn as runs of ink along each pixel row.
#pragma once
#include <stddef.h>
#include <stdint.h>

typedef void (*InkSpan)(int64_t x, int64_t y, int64_t length); // pixels x .. x+length-1 of row y
int FontStart(void); // -1 with a message on stderr when the fonts are missing
void FontStop(void);
// The top-left of the first 10-pixel cell at (x, y).
void FontDrawText(int64_t x, int64_t y, const unsigned char* text, size_t length, InkSpan span);
