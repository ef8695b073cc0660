// PathBuffer: the fixed 520-byte, NUL-terminated UTF-8 text that holds every
// path the viewer keeps, and the bounded copies into one.
#ifndef PIXAVEL_APP_PATH_BUFFER_H
#define PIXAVEL_APP_PATH_BUFFER_H

enum { PathBufferSize = 520 };
typedef char PathBuffer[PathBufferSize];

// The length of `text`, looking at no more than `limit` bytes (limit when no
// NUL lies within them).
int BoundedLength(const char* text, int limit);

// Copies `source` into `target` of `size` bytes: at most size - 1 bytes, cut
// before a UTF-8 character that would not fit whole, always terminated.
// Returns the number of bytes copied.
int CopyTextBounded(char* target, int size, const char* source);

#endif
