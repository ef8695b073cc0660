#include <gtest/gtest.h>

#include <string.h>

#include "app/path_buffer.h"

TEST(CopyTextBounded, CutsBeforeACharacterThatDoesNotFit)
{
    struct Case {
        const char* source;
        int size;
        const char* expected;
    } cases[] = {
        {"abc", 10, "abc"},
        {"abcdef", 4, "abc"},
        {"ab\xC3\xA9", 4, "ab"},          // é needs two bytes, one is left
        {"ab\xC3\xA9", 5, "ab\xC3\xA9"},  // exactly fits
        {"\xE6\x97\xA5\xE6\x9C\xAC", 6, "\xE6\x97\xA5"},
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        char target[16];
        memset(target, 'X', sizeof target);
        CopyTextBounded(target, c.size, c.source);
        EXPECT_STREQ(c.expected, target) << c.source << " into " << c.size;
        EXPECT_EQ('X', target[c.size]) << "wrote past the buffer";
    }
}
