// What a frame hands every effect: how far the animation moves, the show's
// two clocks and the viewer's settings. Built by the application once per
// frame, just before the effects run.
//
// The two clocks, each with one name:
//  - show time: seconds of the show, following the music's position. Cuts
//    and cues that land on the music compare with it.
//  - animation time: seconds of the frame clock (entry.cpp's FrameTimer),
//    which the loading screen holds and P and Space slow down or speed up.
//    Continuous motion (spins, drifts, noise) follows it, and `step` is how
//    far it moved since the last frame.
#pragma once

// Choices the viewer makes with keys while the show plays (read in
// app/viewer_keys.h). They are not the show's progress: a jump or a
// restart keeps them.
struct ViewerSettings {
    bool freeCamera = false;  // C: the head and hand shots' camera flown by hand
    bool voxelBlur = false;   // 1: the voxel cloud's normals softened
};

struct FrameContext {
    float step = 0.0f;           // seconds of animation time since the last frame (x4 with Space, 0 paused)
    float showTime = 0.0f;       // seconds of show time
    float animationTime = 0.0f;  // seconds of animation time
    ViewerSettings settings;
};
