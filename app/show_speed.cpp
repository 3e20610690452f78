#include "app/show_speed.h"

#include <cstdint>

#include "assets/mixer.h"
#include "assets/music_decoder.h"
#include "core/frame_timer.h"

namespace ShowSpeed {

namespace {

constexpr int kChunkFrames = 1024;
int16_t s_dropped[2 * kChunkFrames];
// The part of a sample the last frames' deltas owed the music, so that many
// short frames move it exactly as far as one long one.
double s_owedFrames = 0.0;

}  // namespace

bool WantsHold() {
    const FrameClock& clock = FrameTimer::Clock();
    return clock.paused || clock.fastForward;
}

void FollowFrameClock() {
    if (!Mixer::IsStarted() || Mixer::IsVirtual()) return;
    const bool hold = WantsHold();
    if (hold != Mixer::IsHeld()) {
        Mixer::Hold(hold);
        s_owedFrames = 0.0;
    }
    if (!hold) return;
    s_owedFrames += static_cast<double>(FrameTimer::GetDeltaTime()) * kMixRate;
    int frames = static_cast<int>(s_owedFrames);
    s_owedFrames -= frames;
    while (frames > 0) {
        const int n = frames < kChunkFrames ? frames : kChunkFrames;
        Mixer::Render(s_dropped, n);
        frames -= n;
    }
}

}  // namespace ShowSpeed
