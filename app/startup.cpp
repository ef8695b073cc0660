#include "app/startup.h"

#include <string.h>

DisplaySizes gDisplays;
WindowGeometry gWindow;
DrawingResources gDraw;

void ResetStartupState(void)
{
    memset(&gDisplays, 0, sizeof gDisplays);
    gDisplays.primaryDisplayWidth = 1920;
    gDisplays.primaryDisplayHeight = 1080;
    memset(&gWindow, 0, sizeof gWindow);
    memset(&gDraw, 0, sizeof gDraw);
    gDraw.overlayFont = -1;
}

void SetWindowGeometry(int clientWidth, int clientHeight)
{
    gWindow.clientWidth = clientWidth;
    gWindow.clientHeight = clientHeight;
    gWindow.centreX = static_cast<int>(clientWidth * 0.5);
    gWindow.centreY = static_cast<int>(clientHeight * 0.5);
}

void ConfigureKit(void) {}
int InitializeViewer(void) { return 0; }
void MeasureDisplays(void) {}
void CreateDrawingResources(void) {}
