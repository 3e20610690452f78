// --bench SECONDS: how fast the show plays here. The span starts with the
// first frame drawn after the show has opened (a --from jump is not timed),
// counts every frame drawn for SECONDS of wall time, then ends the show and
// prints one line: the frames, the seconds and the frames a second. With
// --paused every frame is the same one, drawn again: the cost of that frame.
#pragma once

namespace PlayBench {

void Start(double seconds);  // 0: no bench
// After each drawn frame of the playing show; true once the span is over.
bool FrameDrawn();
// The line, to stdout, if a bench ran.
void Report();

}  // namespace PlayBench
