// The viewer's spine: the entry steps, the command line, the paced frame loop
// with its fixed order of stages, the version label and the window-size poll.
#ifndef PIXAVEL_APP_FRAME_LOOP_H
#define PIXAVEL_APP_FRAME_LOOP_H

enum {
    SizePollPeriodMs = 300,  // frame time between two reads of the client size
    LagLimitMs = 500,        // a lag above this is dropped, not worked off
};
extern const float FrameBudgetMs;  // 16.666666 ms: one frame at 60 per second

struct FramePacing {
    int drawThisFrame;    // 1 while the current pass draws and presents
    int frameMs;          // duration of the previous pass in ms, 0 on the first
    float frameLag;       // accumulated lag in ms, positive while behind
    int frameStartMs;     // clock reading at the end of the previous PaceFrame
    int frameStartTaken;  // 0 until the first PaceFrame took frameStartMs
    int sizePollMs;       // frame time accumulated toward the next size poll
};
extern FramePacing gFramePacing;

// The program's entry steps, given the command-line text (UTF-8, the
// arguments joined by single spaces). Returns the exit code, always 0.
int ViewerMain(const char* commandLine);

// Takes the command line into the open request and, for a text of 3 bytes
// or more, moves the current folder to the program's own.
void ReadCommandLinePath(const char* commandLine);

// Runs passes until one ends the loop.
void RunFrameLoop(void);
// One pass of the loop, every stage in its order. Returns 1 when another pass
// follows, 0 when the loop ends (close request or failed message processing).
int RunFramePass(void);

void DrawVersionLabel(void);
void PollWindowSize(void);
// Presents, paces, measures frameMs, decides drawThisFrame, clears and pumps
// messages. Returns 1 while the loop goes on.
int PaceFrame(void);

// Puts every module's state back to its start values (for tests).
void ResetViewerState(void);
void ResetFrameLoopState(void);

#endif
