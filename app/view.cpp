#include "app/view.h"

#include <string.h>

#include "platform/kit.h"

ViewState gView;
FrameLayout gLayout;

const double FitBandLow = 0.99;
const double FitBandHigh = 1.01;

void ResetViewState(void)
{
    memset(&gView, 0, sizeof gView);
    gView.zoom = 1.0f;
    gView.fitScale = 1.0f;
    memset(&gLayout, 0, sizeof gLayout);
}

int NextInCycle(int value, int last) { return value >= last ? 0 : value + 1; }

int IsBetween(int value, int low, int high) { return low <= value && value <= high; }

void ApplySamplingMode(void)
{
    SetSamplingMode(gView.samplingMode != KitSamplingNearest ? KitSamplingBilinear : KitSamplingNearest);
}

void SwitchSamplingMode(void)
{
    gView.samplingMode = NextInCycle(gView.samplingMode, KitSamplingBilinear);
    ApplySamplingMode();
}

int IsZoomBelowEnlarged(void) { return static_cast<double>(gView.zoom) < FitBandHigh; }
