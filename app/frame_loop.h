// The viewer's spine: the entry steps, the command line, the paced frame loop
// with its fixed order of stages, the version label and the window-size poll.
#ifndef PIXAVEL_APP_FRAME_LOOP_H
#define PIXAVEL_APP_FRAME_LOOP_H

// The command line's own rule, which the Linux entry forms its text for
// (platform/posix/command_line.h).
enum {
    MinCommandLineBytes = 3,  // shorter texts (a lone pair of quotes) open nothing
    QuoteScanBytes = 260,     // the quote removal looks no further than this
};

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

#endif
