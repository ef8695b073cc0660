// The real kit's state shared by its concerns: the one window, its renderer
// and the drawing state every drawing operation reads.
#ifndef PIXAVEL_PLATFORM_SDL_KIT_STATE_H
#define PIXAVEL_PLATFORM_SDL_KIT_STATE_H

#include <SDL.h>

struct SdlKitState {
    SDL_Window* window;      // the viewer's one window, null before start
    SDL_Renderer* renderer;  // its OpenGL renderer
    int blendParam;          // opacity 0..255 of what is drawn next
    int maxTextureSize;      // the renderer's largest texture side in pixels
};
extern SdlKitState gSdl;

#endif
