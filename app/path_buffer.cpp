#include "app/path_buffer.h"

int BoundedLength(const char* text, int limit)
{
    int n = 0;
    while (n < limit && text[n] != '\0') n++;
    return n;
}

int CopyTextBounded(char* target, int size, const char* source)
{
    if (size <= 0) return 0;
    int n = BoundedLength(source, size - 1);
    // A cut inside a multi-byte character drops the whole character: step back
    // over its continuation bytes and its lead byte.
    if (source[n] != '\0') {
        int back = n;
        while (back > 0 && (static_cast<unsigned char>(source[back]) & 0xC0) == 0x80) back--;
        n = back;
    }
    for (int i = 0; i < n; i++) target[i] = source[i];
    target[n] = '\0';
    return n;
}
