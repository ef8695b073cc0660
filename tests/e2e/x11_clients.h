// Finding a program's window on an X display run by a window manager: the
// client windows the manager lists, their 32-bit properties, and the mapped
// one that belongs to a process; and input made by the X server itself.
// Shared by the end-to-end tests and the viewer benchmark, which both start
// programs, watch their windows and act on them, and by the platform tests,
// which read the kit's window's properties.
#ifndef PIXAVEL_TESTS_E2E_X11_CLIENTS_H
#define PIXAVEL_TESTS_E2E_X11_CLIENTS_H

#include <sys/types.h>

#include <vector>

#include <X11/Xlib.h>

// A property of 32-bit items (a window list, a process id, frame extents);
// empty when the window lacks it or holds it in another format.
std::vector<unsigned long> ReadListProperty(Display* display, Window window, const char* name);

// The client windows the window manager lists (_NET_CLIENT_LIST).
std::vector<unsigned long> ListClientWindows(Display* display);

// The first listed client window that is mapped and names `pid` as its
// process (_NET_WM_PID); with `acceptUnmarked`, also one that names no
// process. 0 when there is none.
Window FindMappedClientWindow(Display* display, pid_t pid, bool acceptUnmarked);

// A press or a release through XTest: of pointer button `code`, or of the
// key with keycode `code`. The server makes it `afterMs` after the input
// before it in the same list, so the spacing is the server's own, however
// slowly the sender runs.
struct FakeInput {
    bool key;               // a key, else a pointer button
    unsigned int code;      // the button's number or the key's keycode
    bool down;              // a press, else a release
    unsigned long afterMs;  // after the previous input of the list
};
// Sends the inputs at once and returns when the server has made the last.
void PlayFakeInput(Display* display, const std::vector<FakeInput>& inputs);

#endif
