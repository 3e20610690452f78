/*
 * Turns counter readings into a frame delta, animation time and frames per second. FrameClock
 * holds the arithmetic, and the FrameTimer functions drive one shared clock through a counter
 * function that SetCounter can replace. Start should come before the first Update, or the first
 * delta covers the whole counter.
 */
#include "core/frame_timer.h"

#include "platform/input.h"
#include "platform/keys.h"
#include "platform/window.h"

void FrameClock::Start(uint64_t now) {
    baseCounter = now;
    lastCounter = now;
}

float CounterSeconds(int64_t counts, uint64_t countsPerSecond) {
    // Divides in long double so large counts keep their precision. For example, 3000 counts at
    // 1000000 per second gives 0.003 s.
    long double delta = static_cast<long double>(counts) / static_cast<long double>(countsPerSecond);
    return delta < 0 ? 0.0f : static_cast<float>(delta);
}

void FrameClock::Sample(uint64_t now) {
    // Signed difference: a counter that steps backwards gives 0, not a huge delta.
    deltaTime = CounterSeconds(static_cast<int64_t>(now - lastCounter), frequency);
    lastCounter = now;
    counterSeconds = static_cast<double>(now) / static_cast<double>(frequency);
}

void FrameClock::Update(uint64_t now, bool spaceHeld, bool pausePressed) {
    ++frameCount;
    Sample(now);
    // Refresh the rate about once a second. The first frame always measures
    // (lastFpsTime starts at 0), so the very first value is close to 0.
    if (counterSeconds - lastFpsTime > 1.0) {
        // For example, 61 frames over 1.02 s gives about 59.8.
        fps = static_cast<float>(frameCount / (counterSeconds - lastFpsTime));
        frameCount = 0;
        lastFpsTime = counterSeconds;
    }
    // Space scales first and the pause then zeroes, so the pause wins. With Space held, 0.016 s
    // becomes 0.064 s.
    if (spaceHeld) deltaTime *= 4.0f;
    if (pausePressed) paused = !paused;
    if (paused) deltaTime = 0.0f;
    fastForward = spaceHeld && !paused;
    // Accumulates the adjusted delta in milliseconds, so a paused frame adds nothing.
    animationTimeMs += deltaTime * 1000.0;
}

void FrameClock::Step(uint64_t counts, uint64_t countsPerSecond) {
    deltaTime = CounterSeconds(static_cast<int64_t>(counts), countsPerSecond);
    animationTimeMs += deltaTime * 1000.0;
}

namespace FrameTimer {

static FrameTimer::CounterFunction s_read = Platform::GetCounter;

// Reads the counter frequency only once, when Clock first builds the clock. A later SetCounter
// overrides it.
static FrameClock& MakeClock() {
    static FrameClock clock;
    clock.frequency = Platform::GetCounterFrequency();
    return clock;
}

FrameClock& Clock() {
    static FrameClock& clock = MakeClock();
    return clock;
}

void SetCounter(CounterFunction read, uint64_t frequency) {
    s_read = read;
    Clock().frequency = frequency;
}

void Start() { Clock().Start(s_read()); }
void Sample() { Clock().Sample(s_read()); }

void Update() {
    const InputState& in = InputState::Get();
    Clock().Update(s_read(), in.Down(kKeySpace), in.Pressed('P'));
}

void ResetTime() { Clock().animationTimeMs = 0.0; }

// Converts the accumulated milliseconds to seconds.
float GetTime() { return static_cast<float>(static_cast<float>(Clock().animationTimeMs) / 1000.0); }
float GetDeltaTime() { return Clock().deltaTime; }
float GetFps() { return Clock().fps; }

}  // namespace FrameTimer
