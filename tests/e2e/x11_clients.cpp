// Client windows of the window manager (x11_clients.h).
#include "x11_clients.h"

#include <X11/extensions/XTest.h>

std::vector<unsigned long> ReadListProperty(Display* display, Window window, const char* name)
{
    Atom property = XInternAtom(display, name, False);
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> values;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, AnyPropertyType, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        if (format == 32) {
            unsigned long* longs = reinterpret_cast<unsigned long*>(data);
            values.assign(longs, longs + count);
        }
        XFree(data);
    }
    return values;
}

std::vector<unsigned long> ListClientWindows(Display* display)
{
    return ReadListProperty(display, DefaultRootWindow(display), "_NET_CLIENT_LIST");
}

Window FindMappedClientWindow(Display* display, pid_t pid, bool acceptUnmarked)
{
    for (unsigned long window : ListClientWindows(display)) {
        std::vector<unsigned long> owner = ReadListProperty(display, window, "_NET_WM_PID");
        if (owner.empty() ? !acceptUnmarked : static_cast<pid_t>(owner[0]) != pid) continue;
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable) return window;
    }
    return 0;
}

void PlayFakeInput(Display* display, const std::vector<FakeInput>& inputs)
{
    for (const FakeInput& input : inputs) {
        if (input.key)
            XTestFakeKeyEvent(display, input.code, input.down, input.afterMs);
        else
            XTestFakeButtonEvent(display, input.code, input.down, input.afterMs);
    }
    // The server holds this connection's later requests until a delayed
    // input is made, so the round trip ends after the last one.
    XSync(display, False);
}
