// Measuring and drawing text for kit.h, with the cache of rendered texts.
//
// A text is drawn as one premultiplied texture (white fill over a black
// edge, so colour modulation tints only the fill), kept in a small cache so
// drawing the same text every frame renders nothing and allocates nothing.
#ifndef PIXAVEL_PLATFORM_SDL_TEXT_TEXT_RENDER_H
#define PIXAVEL_PLATFORM_SDL_TEXT_TEXT_RENDER_H

#include "platform/kit.h"

// The longest formatted text in bytes, terminator included; a longer one is
// cut at a character boundary.
enum { kTextLimit = 2048 };

// Destroys the cached textures of one font (all fonts for -1) and forgets
// their entries.
void ReleaseTextCache(KitHandle font);

// Counters for tests: a text drawn again must neither render nor create a
// texture.
struct TextStats {
    int texturesCreated;  // textures made for rendered texts
    int texturesHeld;     // of those, the ones the cache still holds
    int textsRendered;    // texts rasterised into a surface
    int textsLaidOut;     // texts split into runs and measured
};
extern TextStats gTextStats;

#endif
