#include "platform/sdl/sdl_kit_internal.h"

SdlKitState gSdl = {nullptr, nullptr, 255, 0, 1, 0};
