// The kit's release steps. Modules that hold SDL resources (images, pixel
// buffers, fonts) or workers register a release step; ShutDownKit runs the
// steps, newest first, while the renderer still exists.
#ifndef PIXAVEL_PLATFORM_SDL_KIT_SHUTDOWN_H
#define PIXAVEL_PLATFORM_SDL_KIT_SHUTDOWN_H

// A step stays registered for later starts, and registering the same step
// again keeps one.
void AddKitShutdownStep(void (*releaseAll)(void));

// For ShutDownKit: runs every registered step, newest first.
void RunKitShutdownSteps(void);

#endif
