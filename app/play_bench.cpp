/*
 * Times a span of drawn frames. Start arms it with a length in seconds, and the first FrameDrawn
 * call after that only starts the clock. Each later call counts one frame and reports true once
 * the wall time since that first call reaches the length. Report then prints the count, the time
 * and the rates; for example, 300 frames in 5.00 s make 60.0 frames a second and 16.67 ms a frame.
 */
#include "app/play_bench.h"

#include <chrono>
#include <cstdio>

#include "app/lumivane.h"

namespace PlayBench {

namespace {

using Clock = std::chrono::steady_clock;

double s_seconds = 0.0;
bool s_started = false;
Clock::time_point s_start;
double s_elapsed = 0.0;
int s_frames = 0;
float s_showTime = 0.0f;  // where the span started

}  // namespace

void Start(double seconds) {
    s_seconds = seconds;
    s_started = false;
    s_frames = 0;
    s_elapsed = 0.0;
}

bool FrameDrawn() {
    // A length of zero or less means no bench, so FrameDrawn never ends the show and Report prints
    // nothing.
    if (s_seconds <= 0.0) return false;
    // The first frame only starts the clock: its cost includes whatever
    // opening the show left behind.
    if (!s_started) {
        s_started = true;
        s_start = Clock::now();
        s_showTime = TheLumivane().show.timeline.showTime;
        return false;
    }
    ++s_frames;
    s_elapsed = std::chrono::duration<double>(Clock::now() - s_start).count();
    return s_elapsed >= s_seconds;
}

void Report() {
    if (s_seconds <= 0.0 || s_frames == 0) return;
    std::printf("lumivane: bench: %d frames in %.2f s from %.1f s of the show: %.1f frames a second, %.2f ms a frame\n",
                s_frames, s_elapsed, static_cast<double>(s_showTime), s_frames / s_elapsed,
                1000.0 * s_elapsed / s_frames);
    std::fflush(stdout);
}

}  // namespace PlayBench
