// The fuzz and spike effects: each holds its level of the show state at 1
// from its start to its end, and the readers ease towards it.
#include <gtest/gtest.h>

#include <cmath>

#include "app/lumivane.h"
#include "effects/fuzz_effect.h"
#include "effects/spike_effect.h"
#include "tests/effect_frame.h"
#include "timeline/active_effects.h"
#include "timeline/effect.h"

TEST(FlagEffects, HoldTheirTargetWhileAliveAndClearItWhenTheyEnd) {
    struct Case {
        const char* name;
        int classId;
        float ShowState::*target;
    };
    const Case cases[] = {
        {"fuzz", kFuzzEffect, &ShowState::rgbSplitTarget},
        {"spike", kSpikeEffect, &ShowState::spikeTarget},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowState show;
        const float& target = show.*c.target;
        EXPECT_EQ(target, 0.0f);
        ASSERT_NE(show.effects.Start(c.classId, 0, 0.5f, show), nullptr);
        EXPECT_EQ(target, 1.0f);
        show.effects.Tick(FrameOf(0.25f), show);
        EXPECT_EQ(target, 1.0f);                  // alive
        show.effects.Tick(FrameOf(0.25f), show);  // runs out, retired, ended after the tick
        EXPECT_EQ(show.effects.Count(), 0);
        EXPECT_EQ(target, 0.0f);
        // A restart clears every effect, and with them the target.
        show.effects.Start(c.classId, 0, 100.0f, show);
        show.effects.Clear(show);
        EXPECT_EQ(target, 0.0f);
    }
}

TEST(FlagEffects, AFuzzBurstRaisesTheSplitSmoothlyAndItDecaysAfter) {
    // A 0.5 s burst at 60 frames a second, the frame easing the strength
    // after the tick as the application does: the target is 1 for 29 frames
    // and already 0 in the 30th, whose tick ends the burst; about
    // 1 - e^(-0.35) at its end, then down again the same way.
    const float dt = 1.0f / 60.0f;
    ShowState show;
    float strength = 0.0f;
    show.effects.Start(kFuzzEffect, 0, 0.5f, show);
    int frames = 0;
    while (show.effects.Count() > 0 && frames < 100) {
        show.effects.Tick(FrameOf(dt), show);
        strength = EaseRgbSplit(strength, show.rgbSplitTarget, dt);
        ++frames;
    }
    EXPECT_EQ(frames, 30);
    const double t = 0.7 / 60;
    EXPECT_NEAR(strength, (1 - std::pow(1 - t, 29)) * (1 - t), 1e-4);
    EXPECT_NEAR(strength, 1.0f - std::exp(-0.35f), 0.015f);
    const float peak = strength;
    for (int i = 0; i < 60; ++i) strength = EaseRgbSplit(strength, show.rgbSplitTarget, dt);
    EXPECT_NEAR(strength, peak * std::exp(-0.7f), 0.01f);
}
