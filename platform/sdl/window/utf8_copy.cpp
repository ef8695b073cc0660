// Bounded UTF-8 copies (utf8_copy.h).
#include "platform/sdl/window/utf8_copy.h"

#include <string.h>

namespace {

// The longest prefix of `text` (of `length` bytes) that fits in `maxBytes`
// without ending inside a UTF-8 character.
size_t FitUtf8(const char* text, size_t length, size_t maxBytes)
{
    if (length <= maxBytes) return length;
    size_t fit = maxBytes;
    while (fit > 0 && ((unsigned char)text[fit] & 0xC0) == 0x80) fit--;
    return fit;
}

}  // namespace

void CopyUtf8(char* out, size_t size, const char* text)
{
    const size_t length = FitUtf8(text, strlen(text), size - 1);
    memcpy(out, text, length);
    out[length] = '\0';
}
