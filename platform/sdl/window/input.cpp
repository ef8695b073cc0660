// Mouse, keyboard, wheel, dropped files and the clock.
//
// The viewer reads the buttons and arrow keys once a pass of its frame loop
// and counts a button or key read down as held for the whole pass before
// the read. SDL reports input as events, and several changes of a button
// or key can arrive between two reads: a quick click, the release of one
// click and the press of the next, or a burst of taps while an image loads.
// So every change is queued and each read reports at most one, and the
// queue keeps the person's own spacing, whatever the pace of the loop:
//
// - A release is reported by the read after the one that reported its
//   press. A hold the viewer could not watch, because it began and ended
//   within one pass, is therefore a tap, never replayed as a hold.
// - A press waits until the viewer's count would not make it longer than
//   it was: a read reports it only when the pass that read counts began no
//   more than kPressSlackMs before the press. At a steady 60 frames a
//   second that is every read; after a long pass (a big image loading, a
//   busy machine) a press that came late in it reads up once more, so a
//   short click is never counted as a hold long enough to repeat a step.
// - A press after a release waits until the viewer has seen the button or
//   key up for as long as the person held it up (kept up to kMaxKeptGapMs):
//   two clicks far apart that piled up in one pass are not replayed as a
//   double click, and two quick ones still are.
//
// The time of each press and release is the display server's, from the X
// event behind SDL's; SDL stamps its own events with the moment it pumped
// them, which after a long pass says nothing of when they happened. Where
// no server time exists (another video driver, an event pushed by hand),
// a change is taken to have happened at the pump that took it in, and no
// up time is kept before a press.
#include <deque>
#include <string>

#include "platform/kit.h"
#include "platform/sdl/kit_state.h"
#include "platform/sdl/window/input.h"
#include "platform/sdl/window/utf8_copy.h"
#include "platform/sdl/window/x11_window.h"

#include <X11/Xatom.h>

namespace {

const int kMaxDroppedFiles = 1000;
const float kWheelLimit = 1.0e6f;  // notches kept at most, however long nobody takes them
// Changes queued at most per button or key: eight whole taps between two
// reads. Past that the newest release and press are merged into one hold.
const int kMaxPendingChanges = 16;
// How far into the pass a read counts a press may have come and still be
// read at once, in milliseconds: one frame interval at 60 frames a second,
// so the viewer's count of a hold is never more than a frame too long.
const Uint32 kPressSlackMs = 17;
// The longest up time between a release and the next press that a replay
// keeps, in milliseconds: longer than any double-click interval, so a
// pause the person made is never replayed as a double click, and short
// enough that a replay soon catches up with the person again.
const Uint32 kMaxKeptGapMs = 500;

// Whether clock reading `a` comes after `b`; both wrap around together.
bool IsLater(Uint32 a, Uint32 b)
{
    return (Sint32)(a - b) > 0;
}

// One press or release that no read has reported yet.
struct Change {
    int down;          // 1 a press, 0 a release
    int serverTimed;   // 1: serverMs holds the display server's time of it
    Uint32 serverMs;   // the display server's clock when it happened
    int taken;         // 1 once the pump that took it in has settled
    Uint32 takenMs;    // SDL's clock at that pump
};

// The changes of one button or key. They alternate, oldest first, starting
// with the opposite of what the last read reported.
struct PendingChanges {
    int reportedDown;                      // what the last read reported
    Change queue[kMaxPendingChanges];      // not yet reported, oldest first
    int count;                             // how many queue holds
    int releaseKnown;                      // 1: the last reported release had a server time...
    Uint32 releaseMs;                      // ...and happened then
    Uint32 releasePassMs;                  // where the pass of the read that reported it began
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
    int pumped;                     // 1 once PumpMessages has settled a pump
    Uint32 lastPumpMs;              // SDL's clock at the last pump: reads count from...
    Uint32 passStartMs;             // ...the pump before it, where the viewer's pass began
    int serverOffsetKnown;          // 1: serverOffsetMs is set
    Uint32 serverOffsetMs;          // SDL's clock less the server's (LearnServerOffset)
    Uint32 serverOffsetSetMs;       // SDL's clock when serverOffsetMs last changed
    int newestServerTimed;          // 1: the pump under way took in a timed X event...
    Uint32 newestServerMs;          // ...the newest of them at this server time
    int nextServerTimed;            // 1: the next button or key event happened at...
    Uint32 nextServerMs;            // ...this server time (from the X event behind it)
};

InputState gInput = {{}, {}, 0.0f, {}, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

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
    const int lastQueued = changes->count > 0 ? changes->queue[changes->count - 1].down : changes->reportedDown;
    if (down == lastQueued) return;
    if (changes->count == kMaxPendingChanges) {
        changes->count--;  // the newest release and this press become one hold
        return;
    }
    Change& change = changes->queue[changes->count++];
    change.down = down;
    change.serverTimed = gInput.nextServerTimed;
    change.serverMs = gInput.nextServerMs;
    change.taken = 0;
    change.takenMs = 0;
}

// When a change happened, on SDL's clock: its server time moved by the
// offset, never later than the pump that took it in.
Uint32 HappenedAt(const Change& change)
{
    if (!change.serverTimed || !gInput.serverOffsetKnown) return change.takenMs;
    const Uint32 at = change.serverMs + gInput.serverOffsetMs;
    return IsLater(at, change.takenMs) ? change.takenMs : at;
}

// Whether a read now may report the oldest queued change (see the top of
// this file).
bool IsChangeDue(const PendingChanges& changes)
{
    const Change& change = changes.queue[0];
    if (!change.taken) return false;
    if (!change.down) return true;
    const Uint32 at = HappenedAt(change);
    if (IsLater(at, gInput.passStartMs + kPressSlackMs)) return false;
    if (!change.serverTimed || !changes.releaseKnown) return true;  // no spacing known
    Uint32 upMs = IsLater(at, changes.releaseMs) ? at - changes.releaseMs : 0;
    if (upMs > kMaxKeptGapMs) upMs = kMaxKeptGapMs;
    return !IsLater(changes.releasePassMs + upMs, gInput.passStartMs);
}

// One read: the oldest change when it is due, else what the last read
// reported while changes wait, else the state SDL holds now.
int ReadChanges(PendingChanges* changes, int downNow)
{
    if (changes->count == 0) {
        if (changes->reportedDown && !downNow) changes->releaseKnown = 0;  // no event told when
        changes->reportedDown = downNow;
        return downNow;
    }
    if (!IsChangeDue(*changes)) return changes->reportedDown;
    const Change change = changes->queue[0];
    changes->count--;
    for (int i = 0; i < changes->count; i++) changes->queue[i] = changes->queue[i + 1];
    changes->reportedDown = change.down;
    if (!change.down) {
        changes->releaseKnown = change.serverTimed;
        changes->releaseMs = HappenedAt(change);
        changes->releasePassMs = gInput.passStartMs;
    }
    return changes->reportedDown;
}

// Marks the changes a pump took in with its time.
void SettleChanges(PendingChanges* changes, Uint32 now)
{
    for (int i = 0; i < changes->count; i++) {
        if (changes->queue[i].taken) continue;
        changes->queue[i].taken = 1;
        changes->queue[i].takenMs = now;
    }
}

// Learns how the server's clock stands to SDL's from the newest event a
// pump took in: an event is never taken in before it happened, so the
// smallest difference seen is the closest to the truth. The two clocks
// may drift apart slowly, so a larger difference is let in by at most a
// millisecond a second; one event that waited out a long pass moves it
// next to nothing.
void LearnServerOffset(Uint32 now)
{
    if (!gInput.newestServerTimed) return;
    gInput.newestServerTimed = 0;
    const Uint32 offset = now - gInput.newestServerMs;
    if (!gInput.serverOffsetKnown || IsLater(gInput.serverOffsetMs, offset)) {
        gInput.serverOffsetMs = offset;
        gInput.serverOffsetKnown = 1;
        gInput.serverOffsetSetMs = now;
        return;
    }
    const Uint32 drift = (now - gInput.serverOffsetSetMs) / 1000;
    if (drift == 0) return;
    gInput.serverOffsetMs = IsLater(gInput.serverOffsetMs + drift, offset) ? offset : gInput.serverOffsetMs + drift;
    gInput.serverOffsetSetMs = now;
}

int IsClockProperty(Display*, XEvent* event, XPointer atom)
{
    return event->type == PropertyNotify && event->xproperty.atom == *(Atom*)atom;
}

// Asks the display server for its clock once, as the window starts: a
// change of a property of the window comes back as an event stamped with
// the server's time, within one round trip. So the first press is timed as
// truly as the later ones, however slowly the first passes run.
void MeasureServerOffset(void)
{
    Display* display;
    Window xwindow;
    if (!FindX11Window(gSdl.window, &display, &xwindow)) return;
    Atom atom = XInternAtom(display, "_PIXAVEL_CLOCK", False);
    XChangeProperty(display, xwindow, atom, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    // The event comes before the answer to a later request.
    XSync(display, False);
    const Uint32 after = SDL_GetTicks();
    XEvent event;
    if (!XCheckIfEvent(display, &event, IsClockProperty, (XPointer)&atom)) return;
    gInput.newestServerMs = (Uint32)event.xproperty.time;
    gInput.newestServerTimed = 1;
    LearnServerOffset(after);
}

// The server time of an X event, when it carries one.
bool FindServerTime(const XEvent& xevent, Uint32* serverMs)
{
    switch (xevent.type) {
    case ButtonPress:
    case ButtonRelease: *serverMs = (Uint32)xevent.xbutton.time; return true;
    case KeyPress:
    case KeyRelease: *serverMs = (Uint32)xevent.xkey.time; return true;
    case MotionNotify: *serverMs = (Uint32)xevent.xmotion.time; return true;
    case EnterNotify:
    case LeaveNotify: *serverMs = (Uint32)xevent.xcrossing.time; return true;
    case PropertyNotify: *serverMs = (Uint32)xevent.xproperty.time; return true;
    default: return false;
    }
}

// SDL hands over the X event behind each of its own as an SDL_SYSWMEVENT
// just before it: a button's or key's keeps its server time for the SDL
// event that follows, and every timed one tells the clocks apart.
void NoteServerTime(const SDL_Event& event)
{
    gInput.nextServerTimed = 0;
    if (event.syswm.msg == nullptr || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& xevent = event.syswm.msg->msg.x11.event;
    Uint32 serverMs;
    if (!FindServerTime(xevent, &serverMs)) return;
    if (!gInput.newestServerTimed || IsLater(serverMs, gInput.newestServerMs)) gInput.newestServerMs = serverMs;
    gInput.newestServerTimed = 1;
    const int type = xevent.type;
    if (type != ButtonPress && type != ButtonRelease && type != KeyPress && type != KeyRelease) return;
    gInput.nextServerMs = serverMs;
    gInput.nextServerTimed = 1;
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
    if (event.type == SDL_SYSWMEVENT) {
        NoteServerTime(event);
        return;
    }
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
    gInput.nextServerTimed = 0;  // the server time belonged to this event
}

void SettleInputChanges(void)
{
    const Uint32 now = SDL_GetTicks();
    gInput.passStartMs = gInput.pumped ? gInput.lastPumpMs : now;
    gInput.lastPumpMs = now;
    gInput.pumped = 1;
    for (PendingChanges& changes : gInput.buttons) SettleChanges(&changes, now);
    for (PendingChanges& changes : gInput.arrows) SettleChanges(&changes, now);
    LearnServerOffset(now);
}

void ApplyInputSettings(void)
{
    SDL_EventState(SDL_DROPTEXT, SDL_DISABLE);
    // The X events behind SDL's carry the server's time of each press.
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    MeasureServerOffset();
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
    gInput.pumped = 0;
    gInput.serverOffsetKnown = 0;
    gInput.newestServerTimed = 0;
    gInput.nextServerTimed = 0;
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
