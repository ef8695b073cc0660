// The OpenGL driver loaded ahead on one worker thread. The worker touches
// only its own display connection and library handle; the main thread uses
// them only after joining it.
#include "platform/sdl/startup/graphics_preload.h"

#include <SDL.h>
#include <dlfcn.h>
#include <stdlib.h>

#include <system_error>
#include <thread>

#include <X11/Xlib.h>

#include "platform/sdl/kit_shutdown.h"

namespace {

// SDL's default OpenGL library on X11, as SDL itself opens it.
const char* const kOpenGlLibrary = "libGL.so.1";

typedef void* (*GetConfigsFunction)(Display*, int, int*);

struct GraphicsPreload {
    bool held;           // a worker was started and not yet ended
    std::thread worker;
    void* library;       // the OpenGL library, opened by the worker
    Display* display;    // the worker's own connection
};

GraphicsPreload gPreload;

// Listing the configurations makes the OpenGL library set up the screen,
// which loads the driver.
void LoadDriver(GraphicsPreload* preload)
{
    preload->library = dlopen(kOpenGlLibrary, RTLD_NOW | RTLD_LOCAL);
    if (preload->library == nullptr) return;
    GetConfigsFunction getConfigs = (GetConfigsFunction)dlsym(preload->library, "glXGetFBConfigs");
    if (getConfigs == nullptr) return;
    preload->display = XOpenDisplay(nullptr);
    if (preload->display == nullptr) return;
    int count = 0;
    void* configs = getConfigs(preload->display, DefaultScreen(preload->display), &count);
    if (configs != nullptr) XFree(configs);
}

// The window will be an X11 one with the default library: the kit tries
// X11 first whenever DISPLAY is set, unless the user names another video
// driver or OpenGL library.
bool WindowWillUseX11OpenGl(void)
{
    const char* display = getenv("DISPLAY");
    const char* driver = getenv("SDL_VIDEODRIVER");
    if (display == nullptr || display[0] == '\0' || getenv("SDL_VIDEO_GL_DRIVER") != nullptr) return false;
    return driver == nullptr || SDL_strncmp(driver, "x11", 3) == 0;
}

}  // namespace

void StartGraphicsPreload(void)
{
    if (gPreload.held || !WindowWillUseX11OpenGl()) return;
    // Xlib is then safe for several threads; it must be asked before any
    // other Xlib call (recent Xlib does so by itself).
    if (XInitThreads() == 0) return;
    AddKitShutdownStep(EndGraphicsPreload);
    gPreload.library = nullptr;
    gPreload.display = nullptr;
    try {
        gPreload.worker = std::thread(LoadDriver, &gPreload);
    } catch (const std::system_error&) {
        return;
    }
    gPreload.held = true;
}

void WaitForGraphicsPreload(void)
{
    if (gPreload.worker.joinable()) gPreload.worker.join();
}

void EndGraphicsPreload(void)
{
    if (!gPreload.held) return;
    WaitForGraphicsPreload();
    if (gPreload.display != nullptr) XCloseDisplay(gPreload.display);
    if (gPreload.library != nullptr) dlclose(gPreload.library);
    gPreload.display = nullptr;
    gPreload.library = nullptr;
    gPreload.held = false;
}
