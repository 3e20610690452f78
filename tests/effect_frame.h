// Running effects by hand as the show's frame would: the frame context of
// one step (the clocks and settings a test needs, the rest 0 and off).
#pragma once
#include "effects/show_state.h"
#include "timeline/frame_context.h"

inline FrameContext FrameOf(float step, float showTime = 0.0f, float animationTime = 0.0f,
                            ViewerSettings settings = {}) {
    return FrameContext{step, showTime, animationTime, settings};
}
