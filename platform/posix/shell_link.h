// The reader of Windows shell-link (.lnk) files behind ResolveShortcut: it
// takes the bytes of one file apart and hands back the two paths a link
// offers for its target. Internal to platform/posix.
#ifndef PIXAVEL_PLATFORM_POSIX_SHELL_LINK_H
#define PIXAVEL_PLATFORM_POSIX_SHELL_LINK_H

#include <stddef.h>

#include <string>

// Both texts are UTF-8 with the link's own '\' separators; either may be
// empty when the link does not store it.
struct ShellLinkPaths {
    std::string relativePath;  // from the link's own folder to its target
    std::string absolutePath;  // the local base path and the common suffix
};

// Reads `size` bytes of a shell-link file. False when they are not a
// well-formed link: a wrong header, or any size, count or offset that
// reaches outside its structure or the bytes given. Never reads outside
// data[0, size).
bool ParseShellLink(const unsigned char* data, size_t size, ShellLinkPaths* paths);

#endif
