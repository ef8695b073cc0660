// Mouse, keyboard, wheel, dropped files and the clock.
//
// The viewer reads input once a frame; SDL reports it as events. Several
// changes of a button or an arrow key can arrive between two reads (a quick
// click, or the release of one click and the press of the next), so each
// change is queued from the events and every read reports the next one: a
// press is seen down at least once and two presses are parted by a read
// that sees the button up.
//
// That replay is true to the person only while the frame loop keeps its
// pace. SDL stamps an event with the moment it was pumped, not the moment
// of the press, so after a long pass (an image loading, a busy machine)
// nothing tells how far apart the changes it took in were; replayed one a
// frame, two clicks 400 ms apart would read as a double click. So the kit
// times its own pumps: when more than two frame intervals passed since the
// previous one, the changes not yet read collapse as a latch would. A
// button or key last reported up reads up once more, then down once if it
// was pressed at all, then as it is now; one last reported down reads as it
// is now (the hold goes on, or it ended there), and a click wholly inside
// the long pass is not seen. Such a pass so yields at most one press: never
// a double click or an extra step that the person did not make.
//
// The read that stays up is for the viewer's clock: it counts a frame that
// reads a button or key down as held for the whole pass before it, and a
// press taken in after a long pass may have come at its very end. Read at
// once, a short click would count as a hold long enough to repeat a step.
// A press waits that one read only, however many long passes follow.
#include <deque>
#include <string>

#include "platform/kit.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/window/input.h"
#include "platform/sdl/window/utf8_copy.h"
#include "platform/sdl/window/x11_window.h"

namespace {

const int kMaxDroppedFiles = 1000;
const float kWheelLimit = 1.0e6f;  // notches kept at most, however long nobody takes them
// Changes queued at most per button or key: two whole clicks between two
// reads. Past that the newest release and press are merged into one hold.
const int kMaxPendingChanges = 4;
// A gap between two pumps longer than this (two frames at 60 Hz) is a long
// pass: the changes it took in collapse.
const Uint32 kLongPumpGapMs = 34;

// Presses and releases of one button or key that no read has reported yet.
// They alternate, so a count is enough: each one flips what was reported.
struct PendingChanges {
    int reportedDown;  // what the last read reported
    int count;         // changes since, oldest first, at most kMaxPendingChanges
    int heldBack;      // 1: the next read reports no change yet (a press after a long pass)
    int waited;        // 1: the press still pending has been held back already
};

struct InputState {
    PendingChanges buttons[3];      // in the order of kButtons
    PendingChanges arrows[2];       // in the order of kArrows
    float wheelNotches;             // turned and not yet taken, fractions kept
    std::deque<std::string> drops;  // dropped paths, oldest first
    int acceptDrops;                // SetAcceptDroppedFiles' setting
    int cursorShown;                // ShowMouseCursor's setting
    int pointerKnown;               // pointerX, pointerY hold a query's answer
                                    // that no event has made doubtful since
    int pointerX, pointerY;         // that answer, in client pixels
    Uint32 lastPumpMs;              // SDL's clock when PumpMessages last took events
};

InputState gInput = {{}, {}, 0.0f, {}, 0, 1, 0, 0, 0, 0};

// The buttons the viewer reads: SDL's number and state mask, the kit's bit.
struct ButtonCode {
    Uint8 sdlButton;
    Uint32 sdlMask;
    int kitBit;
};
const ButtonCode kButtons[3] = {
    {SDL_BUTTON_LEFT, SDL_BUTTON_LMASK, KitButtonLeft},
    {SDL_BUTTON_RIGHT, SDL_BUTTON_RMASK, KitButtonRight},
    {SDL_BUTTON_MIDDLE, SDL_BUTTON_MMASK, KitButtonMiddle},
};

// The keys the viewer reads: SDL's scancode and the kit's key code.
struct ArrowCode {
    SDL_Scancode scancode;
    int kitCode;
};
const ArrowCode kArrows[2] = {
    {SDL_SCANCODE_LEFT, KitKeyLeftArrow},
    {SDL_SCANCODE_RIGHT, KitKeyRightArrow},
};

PendingChanges* ButtonChanges(Uint8 sdlButton)
{
    for (int i = 0; i < 3; i++)
        if (kButtons[i].sdlButton == sdlButton) return &gInput.buttons[i];
    return nullptr;
}

PendingChanges* ArrowChanges(SDL_Scancode scancode)
{
    for (int i = 0; i < 2; i++)
        if (kArrows[i].scancode == scancode) return &gInput.arrows[i];
    return nullptr;
}

// Queues a press (down 1) or a release (down 0); a repeat of the state
// already queued, such as a key's auto-repeat, is no change.
void QueueChange(PendingChanges* changes, int down)
{
    if (changes == nullptr) return;
    const int lastQueued = changes->reportedDown ^ (changes->count & 1);
    if (down == lastQueued) return;
    if (changes->count == kMaxPendingChanges) {
        changes->count--;  // the newest release and this press become one hold
        return;
    }
    changes->count++;
}

// One read: nothing new while a press is held back, else the oldest change
// not yet reported, else the state SDL holds now.
int ReadChanges(PendingChanges* changes, int downNow)
{
    if (changes->heldBack) {
        changes->heldBack = 0;
        changes->waited = 1;
    } else if (changes->count > 0) {
        changes->reportedDown ^= 1;
        changes->count--;
        changes->waited = 0;
    } else {
        changes->reportedDown = downNow;
    }
    return changes->reportedDown;
}

// After a long pass: a button last reported up keeps its first press,
// held back a read unless it has waited one already, and, if it ended up,
// one release; one last reported down keeps only a release that left it
// up. What is queued still ends where the button is.
void CollapseChanges(PendingChanges* changes)
{
    if (changes->count == 0) return;
    if (changes->reportedDown) {
        changes->count &= 1;
    } else {
        changes->count = (changes->count & 1) ? 1 : 2;
        changes->heldBack = !changes->waited;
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
    case SDL_MOUSEBUTTONUP:
        QueueChange(ButtonChanges(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
        gInput.pointerKnown = 0;
        break;
    case SDL_MOUSEMOTION:
    case SDL_WINDOWEVENT:  // entered, left, moved...
        gInput.pointerKnown = 0;
        break;
    case SDL_MOUSEWHEEL:
        NoteWheel(event.wheel);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        QueueChange(ArrowChanges(event.key.keysym.scancode), event.type == SDL_KEYDOWN);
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

void SettleInputChanges(void)
{
    const Uint32 now = SDL_GetTicks();
    if (now - gInput.lastPumpMs > kLongPumpGapMs) {
        for (PendingChanges& changes : gInput.buttons) CollapseChanges(&changes);
        for (PendingChanges& changes : gInput.arrows) CollapseChanges(&changes);
    }
    gInput.lastPumpMs = now;
}

void ApplyInputSettings(void)
{
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    ApplyDropAcceptance();
    SDL_ShowCursor(gInput.cursorShown ? SDL_ENABLE : SDL_DISABLE);
}

void ForgetInput(void)
{
    for (PendingChanges& changes : gInput.buttons) changes = PendingChanges{};
    for (PendingChanges& changes : gInput.arrows) changes = PendingChanges{};
    gInput.wheelNotches = 0.0f;
    gInput.drops.clear();
    gInput.pointerKnown = 0;
    gInput.lastPumpMs = 0;
}

int ReadMouseButtons(void)
{
    const Uint32 state = SDL_GetMouseState(nullptr, nullptr);
    int bits = 0;
    for (int i = 0; i < 3; i++)
        if (ReadChanges(&gInput.buttons[i], (state & kButtons[i].sdlMask) != 0)) bits |= kButtons[i].kitBit;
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
    for (int i = 0; i < 2; i++) {
        if (kArrows[i].kitCode != keyCode) continue;
        const Uint8* keys = SDL_GetKeyboardState(nullptr);
        return ReadChanges(&gInput.arrows[i], keys != nullptr && keys[kArrows[i].scancode]);
    }
    return 0;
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
