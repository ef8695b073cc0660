// Loading the OpenGL driver on a worker thread while the viewer's start-up
// steps run.
//
// Creating the window loads the system's OpenGL driver, a large library
// (with the software renderer, a whole compiler) whose loading takes the
// main thread a good part of the window's start. The viewer's start-up steps
// before the window mostly wait (they pause between creating its two
// settings folders), so a worker asks the display for its OpenGL
// configurations on a connection of its own, which loads the same driver
// the window will use; the window's own loading then finds it in place.
#ifndef PIXAVEL_PLATFORM_SDL_STARTUP_GRAPHICS_PRELOAD_H
#define PIXAVEL_PLATFORM_SDL_STARTUP_GRAPHICS_PRELOAD_H

// Starts the worker where the window will be an X11 one with the default
// OpenGL library; does nothing elsewhere or when already started.
void StartGraphicsPreload(void);

// For tests: waits until the worker is done, keeping what it loaded.
void WaitForGraphicsPreload(void);

// Waits for the worker and lets go of its connection and library (the
// window's renderer holds the driver by then). Safe to call at any time;
// StartUpKit and ShutDownKit call it.
void EndGraphicsPreload(void);

#endif
