// The kit's release steps (kit_shutdown.h).
#include "platform/sdl/kit_shutdown.h"

#include <stddef.h>

#include <vector>

namespace {

std::vector<void (*)(void)> gShutdownSteps;  // in the order of registration

}  // namespace

void AddKitShutdownStep(void (*releaseAll)(void))
{
    for (void (*step)(void) : gShutdownSteps)
        if (step == releaseAll) return;
    gShutdownSteps.push_back(releaseAll);
}

void RunKitShutdownSteps(void)
{
    for (size_t i = gShutdownSteps.size(); i-- > 0;) gShutdownSteps[i]();
}
