// Operating-system services the viewer calls besides the kit: its own
// folder, the settings folder, whole-file replacement, shortcut files and the
// window-form switch. Paths are NUL-terminated UTF-8 with '/' separators.
// Every text written into a caller's buffer stays within the size given and
// is always terminated.
//
// The folder and file services live in platform/posix/ and are shared by the
// real and the fake kit; the window-form switch needs the real window and
// lives beside the kit that owns it (platform/sdl/, platform/fake/).
#ifndef PIXAVEL_PLATFORM_SHELL_H
#define PIXAVEL_PLATFORM_SHELL_H

// The folder that holds the running program, without a trailing '/'.
// 0, or -1 when it cannot be found (the buffer is then empty).
int GetProgramFolder(char* folder, int size);
int SetCurrentFolder(const char* folder);   // 0, or -1

// The user's configuration folder: $XDG_CONFIG_HOME when it is set and
// absolute, else $HOME/.config. 0, or -1 when neither is usable.
int GetAppDataFolder(char* folder, int size);
// Creates one folder (its parent must exist). 0, or -1 (it exists already, or
// cannot be made).
int MakeFolder(const char* folder);
void PauseMilliseconds(int ms);

// Replaces `path` whole with `size` bytes, keeping how the person set the file
// up. A symbolic link is followed to the regular file it leads to, or to the
// missing name it ends at in a folder that exists, and stays a link. A file
// the user may not write is left as it is (-1). Otherwise the bytes are
// written to a temporary file in the file's folder, flushed to disk, then
// renamed over the old file, so a write cut short leaves the previous file
// intact; the file keeps its permission bits (a new one gets 0666 less the
// umask). Only when the folder takes no new file is an existing file written
// in place: the bytes that differ, none when none do. 0, or -1 (the old file
// is kept, but for a write in place cut short). The temporary a killed write
// leaves behind is removed by the next replacement of the same file.
int ReplaceFileAtomically(const char* path, const void* data, int size);

// Reads at most `size` bytes from the start of a regular file into `data`.
// Returns the number of bytes read (0 for an empty file), or -1 when the file
// cannot be opened or is not a regular file. Never blocks on a pipe.
int ReadFilePrefix(const char* path, void* data, int size);

// 1 when `path` names something that opens for reading, else 0. Never blocks
// on a pipe or device.
int FileOpensForReading(const char* path);

// Follows a Windows shortcut (.lnk) file to its target: the link's relative
// path, taken from the link's own folder, when that exists; otherwise the
// absolute target path the link stores. The target is written as UTF-8 with
// '/' separators. 0, or -1 with `target` empty when the file is not a
// well-formed shortcut to a file-system target.
int ResolveShortcut(const char* linkPath, char* target, int size);

// The window-form switch, on the handle GetKitWindowHandle gives.
// SetWindowBorderless's forms; the window is neither moved nor resized.
enum {
    ShellFormFramed = 0,      // a normal framed, resizable window
    ShellFormBorderless = 1,  // a frameless window without a taskbar entry
};
// ShowWindowState's commands; any other command does nothing.
enum {
    ShellShowMaximized = 3,  // maximise on the window's display
    ShellShowRestored = 9,   // the size and place from before the maximising
};
void SetWindowBorderless(void* window, int borderless);
void ShowWindowState(void* window, int command);

#endif
