#include "app/frame_loop.h"

#include <string.h>

#include "app/file_list.h"
#include "app/image_load.h"
#include "app/mouse_input.h"
#include "app/navigation.h"
#include "app/open_request.h"
#include "app/settings.h"
#include "app/startup.h"
#include "app/view.h"
#include "app/window_mode.h"

const float FrameBudgetMs = 16.666666f;

FrameLoopState gFrame;

void ResetFrameLoopState(void)
{
    memset(&gFrame, 0, sizeof gFrame);
    gFrame.drawThisFrame = 1;
}

void ResetViewerState(void)
{
    ResetFrameLoopState();
    ResetStartupState();
    ResetOpenState();
    ResetFileListState();
    ResetImageState();
    ResetMouseState();
    ResetViewState();
    ResetNavigationState();
    ResetSettingsState();
    ResetWindowModeState();
}

int ViewerMain(const char* commandLine) { (void)commandLine; return 0; }
void ReadCommandLinePath(const char* commandLine) { (void)commandLine; }
void RunFrameLoop(void) {}
int RunFramePass(void) { return 0; }
void DrawVersionLabel(void) {}
void PollWindowSize(void) {}
int PaceFrame(void) { return 0; }
