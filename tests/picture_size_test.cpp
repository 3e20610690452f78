// The same picture on every window size and shape: each kind of scene, drawn
// at 1280 x 720, letterboxed at 4:3 and at an odd 16:9 size, is the 16:9
// picture scaled into the view between the bars, never stretched or cut.
// The pictures are shrunk to a common size and compared there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/jumps.h"
#include "app/lumivane.h"
#include "assets/music.h"
#include "render/graphics_device.h"
#include "tests/gpu_fixture.h"
#include "tests/show_folder.h"
#include "timeline/show_times.h"

namespace {

using GpuFixture::Image;

// The common size the pictures are compared at: a quarter of the layout.
constexpr int kSmallWidth = 320, kSmallHeight = 180;

// A picture shrunk to kSmallWidth x kSmallHeight: red, green and blue of
// each pixel, 0..255, top row first.
using Small = std::vector<float>;

// The view's rectangle of the back buffer (between the letterbox bars),
// shrunk with a box filter: each small pixel is the area-weighted mean of
// the picture's pixels it covers, so sizes that are no whole multiple of
// the small one (1024 x 576, 1366 x 768) are shrunk fairly.
Small ShrinkPicture(const Image& frame) {
    const ViewValues& view = GraphicsDevice::View();
    const int top = static_cast<int>(GraphicsDevice::GetLetterboxHeight());
    const int width = static_cast<int>(view.viewWidth), height = static_cast<int>(view.viewHeight);
    Small small(static_cast<size_t>(kSmallWidth) * kSmallHeight * 3, 0.0f);
    if (frame.width < width || frame.height < top + height) return small;
    const double sx = static_cast<double>(width) / kSmallWidth, sy = static_cast<double>(height) / kSmallHeight;
    for (int y = 0; y < kSmallHeight; ++y) {
        const double y0 = y * sy, y1 = (y + 1) * sy;
        for (int x = 0; x < kSmallWidth; ++x) {
            const double x0 = x * sx, x1 = (x + 1) * sx;
            double sum[3] = {}, area = 0.0;
            for (int py = static_cast<int>(y0); py < std::min(height, static_cast<int>(std::ceil(y1))); ++py) {
                const double wy = std::min<double>(py + 1, y1) - std::max<double>(py, y0);
                for (int px = static_cast<int>(x0); px < std::min(width, static_cast<int>(std::ceil(x1))); ++px) {
                    const double w = wy * (std::min<double>(px + 1, x1) - std::max<double>(px, x0));
                    const uint32_t c = frame.At(px, top + py);
                    sum[0] += w * GpuFixture::Red(c);
                    sum[1] += w * GpuFixture::Green(c);
                    sum[2] += w * GpuFixture::Blue(c);
                    area += w;
                }
            }
            float* out = &small[(static_cast<size_t>(y) * kSmallWidth + x) * 3];
            for (int k = 0; k < 3; ++k) out[k] = static_cast<float>(sum[k] / area);
        }
    }
    return small;
}

struct Difference {
    float meanPerChannel;  // mean absolute difference of all channels, 0..255
    float shareFarOff;     // share of pixels with a channel more than kFarOff apart
};

// A channel this far apart is a different picture there, not filtering.
constexpr float kFarOff = 48.0f;

Difference Compare(const Small& a, const Small& b) {
    double total = 0.0;
    int farOff = 0;
    for (size_t i = 0; i < a.size(); i += 3) {
        float worst = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float d = std::fabs(a[i + k] - b[i + k]);
            total += d;
            worst = std::max(worst, d);
        }
        if (worst > kFarOff) ++farOff;
    }
    return {static_cast<float>(total / a.size()), static_cast<float>(farOff) / (a.size() / 3)};
}

// Moments inside each kind of scene where nothing fades and no colour-split
// burst runs, ascending: the jumps run the show forward from one to the next.
struct Shot {
    const char* name;
    float time;
};
const Shot kShots[] = {
    {"title picture (2D only)", 7.0f},
    {"laser", ShowTimes::kLaserStart + 2.5f},
    {"scroller", 75.0f},
    {"head", ShowTimes::kShots[0].start + 1.0f},
    {"voxel cloud", ShowTimes::kVoxelStart + 2.0f},
    {"cylinders", ShowTimes::kCylinderStart + 5.0f},
};

struct Display {
    const char* name;
    float width, height;
    int aspect;
};
const Display kDisplays[] = {
    {"1280x720 16:9", 1280, 720, 1},  // the layout's own size: the reference
    {"1024x768 4:3", 1024, 768, 0},   // a 1024 x 576 picture between bars
    {"1366x768 16:9", 1366, 768, 1},  // no whole multiple of the layout
};

// The show's frames at each shot, run from a folder that holds the show's
// laser.txt and scroller.txt.
class PictureSize : public ::testing::Test {
protected:
    void SetUp() override {
        folder.Enter("picture_size");
        ASSERT_TRUE(Music::Init(true));
    }
    void TearDown() override {
        Music::Shutdown();
        folder.Leave();
    }

    // Every shot at this display, shrunk.
    static std::vector<Small> DrawShots(const Display& display) {
        std::vector<Small> shots;
        if (!GpuFixture::Start(display.width, display.height, display.aspect)) return shots;
        CLumivane& app = TheLumivane();
        app.Init();
        Jumps::Start(app, 0.0f);  // the state the program starts with, whatever ran before
        Jumps::Continue(app, 1e9);
        for (const Shot& shot : kShots) {
            Jumps::Start(app, shot.time);
            Jumps::Continue(app, 1e9);
            Jumps::StepFrame(app, true);
            shots.push_back(ShrinkPicture(GpuFixture::ReadBackBuffer()));
        }
        app.Shutdown();
        return shots;
    }

    ShowFolder folder;
};

}  // namespace

// Lines, point sprites and the bloom's reductions fall on other pixels at
// another size and move edges by a fraction of a small pixel: measured, a
// mean of at most 2.7 levels and 0.3 % of the pixels far off (the laser's
// thin beam at 4:3). A 3D scene stretched by the window's height and cut at
// the bottom gives 4.6 (the voxel cloud) to 18.6 (the head) and up to 16 %.
TEST_F(PictureSize, EverySceneIsTheSamePictureAtAnySizeAndShape) {
    constexpr float kMaxMean = 4.0f;
    constexpr float kMaxShareFarOff = 0.01f;
    std::vector<std::vector<Small>> pictures;
    for (const Display& display : kDisplays) {
        pictures.push_back(DrawShots(display));
        ASSERT_EQ(pictures.back().size(), std::size(kShots)) << display.name;
    }
    for (size_t d = 1; d < std::size(kDisplays); ++d) {
        for (size_t s = 0; s < std::size(kShots); ++s) {
            const Difference diff = Compare(pictures[0][s], pictures[d][s]);
            EXPECT_LE(diff.meanPerChannel, kMaxMean) << kShots[s].name << " at " << kDisplays[d].name;
            EXPECT_LE(diff.shareFarOff, kMaxShareFarOff) << kShots[s].name << " at " << kDisplays[d].name;
        }
    }
}
