// Mouse, keyboard, wheel, dropped files and the clock.
//
// The viewer reads input once a frame; SDL reports it as events. A press
// and its release can both arrive between two reads, so presses are latched
// from the events and reported down at the next read even when the button
// or key is already up again.
#include <math.h>

#include <deque>
#include <string>

#include "platform/sdl/sdl_kit_internal.h"
#include "platform/sdl/x11_window.h"

namespace {

const int kMaxDroppedFiles = 1000;
const int kKeyLeftArrow = 203;
const int kKeyRightArrow = 205;
const int kButtonLeft = 1;
const int kButtonRight = 2;
const int kButtonMiddle = 4;
const float kWheelLimit = 1.0e6f;  // notches kept at most, however long nobody takes them

struct InputState {
    int latchedButtons;             // button bits pressed since the last read
    int latchedLeftArrow;           // the arrow keys pressed since their last read
    int latchedRightArrow;
    float wheelNotches;             // turned and not yet taken, fractions kept
    std::deque<std::string> drops;  // dropped paths, oldest first
    int acceptDrops;                // SetAcceptDroppedFiles' setting
    int cursorShown;                // ShowMouseCursor's setting
    int pointerKnown;               // pointerX, pointerY hold a query's answer
                                    // that no event has made doubtful since
    int pointerX, pointerY;         // that answer, in client pixels
};

InputState gInput = {0, 0, 0, 0.0f, {}, 0, 1, 0, 0, 0};

int ButtonBit(Uint8 sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return kButtonLeft;
    case SDL_BUTTON_RIGHT: return kButtonRight;
    case SDL_BUTTON_MIDDLE: return kButtonMiddle;
    default: return 0;
    }
}

void NoteWheel(const SDL_MouseWheelEvent& wheel)
{
    float notches = wheel.preciseY;
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
    gInput.wheelNotches += notches;
    if (gInput.wheelNotches > kWheelLimit) gInput.wheelNotches = kWheelLimit;
    if (gInput.wheelNotches < -kWheelLimit) gInput.wheelNotches = -kWheelLimit;
}

void NoteDrop(char* path)
{
    if (path == nullptr) return;
    if (gInput.acceptDrops && (int)gInput.drops.size() < kMaxDroppedFiles) gInput.drops.emplace_back(path);
    SDL_free(path);
}

void ApplyDropAcceptance(void)
{
    SDL_EventState(SDL_DROPFILE, gInput.acceptDrops ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace

void NoteInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        gInput.latchedButtons |= ButtonBit(event.button.button);
        gInput.pointerKnown = 0;
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONUP:
    case SDL_WINDOWEVENT:  // entered, left, moved...
        gInput.pointerKnown = 0;
        break;
    case SDL_MOUSEWHEEL:
        NoteWheel(event.wheel);
        break;
    case SDL_KEYDOWN:
        if (event.key.keysym.scancode == SDL_SCANCODE_LEFT) gInput.latchedLeftArrow = 1;
        if (event.key.keysym.scancode == SDL_SCANCODE_RIGHT) gInput.latchedRightArrow = 1;
        break;
    case SDL_DROPFILE:
        NoteDrop(event.drop.file);
        break;
    case SDL_DROPTEXT:
        SDL_free(event.drop.file);  // only files are opened
        break;
    default:
        break;
    }
}

void ApplyInputSettings(void)
{
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    ApplyDropAcceptance();
    SDL_ShowCursor(gInput.cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

void ForgetInput(void)
{
    gInput.latchedButtons = 0;
    gInput.latchedLeftArrow = 0;
    gInput.latchedRightArrow = 0;
    gInput.wheelNotches = 0.0f;
    gInput.drops.clear();
    gInput.pointerKnown = 0;
}

int ReadMouseButtons(void)
{
    const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    int bits = gInput.latchedButtons;
    if (state & SDL_BUTTON_LMASK) bits |= kButtonLeft;
    if (state & SDL_BUTTON_RMASK) bits |= kButtonRight;
    if (state & SDL_BUTTON_MMASK) bits |= kButtonMiddle;
    gInput.latchedButtons = 0;
    return bits;
}

// On X11 the server tells the pointer's place relative to the window in
// one request, current to the moment, also outside the window.
static bool QueryX11Pointer(int* x, int* y)
{
    Display* display;
    Window xwindow;
    if (!FindX11Window(gSdl.window, &display, &xwindow)) return false;
    Window root, child;
    int rootX, rootY;
    unsigned int mask;
    return XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, x, y,
                         &mask) == True;
}

// The pointer's place: the last answer while the pointer is in the window
// and no event came since (a pointer that moves over the window, or a
// window that moves under it, always sends one), else asked afresh. A still
// viewer then costs the display server no round trip a frame.
int ReadMousePosition(int* x, int* y)
{
    if (gSdl.window == nullptr) return -1;
    if (gInput.pointerKnown && SDL_GetMouseFocus() == gSdl.window) {
        if (x != nullptr) *x = gInput.pointerX;
        if (y != nullptr) *y = gInput.pointerY;
        return 0;
    }
    int pointerX, pointerY;
    if (QueryX11Pointer(&pointerX, &pointerY)) {
        gInput.pointerKnown = 1;
        gInput.pointerX = pointerX;
        gInput.pointerY = pointerY;
    } else {
        // Elsewhere: the global position less the client origin.
        int clientX, clientY;
        SDL_GetGlobalMouseState(&pointerX, &pointerY);
        SDL_GetWindowPosition(gSdl.window, &clientX, &clientY);
        pointerX -= clientX;
        pointerY -= clientY;
    }
    if (x != nullptr) *x = pointerX;
    if (y != nullptr) *y = pointerY;
    return 0;
}

int TakeWheelNotches(int take)
{
    const int whole = (int)gInput.wheelNotches;  // toward zero: the fraction stays
    if (take) gInput.wheelNotches -= (float)whole;
    return whole;
}

int ShowMouseCursor(int show)
{
    gInput.cursorShown = show != 0 ? 1 : 0;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(gInput.cursorShown ? SDL_ENABLE : SDL_DISABLE);
    return 0;
}

int IsKeyDown(int keyCode)
{
    SDL_Scancode scancode;
    int* latched;
    if (keyCode == kKeyLeftArrow) {
        scancode = SDL_SCANCODE_LEFT;
        latched = &gInput.latchedLeftArrow;
    } else if (keyCode == kKeyRightArrow) {
        scancode = SDL_SCANCODE_RIGHT;
        latched = &gInput.latchedRightArrow;
    } else {
        return 0;
    }
    const Uint8* keys = SDL_GetKeyboardState(nullptr);
    const int down = *latched || (keys != nullptr && keys[scancode]);
    *latched = 0;
    return down ? 1 : 0;
}

int SetAcceptDroppedFiles(int accept)
{
    accept = accept != 0 ? 1 : 0;
    if (accept == gInput.acceptDrops) return 0;
    gInput.acceptDrops = accept;
    if (gSdl.window != nullptr) ApplyDropAcceptance();
    return 0;
}

int CountDroppedFiles(void)
{
    return (int)gInput.drops.size();
}

int TakeDroppedFilePath(char* path, int limit)
{
    if (gInput.drops.empty() || path == nullptr || limit < 1) return -1;
    CopyUtf8(path, (size_t)limit, gInput.drops.front().c_str());
    gInput.drops.pop_front();
    return 0;
}

int GetMillisecondCount(void)
{
    return (int)(int32_t)SDL_GetTicks();
}

int WaitMilliseconds(int ms)
{
    if (ms > 0) SDL_Delay((Uint32)ms);
    return 0;
}
