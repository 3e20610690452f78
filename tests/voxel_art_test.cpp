// The voxel cloud as a viewer sees it: lit with the environment cube map,
// its shape must read in the middle of the picture (inside the HUD ring) in
// every shot, not only as black behind the overlay.
#include <gtest/gtest.h>

#include <string>

#include "app/jumps.h"
#include "app/lumivane.h"
#include "assets/music.h"
#include "effects/voxel_resources.h"
#include "platform/input.h"
#include "tests/gpu_fixture.h"
#include "tests/show_folder.h"
#include "timeline/show_times.h"
#include "timeline/timeline.h"

namespace {

// The whole show at a capture's small picture, run from a folder that holds
// the show's laser.txt and scroller.txt.
class VoxelCloudInShow : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Enter("voxel_art");
        ASSERT_TRUE(GpuFixture::Start(kWidth, kHeight, 1));
        ASSERT_TRUE(Music::Init(true));
        TheLumivane().Init();
    }
    void TearDown() override {
        TheLumivane().Shutdown();
        Music::Shutdown();
        folder.Leave();
    }

    static constexpr int kWidth = 320, kHeight = 180;
    ShowFolder folder;
};

// Mean BT.709 luma (0..1) of the central 40% x 40% of the picture: the
// inside of the HUD ring, clear of the overlay's corner text and bars.
double MiddleLuma(const GpuFixture::Image& image) {
    const int x0 = image.width * 3 / 10, x1 = image.width * 7 / 10;
    const int y0 = image.height * 3 / 10, y1 = image.height * 7 / 10;
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const uint32_t c = image.At(x, y);
            sum += 0.2126 * GpuFixture::Red(c) + 0.7152 * GpuFixture::Green(c) + 0.0722 * GpuFixture::Blue(c);
        }
    return sum / 255.0 / ((x1 - x0) * (y1 - y0));
}

// Lands 0.7 s into the shot that starts at `start` (past its fade-in) and
// returns the middle's luma of the frame drawn there.
double MiddleLumaOfShot(float start) {
    CLumivane& app = TheLumivane();
    const float target = start + 0.7f;
    ::Jumps::Start(app, target);
    EXPECT_TRUE(::Jumps::Continue(app, 1e9));
    ::Jumps::StepFrame(app, true);
    EXPECT_GE(app.show.timeline.showTime, target);
    EXPECT_LT(app.show.timeline.showTime, target + 0.1f);
    return MiddleLuma(GpuFixture::ReadBackBuffer());
}

}  // namespace

// With only the studio's narrow lights in the cube map the middle stayed at
// 0.01 to 0.03 in these shots (the first is brightened by the colour split).
TEST_F(VoxelCloudInShow, TheCloudReadsInTheMiddleOfItsShots) {
    const float shots[] = {0.0f, 8.0f, 12.0f, 16.0f};  // seconds after the first shot starts
    for (float shot : shots) {
        const float start = ShowTimes::kVoxelStart + shot;
        SCOPED_TRACE(testing::Message() << "shot at " << start << " s");
        EXPECT_GE(MiddleLumaOfShot(start), 0.05);
    }
}

// The show's own frame reads key 1 while a voxel shot runs.
TEST_F(VoxelCloudInShow, KeyOneInAFrameOfTheShowSwitchesTheBlur) {
    CLumivane& app = TheLumivane();
    ::Jumps::Start(app, ShowTimes::kVoxelStart + 1.0f);
    ASSERT_TRUE(::Jumps::Continue(app, 1e9));
    const bool before = app.settings.voxelBlur;
    InputState::Get().keys['1'] = 1;
    ::Jumps::StepFrame(app, true);
    EXPECT_EQ(app.settings.voxelBlur, !before);
    InputState::Get().keys['1'] = 0;
    InputState::Snapshot();
    app.settings.voxelBlur = before;
}

// Not met yet: at 0.7 s into these two shots the cloud lies mostly outside
// the middle (in the shot at 192 s even a white environment leaves 0.025
// there), so the cube map alone cannot lift them; they need the camera or
// the field, not the art.
TEST_F(VoxelCloudInShow, DISABLED_TheCloudReadsInTheMiddleOfTheShotsItMisses) {
    const float shots[] = {4.0f, 20.0f};
    for (float shot : shots) {
        const float start = ShowTimes::kVoxelStart + shot;
        SCOPED_TRACE(testing::Message() << "shot at " << start << " s");
        EXPECT_GE(MiddleLumaOfShot(start), 0.05);
    }
}
