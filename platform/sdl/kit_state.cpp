// The kit's shared state and the settings that only store a value, or that
// have no meaning on Linux.
#include <string.h>

#include "platform/sdl/sdl_kit_internal.h"

SdlKitState gSdl = {nullptr, nullptr, 255, 0, 1, 0};

SdlWindowSettings gSdlWindow = {
    "",    // title
    "",    // className
    0,     // builtInIcon
    0,     // windowed: full screen until windowed presentation is asked for
    640,   // backBufferWidth
    480,   // backBufferHeight
    0,     // resizable
    0, 0, 0,
    0, 0, 0,
    1,     // closeButtonEnds
    0,     // closeRequested
    0,     // quitRequested
};

namespace {

// The longest prefix of `text` (of `length` bytes) that fits in `maxBytes`
// without ending inside a UTF-8 character.
size_t FitUtf8(const char* text, size_t length, size_t maxBytes)
{
    if (length <= maxBytes) return length;
    size_t fit = maxBytes;
    while (fit > 0 && ((unsigned char)text[fit] & 0xC0) == 0x80) fit--;
    return fit;
}

}  // namespace

void CopyUtf8(char* out, size_t size, const char* text)
{
    const size_t length = FitUtf8(text, strlen(text), size - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}

int SetPremultiplyOnLoad(int premultiply)
{
    gSdl.premultiplyOnLoad = premultiply != 0 ? 1 : 0;
    return 0;
}

int SetFontCachePremultiplied(int premultiplied)
{
    (void)premultiplied;  // text textures are always rendered and drawn premultiplied
    return 0;
}

int SetCloseButtonEndsProgram(int ends)
{
    gSdlWindow.closeButtonEnds = ends != 0 ? 1 : 0;
    return 0;
}

int SetCharCode(int codePage)
{
    // Every string crossing the kit is UTF-8; no other code page is known.
    return codePage == 65001 ? 0 : -1;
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
