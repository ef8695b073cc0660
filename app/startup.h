// Start-up and window set-up: the kit's settings, the displays measured, the
// window's first size and place, and the colours and font every drawing stage
// shares (the results are kept on the ground floor, app/shared_state.h).
#ifndef PIXAVEL_APP_STARTUP_H
#define PIXAVEL_APP_STARTUP_H

void ConfigureKit(void);
// 0 when the kit started, -1 when it failed to.
int InitializeViewer(void);
void MeasureDisplays(void);
void CreateDrawingResources(void);

#endif
