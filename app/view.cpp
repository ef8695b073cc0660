#include "app/view.h"

#include <string.h>

ViewState gView;
FrameLayout gLayout;

void ResetViewState(void)
{
    memset(&gView, 0, sizeof gView);
    gView.zoom = 1.0f;
    gView.fitScale = 1.0f;
    memset(&gLayout, 0, sizeof gLayout);
}

void HandleSamplingSwitch(void) {}
void SwitchSamplingMode(void) {}
void UpdateZoomAndPan(void) {}
