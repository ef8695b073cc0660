// Large allocations backed by huge pages, for the whole program.
//
// The OpenGL driver zeroes an image's texture storage, tens of megabytes for
// a photo, when it is created: with 4 KiB pages that is one page fault per
// page and, where faults are dear, most of the image's load time; with 2 MiB
// pages it is 512 times fewer. glibc asks for huge pages on its large blocks
// when told so by the setting glibc.malloc.hugetlb=1, which it reads only as
// a program starts.
#ifndef PIXAVEL_PLATFORM_SDL_STARTUP_HUGE_PAGES_H
#define PIXAVEL_PLATFORM_SDL_STARTUP_HUGE_PAGES_H

// Where the system leaves huge pages to each program (transparent huge pages
// "madvise"), starts the program once more, the same arguments and
// environment, with the setting added to GLIBC_TUNABLES. Returns (and the
// program goes on as it is) where the system gives huge pages to everyone
// or to no one, where the user's GLIBC_TUNABLES already says something of
// huge pages, or when the restart fails. Call first thing in main.
void RestartWithHugePageAllocations(char** argv);

#endif
