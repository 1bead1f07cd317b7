// The size of the screen the renderer draws, in pixels.
#pragma once

enum { SCREEN_WIDTH = 320, SCREEN_HEIGHT = 240 };
