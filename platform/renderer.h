// The software renderer shared by both backends, and what each backend
// provides to it. Only platform/ includes this.
#pragma once
#include <stdint.h>

#include "screen.h"

// How a ColourValue is packed: RGB565 in full screen (the 16-bit mode the
// editor asks for), XRGB8888 in a window.
enum ColourFormat { COLOUR_RGB565, COLOUR_XRGB8888 };

int RendererStart(void); // loads the fonts; -1 with a message on stderr
void RendererStop(void); // frees every image
void RendererSetColourFormat(ColourFormat format);
ColourFormat RendererColourFormat(void);
void RendererResetTarget(void);   // selects the back screen
void RendererRunRestore(void);    // calls the registered restore routine, if any
// The visible screen, 320x240 XRGB8888 rows top first, until the next present
// (which swaps the two screens); its version grows whenever anything is drawn on
// it or presented to it.
const uint32_t* RendererVisiblePixels(void);
uint64_t RendererVisibleVersion(void);
uint64_t RendererPresentCount(void); // every GfxPresent, repeated frame or not
// For benchmarks of drawing: every frame is drawn, none taken as a repeat of the one shown.
void RendererDrawEveryFrame(bool on);

// Provided by the backend: GfxPresent has made the back screen's frame the
// visible one and calls this to show it and to pace.
void BackendPresent(void);

// For tests: the pixels of a draw target (GFX_BACK_SCREEN or GFX_VISIBLE_SCREEN),
// 320x240 XRGB8888, until the next drawing call or present.
const uint32_t* RendererTargetPixels(int target);
