// Pixavel's window icon, drawn by the program itself in 128, 96, 48, 32 and
// 16 pixels, so it is built in and never read from the working folder.
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_ICON_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_ICON_H

#include <SDL.h>
#include <stdint.h>

// Starts drawing the built-in icon's sizes on a worker, so the window finds
// them ready; without it they are drawn when the window needs them.
void StartDrawingBuiltInIcon(void);

// The built-in window icon in every size, on the window (all sizes through
// _NET_WM_ICON on X11, the largest through SDL elsewhere).
void SetBuiltInWindowIcon(SDL_Window* window);

// The icon artwork: `size` x `size` pixels as 0xAARRGGBB, row by row.
void DrawIconArtwork(int size, uint32_t* pixels);

#endif
