// Bounded copies of UTF-8 text into the kit's fixed buffers (the window's
// title and class, a dropped file's path).
#ifndef PIXAVEL_PLATFORM_SDL_WINDOW_UTF8_COPY_H
#define PIXAVEL_PLATFORM_SDL_WINDOW_UTF8_COPY_H

#include <stddef.h>

// Copies `text` into `out` (of `size` bytes, at least 1) as the longest
// prefix that fits with its terminator without ending inside a UTF-8
// character.
void CopyUtf8(char* out, size_t size, const char* text);

#endif
