#include "app/shared_state.h"

#include <string.h>

const float FrameBudgetMs = 16.666666f;

DisplaySizes gDisplays;
WindowGeometry gWindow;
DrawingResources gDraw;
FramePacing gFramePacing;
OpenState gOpen;

void ResetSharedState(void)
{
    memset(&gDisplays, 0, sizeof gDisplays);
    gDisplays.primaryDisplayWidth = 1920;
    gDisplays.primaryDisplayHeight = 1080;
    memset(&gWindow, 0, sizeof gWindow);
    memset(&gDraw, 0, sizeof gDraw);
    gDraw.overlayFont = -1;
    memset(&gFramePacing, 0, sizeof gFramePacing);
    gFramePacing.drawThisFrame = 1;
    memset(&gOpen, 0, sizeof gOpen);
}

void SetWindowGeometry(int clientWidth, int clientHeight)
{
    gWindow.clientWidth = clientWidth;
    gWindow.clientHeight = clientHeight;
    gWindow.centreX = static_cast<int>(clientWidth * 0.5);
    gWindow.centreY = static_cast<int>(clientHeight * 0.5);
}
