// P and Space in the playing show, with its music on a real sound device
// (SDL's dummy driver, which takes sound in real time): the frames run as
// the window's loop runs them, on a frame clock the test moves, while the
// device's own clock runs on in real time.
#include <gtest/gtest.h>

#include <unistd.h>
#include <chrono>
#include <cmath>
#include <set>
#include <string>

#include "app/entry.h"
#include "app/jumps.h"
#include "app/lumivane.h"
#include "assets/mixer.h"
#include "assets/music.h"
#include "core/frame_timer.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "tests/gpu_fixture.h"
#include "tests/show_folder.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"
#include "timeline/show_times.h"
#include "timeline/timeline.h"

namespace {

constexpr int kFps = 30;

uint64_t& Counter() {
    static uint64_t counter = 0;
    return counter;
}
uint64_t ReadCounter() { return Counter(); }

// Mean of the three colour channels over the back buffer, 0..255.
double MeanLevel() {
    const GpuFixture::Image image = GpuFixture::ReadBackBuffer();
    double sum = 0.0;
    for (uint32_t c : image.pixels) sum += ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255);
    return image.pixels.empty() ? 0.0 : sum / (3.0 * static_cast<double>(image.pixels.size()));
}

class ShowSpeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Enter("speed");
        ASSERT_TRUE(GpuFixture::Start(64, 36, 1));
        if (!Music::Init(false)) GTEST_SKIP() << "no sound device";
        FrameTimer::SetCounter(ReadCounter, kFps);
        TheLumivane().Init();
    }
    void TearDown() override {
        InputState::Get() = InputState();
        TheLumivane().Shutdown();
        Music::Shutdown();
        FrameTimer::Clock().paused = false;
        FrameTimer::SetCounter(Platform::GetCounter, Platform::GetCounterFrequency());
        folder.Leave();
    }

    // Opens the show at `target` as --from does, music and all.
    static void OpenAt(float target) {
        Jumps::Start(TheLumivane(), target);
        ASSERT_TRUE(Jumps::Continue(TheLumivane(), 1e9));
        ASSERT_NE(TheLumivane().song, nullptr);
    }

    // One frame of the playing show, 1/30 s on the frame clock, after
    // `realSeconds` of real time in which the sound device played on.
    static void Frame(double realSeconds = 0.0) {
        if (realSeconds > 0.0) usleep(static_cast<useconds_t>(realSeconds * 1e6));
        ++Counter();
        PlayFrame(&TheLumivane());
        InputState::Snapshot();
    }

    static void Tap(int key) {
        InputState& input = InputState::Get();
        input.keys[key] = 1;
        input.wentDown[key] = 1;
        Frame();
        input.keys[key] = 0;
    }

    static float Now() { return TheLumivane().show.timeline.showTime; }

    ShowFolder folder;
};

// Paused before a cut: while two seconds of real time run on, the timeline,
// the music and the picture stay where they were, and the cut never comes.
// Resumed, the show goes on from there and the shot that was due plays.
// (Opened three seconds ahead: the music plays on in real time until the
// pause, and a sanitizer build on a busy machine takes over a second for
// the frames between.)
TEST_F(ShowSpeedTest, PHoldsPictureMusicAndClockAndResumesWhereItStopped) {
    const ShowTimes::Span shot = ShowTimes::kShots[2];  // a head shot
    OpenAt(shot.start - 3.0f);
    Frame(0.02);

    Tap('P');
    const float pausedAt = Now();
    const int pausedMs = Music::GetTime(TheLumivane().song);
    const double paused = MeanLevel();
    ASSERT_LT(pausedAt, shot.start);
    ASSERT_GT(paused, 1.0) << "the scroller should be on screen";
    for (int i = 0; i < 40; ++i) {
        Frame(0.05);
        EXPECT_EQ(Now(), pausedAt) << "frame " << i;
        EXPECT_EQ(Music::GetTime(TheLumivane().song), pausedMs) << "frame " << i;
        EXPECT_EQ(FrameTimer::GetDeltaTime(), 0.0f);
        EXPECT_FALSE(TheLumivane().show.effects.IsClassActive(kHeadMesh)) << "the cut came during the pause";
        EXPECT_NEAR(MeanLevel(), paused, 0.5) << "the paused picture changed at frame " << i;
    }
    EXPECT_TRUE(Mixer::IsHeld());

    const auto resumed = std::chrono::steady_clock::now();
    Tap('P');
    const float tapSeconds = std::chrono::duration<float>(std::chrono::steady_clock::now() - resumed).count();
    EXPECT_FALSE(Mixer::IsHeld());
    // On from the paused moment: as far as the music played during the
    // frame that resumed it (long on a busy machine under the sanitizers),
    // plus no more than a few of the device's buffers.
    EXPECT_LT(Now() - pausedAt, tapSeconds + 0.1f);
    bool headShot = false;
    for (int i = 0; i < 400 && Now() < shot.start + 0.5f; ++i) {
        Frame(0.01);
        headShot = headShot || TheLumivane().show.effects.IsClassActive(kHeadMesh);
    }
    EXPECT_TRUE(headShot) << "the head shot due after the pause was never shown";
}

// Space held for three seconds of frames moves the show twelve seconds on,
// the timeline and the frame clock together, through every entry on the way.
TEST_F(ShowSpeedTest, SpaceRunsTheWholeShowFourTimesAsFast) {
    // Twelve seconds from here hold four shots and end a second before the
    // next entry, a margin for the real time the first frames take.
    const float from = 124.5f;
    OpenAt(from);
    Frame(0.02);
    const float start = Now();
    const float frameClockStart = FrameTimer::GetTime();
    const int firstEntry = TheLumivane().show.timeline.nextEntry;

    InputState::Get().keys[kKeySpace] = 1;
    std::set<int> seenClasses;
    constexpr int kHeldFrames = 3 * kFps;
    float lastStepTime = start;  // the show time the last frame's timeline step saw
    for (int i = 0; i < kHeldFrames; ++i) {
        lastStepTime = Now();
        Frame(0.005);
        for (int id : {kMetaWriter, kHeadMesh, kHandMesh})
            if (TheLumivane().show.effects.IsClassActive(id)) seenClasses.insert(id);
    }
    InputState::Get().keys[kKeySpace] = 0;
    EXPECT_TRUE(Mixer::IsHeld());

    // The music moved 4/30 s a frame, in whole milliseconds; the first held
    // frame also takes in what the device's buffers held (23 ms).
    EXPECT_NEAR(Now() - start, 12.0f, 0.05f);
    EXPECT_NEAR(FrameTimer::GetTime() - frameClockStart, 12.0f, 0.01f);
    // Every entry due in those twelve seconds was started, each in its turn.
    // A frame steps the timeline before it moves the clock, so an entry the
    // last frame's clock passed is the next frame's: count up to the time
    // that step saw (the real time the first frames take on a busy machine
    // can carry the span past the next entry).
    int due = 0;
    for (int i = firstEntry; i < kTimelineEntryCount && kTimeline[i].start < lastStepTime; ++i) ++due;
    EXPECT_EQ(TheLumivane().show.timeline.nextEntry - firstEntry, due);
    EXPECT_GE(due, 5);  // four shots, and the scroller between the first two
    EXPECT_EQ(seenClasses, (std::set<int>{kMetaWriter, kHeadMesh, kHandMesh}));

    // Released, the device plays on from where the music got to.
    const float released = Now();
    Frame(0.05);
    EXPECT_FALSE(Mixer::IsHeld());
    EXPECT_GE(Now(), released);
    EXPECT_LT(Now() - released, 0.2f);
    EXPECT_GT(MeanLevel(), 1.0) << "the picture after fast-forward is black";
}

// Space while paused changes nothing; the show stays put.
TEST_F(ShowSpeedTest, SpaceWhilePausedChangesNothing) {
    OpenAt(100.0f);
    Frame(0.02);
    Tap('P');
    const float pausedAt = Now();
    InputState::Get().keys[kKeySpace] = 1;
    for (int i = 0; i < 10; ++i) Frame(0.02);
    InputState::Get().keys[kKeySpace] = 0;
    EXPECT_EQ(Now(), pausedAt);
    EXPECT_EQ(FrameTimer::GetDeltaTime(), 0.0f);
    Tap('P');
}

}  // namespace
