// The scroller's camera cuts in the real show: the cues on which the camera
// cuts are exactly those show_times.h says cut, which are the ones the
// soundtrack accents.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/jumps.h"
#include "app/lumivane.h"
#include "assets/music.h"
#include "effects/scroller.h"
#include "tests/gpu_fixture.h"
#include "tests/show_folder.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"
#include "timeline/show_times.h"
#include "timeline/timeline.h"

namespace {

// The whole show at a small picture, its music on the virtual clock, run
// from a folder that holds the show's laser.txt and scroller.txt.
class ScrollerInShow : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Enter("cuts");
        ASSERT_TRUE(GpuFixture::Start(64, 36, 1));
        ASSERT_TRUE(Music::Init(true));
        TheLumivane().Init();
    }
    void TearDown() override {
        TheLumivane().Shutdown();
        Music::Shutdown();
        folder.Leave();
    }

    ShowFolder folder;
};

CMetaWriter* ActiveScroller() { return static_cast<CMetaWriter*>(TheLumivane().show.effects.FindClass(kMetaWriter)); }

}  // namespace

// Runs the scroller's part of the show frame by frame without drawing and
// notes the time of every cut: the frame in which a scroller's blink starts
// rising. Each must come within a frame after a cue that show_times.h says
// cuts, and every such cue must get its cut.
TEST_F(ScrollerInShow, TheCameraCutsOnExactlyTheCuesThatAreMarkedAsCutting) {
    CLumivane& app = TheLumivane();
    ::Jumps::Start(app, 0.0f);  // the state the program starts with
    ASSERT_TRUE(::Jumps::Continue(app, 1e9));
    ::Jumps::Start(app, ShowTimes::kScrollerStart - 1.0f);
    ASSERT_TRUE(::Jumps::Continue(app, 1e9));

    std::vector<float> cuts;
    const CMetaWriter* before = nullptr;
    bool wasRising = false;
    while (app.show.timeline.showTime < ShowTimes::kVoxelStart + 1.0f) {
        const float frameTime = app.show.timeline.showTime;  // the effects see this; the clock moves on after them
        ::Jumps::StepFrame(app, false);
        const CMetaWriter* now = ActiveScroller();
        if (now && now->blinkRising && !(now == before && wasRising)) cuts.push_back(frameTime);
        before = now;
        wasRising = now && now->blinkRising;
    }

    std::vector<float> expected;
    for (int i = 0; i < ShowTimes::kMetaCueCount; ++i)
        if (ShowTimes::MetaCueCuts(i)) expected.push_back(ShowTimes::MetaCueTimes[i]);
    // A frame: the music's clock counts whole milliseconds, so a 60th of a
    // second comes as 16 or 17 ms; the half millisecond more is float rounding.
    const float frame = 0.0175f;
    size_t i = 0, j = 0;
    while (i < cuts.size() || j < expected.size()) {
        if (j == expected.size() || (i < cuts.size() && cuts[i] < expected[j])) {
            ADD_FAILURE() << "the camera cuts at " << cuts[i] << " s on no cue marked as cutting";
            ++i;
        } else if (i == cuts.size() || cuts[i] > expected[j] + frame) {
            ADD_FAILURE() << "the cue at " << expected[j] << " s is marked as cutting, but the camera does not cut";
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    EXPECT_EQ(cuts.size(), expected.size());
}
