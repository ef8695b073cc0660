// The kit's shared state, and the settings that have no meaning on Linux.
#include "platform/kit.h"
#include "platform/sdl/kit_state.h"

SdlKitState gSdl = {nullptr, nullptr, 255, 0};

int SetFontCachePremultiplied(int premultiplied)
{
    (void)premultiplied;  // text textures are always rendered and drawn premultiplied
    return 0;
}

int SetCharCode(int codePage)
{
    // Every string crossing the kit is UTF-8; no other code page is known.
    return codePage == KitCodePageUtf8 ? 0 : -1;
}

int SetAllowSecondInstance(int allow)
{
    (void)allow;  // nothing stops a second copy on Linux: no window-class lock
    return 0;
}

int SetUseDirectInput(int use)
{
    (void)use;  // input always comes from the window's own events
    return 0;
}

int SetSkipSoundInit(int skip)
{
    (void)skip;  // the kit never starts a sound system
    return 0;
}

int SetLogFileOutput(int enabled)
{
    (void)enabled;  // the kit writes no log file; failures go to stderr
    return 0;
}

int SetRunWhenInactive(int run)
{
    (void)run;  // an SDL program keeps running while its window is inactive
    return 0;
}

int SetResetGraphicsOnModeChange(int reset)
{
    (void)reset;  // the renderer and its textures survive every mode change
    return 0;
}

int SetWindowScale(double scaleX, double scaleY)
{
    // The back buffer is always shown 1:1; a second value of 0 or less
    // means the same as the first.
    if (scaleY <= 0.0) scaleY = scaleX;
    return scaleX == 1.0 && scaleY == 1.0 ? 0 : -1;
}

int SetDefaultFontSize(int size)
{
    (void)size;  // the viewer draws all text with its own font handle
    return 0;
}
