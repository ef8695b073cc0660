// For platform tests of the real kit's images, beyond the image operations
// of kit.h. The module releases everything it holds at ShutDownKit by
// itself.
#ifndef PIXAVEL_PLATFORM_SDL_DRAW_KIT_IMAGES_H
#define PIXAVEL_PLATFORM_SDL_DRAW_KIT_IMAGES_H

#include "platform/kit.h"

// For platform tests: tiles no larger than `side` pixels (at least 3) even
// where the renderer takes larger textures; 0 goes back to the renderer's
// largest. Applies to images made afterwards.
void SetImageTileSideForTest(int side);

// For platform tests: how many textures the image is split into, or -1.
int CountImageTilesForTest(KitHandle image);

#endif
