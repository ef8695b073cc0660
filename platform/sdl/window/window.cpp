// The kit's start and end, its one window and the window's messages.
//
// The window is made hidden, given its class, icon and place, then shown,
// so it never appears at a wrong spot. Positions the viewer saves and
// restores are the outer window's (frame included), as the window manager
// reports them; SDL works with the client area, so the frame extents are
// added or taken off here.
#include <stdio.h>
#include <string.h>

#include <X11/Xutil.h>

#include "platform/kit.h"
#include "platform/sdl/draw/draw_list.h"
#include "platform/sdl/kit_shutdown.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/startup/graphics_preload.h"
#include "platform/sdl/window/icon.h"
#include "platform/sdl/window/input.h"
#include "platform/sdl/window/utf8_copy.h"
#include "platform/sdl/window/window.h"
#include "platform/sdl/window/window_gone.h"
#include "platform/sdl/window/x11_window.h"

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

const int kDefaultClientWidth = 640;
const int kDefaultClientHeight = 480;
const int kSizeChangeWaitMs = 1000;  // the most the window manager may take to answer a change of form

// The window manager's frame on the left and at the top; none where the
// platform does not tell.
void FrameExtents(int* left, int* top)
{
    int bottom, right;
    if (SDL_GetWindowBordersSize(gSdl.window, top, left, &bottom, &right) != 0) {
        *left = 0;
        *top = 0;
    }
}

void ClampToBackBuffer(int* width, int* height)
{
    if (*width > gSdlWindow.backBufferWidth) *width = gSdlWindow.backBufferWidth;
    if (*height > gSdlWindow.backBufferHeight) *height = gSdlWindow.backBufferHeight;
    if (*width < 1) *width = 1;
    if (*height < 1) *height = 1;
}

// The user cannot make the framed window larger than the back buffer. Only
// set while windowed: X11 re-applies the size SDL knows with the hint, which
// would undo a full-screen change in progress.
void LimitToBackBuffer(void)
{
    int width, height;
    SDL_GetWindowMaximumSize(gSdl.window, &width, &height);
    if (width == gSdlWindow.backBufferWidth && height == gSdlWindow.backBufferHeight) return;
    SDL_SetWindowMaximumSize(gSdl.window, gSdlWindow.backBufferWidth, gSdlWindow.backBufferHeight);
}

void MoveOuterTo(int left, int top)
{
    int frameLeft, frameTop;
    FrameExtents(&frameLeft, &frameTop);
    SDL_SetWindowPosition(gSdl.window, left + frameLeft, top + frameTop);
}

// The X11 WM_CLASS, set on the still hidden window, also when SDL's video
// was started (to list the displays) before the class name was known.
void SetWindowClass(SDL_Window* window)
{
    Display* display;
    Window xwindow;
    if (gSdlWindow.className[0] == '\0' || !FindX11Window(window, &display, &xwindow)) return;
    XClassHint hint;
    hint.res_name = gSdlWindow.className;
    hint.res_class = gSdlWindow.className;
    XSetClassHint(display, xwindow, &hint);
}

// The title as UTF-8. On X11 it is written here: SDL converts it through the
// C library's locale, which may not know UTF-8 (and then SDL loses memory).
// Window managers read _NET_WM_NAME; WM_NAME keeps the bytes for old ones.
void ApplyTitle(void)
{
    Display* display;
    Window xwindow;
    if (!FindX11Window(gSdl.window, &display, &xwindow)) {
        SDL_SetWindowTitle(gSdl.window, gSdlWindow.title);
        return;
    }
    XStoreName(display, xwindow, gSdlWindow.title);
    XSetIconName(display, xwindow, gSdlWindow.title);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const char* names[] = {"_NET_WM_NAME", "_NET_WM_ICON_NAME"};
    for (const char* name : names) {
        XChangeProperty(display, xwindow, XInternAtom(display, name, False), utf8, 8, PropModeReplace,
                        (const unsigned char*)gSdlWindow.title, (int)strlen(gSdlWindow.title));
    }
    XFlush(display);
}

int OpenRenderer(void)
{
    int index = -1;
    for (int i = 0; i < SDL_GetNumRenderDrivers(); i++) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && strcmp(info.name, "opengl") == 0) index = i;
    }
    if (index < 0) {
        fprintf(stderr, "Pixavel: the OpenGL renderer is not available\n");
        return -1;
    }
    gSdl.renderer = SDL_CreateRenderer(gSdl.window, index, SDL_RENDERER_ACCELERATED);
    if (gSdl.renderer == nullptr) {
        fprintf(stderr, "Pixavel: cannot start OpenGL drawing: %s\n", SDL_GetError());
        return -1;
    }
    if (SDL_SetRenderDrawBlendMode(gSdl.renderer, PremultipliedBlendMode()) != 0) {
        fprintf(stderr, "Pixavel: the renderer lacks premultiplied-alpha blending\n");
        return -1;
    }
    // The smaller side the renderer reports, or 0 when it does not say:
    // tiles and text then fall back to sizes of their own.
    SDL_RendererInfo info;
    gSdl.maxTextureSize = 0;
    if (SDL_GetRendererInfo(gSdl.renderer, &info) == 0) {
        gSdl.maxTextureSize = info.max_texture_width;
        if (info.max_texture_height > 0 && info.max_texture_height < gSdl.maxTextureSize)
            gSdl.maxTextureSize = info.max_texture_height;
    }
    return 0;
}

int CreateKitWindow(void)
{
    int width = gSdlWindow.sizeRequested ? gSdlWindow.requestedWidth : kDefaultClientWidth;
    int height = gSdlWindow.sizeRequested ? gSdlWindow.requestedHeight : kDefaultClientHeight;
    if (width <= 0 || height <= 0) {
        width = kDefaultClientWidth;
        height = kDefaultClientHeight;
    }
    ClampToBackBuffer(&width, &height);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (gSdlWindow.resizable) flags |= SDL_WINDOW_RESIZABLE;
    int x = (int)SDL_WINDOWPOS_UNDEFINED_DISPLAY(0);
    int y = (int)SDL_WINDOWPOS_UNDEFINED_DISPLAY(0);
    if (!gSdlWindow.windowed) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    } else if (gSdlWindow.placeRequested) {
        // Not framed yet: the window manager puts the frame's corner here.
        x = gSdlWindow.requestedLeft;
        y = gSdlWindow.requestedTop;
    }
    gSdl.window = SDL_CreateWindow("", x, y, width, height, flags);  // titled by ApplyTitle
    if (gSdl.window == nullptr) {
        fprintf(stderr, "Pixavel: cannot create the window: %s\n", SDL_GetError());
        return -1;
    }
    StartWatchingWindow(gSdl.window);
    if (gSdlWindow.windowed) LimitToBackBuffer();
    ApplyTitle();
    SetWindowClass(gSdl.window);
    if (gSdlWindow.builtInIcon) SetBuiltInWindowIcon(gSdl.window);
    return 0;
}

// Presents one black frame to the still hidden window, where nothing shows.
// A software OpenGL driver learns the window's size at its first drawing
// and asks again only after a present: without this, the viewer's first
// frame, drawn after its first image resized the window, would be drawn at
// the old size, shown distorted and drawn once more.
void PrimeRenderer(void)
{
    SDL_SetRenderDrawColor(gSdl.renderer, 0, 0, 0, 255);
    SDL_RenderClear(gSdl.renderer);
    SDL_RenderPresent(gSdl.renderer);
}

void ShowKitWindow(void)
{
    // SDL waits for the window manager to map the window and reads the
    // frame extents before this returns.
    SDL_ShowWindow(gSdl.window);
    if (!gSdlWindow.windowed || !gSdlWindow.placeRequested) return;
    int left = gSdlWindow.requestedLeft, top = gSdlWindow.requestedTop;
    QueryWindowPosition(&left, &top);
    if (left != gSdlWindow.requestedLeft || top != gSdlWindow.requestedTop)
        MoveOuterTo(gSdlWindow.requestedLeft, gSdlWindow.requestedTop);
}

void SetStartHints(void)
{
    // SDL reads the X11 class from the environment when its video starts.
    if (gSdlWindow.className[0] != '\0') SDL_setenv("SDL_VIDEO_X11_WMCLASS", gSdlWindow.className, 1);
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");  // the close button only asks
    SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");      // one drawing pixel per screen pixel
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");     // the click that activates counts
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
}

// A desktop window needs X11 or Wayland; SDL's other video drivers (a
// console framebuffer, an offscreen one) would start without a window the
// user can see. A driver the user names in SDL_VIDEODRIVER is respected.
int ChooseVideoDrivers(void)
{
    if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return 0;
    const bool x11 = SDL_getenv("DISPLAY") != nullptr && SDL_getenv("DISPLAY")[0] != '\0';
    const bool wayland = SDL_getenv("WAYLAND_DISPLAY") != nullptr && SDL_getenv("WAYLAND_DISPLAY")[0] != '\0';
    if (!x11 && !wayland) return SDL_SetError("neither DISPLAY nor WAYLAND_DISPLAY is set");
    SDL_SetHint(SDL_HINT_VIDEODRIVER, x11 && wayland ? "x11,wayland" : x11 ? "x11" : "wayland");
    return 0;
}

// SDL's video, started once: listing the displays needs it before the kit
// starts.
int StartVideo(void)
{
    if (SDL_WasInit(SDL_INIT_VIDEO)) return 0;
    if (ChooseVideoDrivers() != 0) return -1;
    SetStartHints();
    return SDL_InitSubSystem(SDL_INIT_VIDEO);
}

// Whether a window event may leave the window showing something other than
// the last presented frame. The pointer or the focus coming and going does
// not; anything else (exposed, shown, resized, moved, restored, maximised,
// another display) is taken to.
bool EventSpoilsScreen(Uint8 windowEvent)
{
    switch (windowEvent) {
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_TAKE_FOCUS:
    case SDL_WINDOWEVENT_HIT_TEST:
    case SDL_WINDOWEVENT_CLOSE:
        return false;
    default:
        return true;
    }
}

}  // namespace

void WaitForWindowSizeChange(int oldWidth, int oldHeight)
{
    const Uint32 start = SDL_GetTicks();
    for (;;) {
        SDL_PumpEvents();
        int width, height;
        SDL_GetWindowSize(gSdl.window, &width, &height);
        if (width != oldWidth || height != oldHeight) return;
        if (SDL_GetTicks() - start >= (Uint32)kSizeChangeWaitMs) return;
        SDL_Delay(5);
    }
}

int StartUpKit(void)
{
    if (gSdl.window != nullptr) return 0;
    if (StartVideo() != 0) {
        const char* display = SDL_getenv("DISPLAY");
        fprintf(stderr, "Pixavel: cannot open the display%s%s: %s\n", display != nullptr ? " " : "",
                display != nullptr ? display : "", SDL_GetError());
        return -1;
    }
    gSdlWindow.closeRequested = 0;
    gSdlWindow.quitRequested = 0;
    MarkScreenStale();
    if (CreateKitWindow() != 0 || OpenRenderer() != 0) {
        ShutDownKit();
        return -1;
    }
    EndGraphicsPreload();  // the renderer holds the driver now
    SDL_StopTextInput();  // no input method: the viewer reads keys, not text
    ApplyInputSettings();
    PrimeRenderer();
    ShowKitWindow();
    return 0;
}

int ShutDownKit(void)
{
    RunKitShutdownSteps();
    ClearTargetScreen();
    ForgetInput();
    if (gSdl.renderer != nullptr) SDL_DestroyRenderer(gSdl.renderer);
    if (gSdl.window != nullptr) DestroyWatchedWindow(gSdl.window);
    gSdl.renderer = nullptr;
    gSdl.window = nullptr;
    SDL_Quit();
    return 0;
}

int PumpMessages(void)
{
    if (gSdl.window == nullptr) return -1;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT && EventSpoilsScreen(event.window.event)) MarkScreenStale();
        if (event.type == SDL_QUIT) {
            gSdlWindow.quitRequested = 1;
        } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE) {
            if (gSdlWindow.closeButtonEnds) {
                gSdlWindow.quitRequested = 1;
            } else {
                gSdlWindow.closeRequested = 1;
            }
        } else {
            NoteInputEvent(event);
        }
    }
    SettleInputChanges();
    return gSdlWindow.quitRequested ? -1 : 0;
}

int SetCloseButtonEndsProgram(int ends)
{
    gSdlWindow.closeButtonEnds = ends != 0 ? 1 : 0;
    return 0;
}

int TakeCloseRequest(int take)
{
    const int pending = gSdlWindow.closeRequested;
    if (take) gSdlWindow.closeRequested = 0;
    return pending;
}

void* GetKitWindowHandle(void)
{
    return gSdl.window;
}

int SetWindowTitle(const char* title)
{
    if (title == nullptr) return -1;
    CopyUtf8(gSdlWindow.title, sizeof gSdlWindow.title, title);
    if (gSdl.window != nullptr) ApplyTitle();
    return 0;
}

int SetWindowClassName(const char* name)
{
    if (name == nullptr || gSdl.window != nullptr) return -1;  // only before the window exists
    CopyUtf8(gSdlWindow.className, sizeof gSdlWindow.className, name);
    return 0;
}

int SetWindowIconResource(int resourceId)
{
    if (resourceId != KitIconBuiltIn) return -1;
    gSdlWindow.builtInIcon = 1;
    if (gSdl.window != nullptr) {
        SetBuiltInWindowIcon(gSdl.window);
    } else {
        StartDrawingBuiltInIcon();
    }
    return 0;
}

int CountMonitors(void)
{
    if (StartVideo() != 0) return -1;
    const int count = SDL_GetNumVideoDisplays();
    return count < 0 ? -1 : count;
}

int QueryMonitor(int index, int* left, int* top, int* width, int* height, int* primary)
{
    if (StartVideo() != 0) return -1;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(index, &bounds) != 0) return -1;
    if (left != nullptr) *left = bounds.x;
    if (top != nullptr) *top = bounds.y;
    if (width != nullptr) *width = bounds.w;
    if (height != nullptr) *height = bounds.h;
    if (primary != nullptr) *primary = index == 0 ? 1 : 0;  // SDL lists the primary display first
    return 0;
}

int ChangeWindowMode(int windowed)
{
    windowed = windowed != 0 ? 1 : 0;
    if (windowed == gSdlWindow.windowed) return 0;
    gSdlWindow.windowed = windowed;
    if (gSdl.window == nullptr) return 0;
    if (!windowed && SDL_GetWindowDisplayIndex(gSdl.window) != 0) {
        // Full screen belongs on the primary display, at its size.
        SDL_SetWindowPosition(gSdl.window, (int)SDL_WINDOWPOS_CENTERED_DISPLAY(0),
                              (int)SDL_WINDOWPOS_CENTERED_DISPLAY(0));
    }
    int width, height;
    SDL_GetWindowSize(gSdl.window, &width, &height);
    if (SDL_SetWindowFullscreen(gSdl.window, windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) return -1;
    WaitForWindowSizeChange(width, height);
    if (windowed) LimitToBackBuffer();
    return 0;
}

int SetScreenMode(int width, int height, int colorBits, int refreshRate)
{
    (void)colorBits;    // the renderer always draws in 32-bit colour
    (void)refreshRate;  // the display keeps its own rate; the viewer paces itself
    if (width <= 0 || height <= 0) return -1;
    if (width == gSdlWindow.backBufferWidth && height == gSdlWindow.backBufferHeight) return 0;
    gSdlWindow.backBufferWidth = width;
    gSdlWindow.backBufferHeight = height;
    if (gSdl.window != nullptr && gSdlWindow.windowed) LimitToBackBuffer();
    return 0;
}

int SetWindowResizable(int resizable, int stretchBackBuffer)
{
    (void)stretchBackBuffer;  // the back buffer is never stretched
    gSdlWindow.resizable = resizable != 0 ? 1 : 0;
    if (gSdl.window != nullptr) SDL_SetWindowResizable(gSdl.window, gSdlWindow.resizable ? SDL_TRUE : SDL_FALSE);
    return 0;
}

int ResizeWindow(int clientWidth, int clientHeight)
{
    if (gSdl.window == nullptr) {
        gSdlWindow.sizeRequested = 1;
        gSdlWindow.requestedWidth = clientWidth;
        gSdlWindow.requestedHeight = clientHeight;
        return 0;
    }
    if (clientWidth <= 0 || clientHeight <= 0) return -1;
    ClampToBackBuffer(&clientWidth, &clientHeight);
    SDL_SetWindowSize(gSdl.window, clientWidth, clientHeight);
    return 0;
}

int PlaceWindow(int outerLeft, int outerTop)
{
    if (gSdl.window == nullptr) {
        gSdlWindow.placeRequested = 1;
        gSdlWindow.requestedLeft = outerLeft;
        gSdlWindow.requestedTop = outerTop;
        return 0;
    }
    MoveOuterTo(outerLeft, outerTop);
    return 0;
}

int QueryClientSize(int* width, int* height)
{
    if (gSdl.window == nullptr) return -1;
    int w, h;
    SDL_GetWindowSize(gSdl.window, &w, &h);
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return 0;
}

int QueryWindowPosition(int* outerLeft, int* outerTop)
{
    if (gSdl.window == nullptr) return -1;
    int x, y, frameLeft, frameTop;
    SDL_GetWindowPosition(gSdl.window, &x, &y);
    FrameExtents(&frameLeft, &frameTop);
    if (outerLeft != nullptr) *outerLeft = x - frameLeft;
    if (outerTop != nullptr) *outerTop = y - frameTop;
    return 0;
}
