// Decoding the image named on the command line while the window starts.
//
// Starting SDL, the window and OpenGL takes the main thread a good part of
// a second, and so does decoding a large photo; done one after the other,
// the user waits for both. The entry starts the decode on a worker thread
// first, and the viewer's first LoadPixelBuffer takes its result when it
// asks for the same file, unchanged since.
#ifndef PIXAVEL_PLATFORM_SDL_STARTUP_IMAGE_PREFETCH_H
#define PIXAVEL_PLATFORM_SDL_STARTUP_IMAGE_PREFETCH_H

#include "platform/decode/image_decode.h"

// Starts decoding `path` on a worker thread when it names a regular file and
// no prefetch is held yet: true when the worker runs.
bool StartImagePrefetch(const char* path);

// For LoadPixelBuffer: ends the prefetch, waiting for the worker first. True,
// and `image` holds the samples (the caller frees them), when the prefetch
// decoded `path` and the file is still the one decoded: the same device,
// inode, size, modification and status change times, also while it was read. Otherwise, and
// when no prefetch is held, false with `image` untouched and any unused
// result freed: only the first load can be the one the prefetch was for.
bool TakePrefetchedImage(const char* path, DecodedImage* image);

// For tests: waits until the worker is done, keeping its result.
void WaitForImagePrefetch(void);

// Waits for a worker still running and frees a result nobody took. Safe to
// call at any time, also with no prefetch; ShutDownKit calls it too.
void EndImagePrefetch(void);

#endif
