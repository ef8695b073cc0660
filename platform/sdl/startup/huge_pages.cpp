// The restart with glibc's huge-page setting (huge_pages.h).
#include "platform/sdl/startup/huge_pages.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

const char* const kHugePageTunable = "glibc.malloc.hugetlb=1";

// True when the system backs memory with transparent huge pages only where
// a program asks for them.
bool HugePagesAreLeftToPrograms(void)
{
    FILE* file = fopen("/sys/kernel/mm/transparent_hugepage/enabled", "r");
    if (file == nullptr) return false;
    char mode[128] = "";
    const bool read = fgets(mode, sizeof mode, file) != nullptr;
    fclose(file);
    return read && strstr(mode, "[madvise]") != nullptr;
}

}  // namespace

void RestartWithHugePageAllocations(char** argv)
{
    if (!HugePagesAreLeftToPrograms()) return;
    const char* current = getenv("GLIBC_TUNABLES");
    if (current != nullptr && strstr(current, "glibc.malloc.hugetlb") != nullptr) return;
    const bool hadTunables = current != nullptr;
    const std::string previous = hadTunables ? current : "";
    const std::string tunables = previous.empty() ? kHugePageTunable : previous + ":" + kHugePageTunable;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    if (hadTunables) {
        setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    } else {
        unsetenv("GLIBC_TUNABLES");
    }
}

