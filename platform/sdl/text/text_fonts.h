// The fonts that CreateFontToHandle makes, and how a text is split into runs
// by the face that draws each character.
//
// A font is a chain of faces: the face fontconfig matched to the requested
// name and weight first, then the fallbacks it sorted after it, opened only
// when a character needs them.
#ifndef PIXAVEL_PLATFORM_SDL_TEXT_TEXT_FONTS_H
#define PIXAVEL_PLATFORM_SDL_TEXT_TEXT_FONTS_H

#include <SDL.h>
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <string>
#include <vector>

#include "platform/kit.h"

// One face of a font's chain. Opened lazily: `tried` is set once opening was
// attempted, and `fill` stays null when that failed.
struct TextFace {
    std::string path;    // the font file fontconfig named
    int index;           // the face's index inside that file
    FcCharSet* charset;  // the characters fontconfig says the face holds
    int embolden;        // 1: bold requested but the face is not bold
    int tried;           // 1 once opening was attempted
    TTF_Font* fill;      // the face at the font's size, no outline
    TTF_Font* outline;   // the same with the edge as outline, or null
};

struct TextFont {
    int inUse;                     // 1 while the handle names this font
    int size;                      // pixel size of the em
    int bold;                      // 1: a bold weight was requested
    int italic;                    // 1: an italic slant was requested
    int edge;                      // black edge width in pixels, 0 for none
    int antialias;                 // 1: smooth coverage, 0: hard pixels
    std::vector<TextFace> faces;   // the chain, best match first
};

// One stretch of a text drawn by a single face of the chain.
struct TextRun {
    int face;   // index into TextFont::faces
    int start;  // byte offset of the run in the text
    int bytes;  // its length in bytes
};

// The font a handle names, or null for a handle that names none.
TextFont* FindTextFont(KitHandle font);

// The opened face `face` of `font` (opening it on first use), or null when
// the face cannot be opened.
TextFace* OpenTextFace(TextFont* font, int face);

// Splits `text` (UTF-8, `bytes` long) into runs of consecutive characters
// drawn by the same face: each character goes to the first face of the chain
// that holds it, or to the first face that opens when none does (it shows
// that face's missing-glyph box). Malformed bytes count as one character
// each. Writes at most `maxRuns` runs and returns how many were written.
int SplitTextRuns(TextFont* font, const char* text, int bytes, TextRun* runs,
                  int maxRuns);

// Releases every font and, through ReleaseTextCache (text_render.h), every
// cached text. A kit shutdown step, so it runs while the renderer still
// exists.
void ShutDownText(void);

#endif
