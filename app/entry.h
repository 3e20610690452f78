// Start-up, the main loop and shutdown.
#pragma once

class CApp;
class FrameCapture;

// How a played show opens (a capture takes none of it).
struct PlayOptions {
    float from = 0.0f;          // above 0: open at this show time (a jump, app/jumps.h)
    bool paused = false;        // open paused, the picture standing still until P
    double benchSeconds = 0.0;  // above 0: time this many seconds of frames, then end (app/play_bench.h)
};

// Runs the show; with a capture, off screen at the capture's frame rate.
// Returns the process exit code.
int RunShow(FrameCapture* capture, const PlayOptions& play = PlayOptions());

// RunShow in its three parts, for a host that owns the loop (the browser
// calls one pass per displayed frame). BeginShow makes the window, the
// device and the show (false when it could not: EndShow still follows);
// ShowPass runs one pass of the loop, false once the show is over; EndShow
// frees everything and returns the exit code.
bool BeginShow(FrameCapture* capture, const PlayOptions& play = PlayOptions());
bool ShowPass();
int EndShow();

// One drawn frame of the show as it plays in a window, between two passes
// over the window's messages: the frame clock (with P and Space), the music
// kept in step with it, the frame, the overlays and the present. The input
// snapshot is the caller's.
void PlayFrame(CApp* app);
