// The real program's restart with glibc's huge-page setting: only where the
// system leaves huge pages to programs, and never against the user's own
// choice. (glibc cuts the text it shows in /proc at its first ':' as it
// reads it, so a setting added after the user's others cannot be seen
// there.)
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <string>

#include "harness.h"

namespace {

bool HugePagesAreLeftToPrograms()
{
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return mode.find("[madvise]") != std::string::npos;
}

// The viewer's GLIBC_TUNABLES as it runs, or "(unset)".
std::string TunablesOf(const Viewer& viewer)
{
    std::ifstream in("/proc/" + std::to_string(viewer.pid) + "/environ", std::ios::binary);
    std::string environment((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string key = std::string("GLIBC_TUNABLES=");
    size_t at = environment.find(key);
    if (at != 0) {
        at = environment.find(std::string(1, '\0') + key);
        if (at == std::string::npos) return "(unset)";
        at++;
    }
    const size_t end = environment.find('\0', at);
    return environment.substr(at + key.size(), end - at - key.size());
}

class StartupMemoryE2E : public ViewerTest {
protected:
    // Starts the viewer with the user's GLIBC_TUNABLES (null: none) and
    // checks what it runs with.
    void Check(const char* userTunables, const char* expectedWithHugePages)
    {
        if (userTunables) {
            setenv("GLIBC_TUNABLES", userTunables, 1);
        } else {
            unsetenv("GLIBC_TUNABLES");
        }
        Start();
        unsetenv("GLIBC_TUNABLES");
        const std::string expected = HugePagesAreLeftToPrograms() ? expectedWithHugePages
                                     : userTunables                ? userTunables
                                                                   : "(unset)";
        EXPECT_EQ(expected, TunablesOf(viewer));
    }
};

TEST_F(StartupMemoryE2E, HugePageSettingIsAddedWhereTheSystemLeavesItToPrograms)
{
    Check(nullptr, "glibc.malloc.hugetlb=1");
}

TEST_F(StartupMemoryE2E, UsersOwnHugePageChoiceStands)
{
    Check("glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0");
}

}  // namespace
