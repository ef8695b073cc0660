#include "platform/shell.h"

int ResolveShortcut(const char* linkPath, char* target, int size)
{
    (void)linkPath;
    if (size > 0) target[0] = '\0';
    return -1;
}
