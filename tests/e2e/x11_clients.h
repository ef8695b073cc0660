// Finding a program's window on an X display run by a window manager: the
// client windows the manager lists, their 32-bit properties, and the mapped
// one that belongs to a process. Shared by the end-to-end tests and the
// viewer benchmark, which both start programs and watch their windows, and
// by the platform tests, which read the kit's window's properties.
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

#endif
