// Shared inside the real kit only: what the image module offers the rest of
// the kit and the platform tests, beyond the image operations of kit.h.
#ifndef PIXAVEL_PLATFORM_SDL_SDL_IMAGES_H
#define PIXAVEL_PLATFORM_SDL_SDL_IMAGES_H

#include "platform/kit.h"

// Releases every pixel buffer and drawable image with its textures; called
// by ShutDownKit while the renderer still exists.
void ReleaseAllImages(void);

// For platform tests: tiles no larger than `side` pixels (at least 3) even
// where the renderer takes larger textures; 0 goes back to the renderer's
// largest. Applies to images made afterwards.
void SetImageTileSideForTest(int side);

// For platform tests: how many textures the image is split into, or -1.
int CountImageTilesForTest(KitHandle image);

#endif
