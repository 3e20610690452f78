// ShowState: the show's progress, all of it, as one value. The application
// owns one; a frame changes it, effects read it as they draw, and going back
// to the start of the show is assigning a fresh one.
//
// Progress is what a run changes as it goes and a run from the start must
// find as the program starts: the script's position and clock, the running
// effects, the counters that pick the next shot's camera move and picture,
// the generators (each seeded once, never reseeded), the levels effects hold
// while they live, and the scroller's text and letters. A restart with R
// rewinds the script but keeps the counters and generators going.
//
// Not progress, and kept elsewhere: the viewer's settings (tweaks, the free
// camera, the voxel blur: timeline/frame_context.h), device resources, and
// the catalogue's loaded assets.
#pragma once
#include "assets/resource_ids.h"
#include "core/random.h"
#include "effects/scroller.h"
#include "timeline/active_effects.h"
#include "timeline/timeline.h"

struct ShowState {
    TimelineState timeline;  // the script's next entry and the show time
    ActiveEffects effects;   // the running effects, owned

    // Levels held at 1 while an effect lives (a flag, not a count: the first
    // of two overlapping ones to go clears it; the script never overlaps
    // them), and what follows them.
    float rgbSplitTarget = 0.0f;    // the fuzz bursts
    float rgbSplitStrength = 0.0f;  // the final pass's colour split, easing towards the target
    float spikeTarget = 0.0f;       // the spike effect: the scroller's letters grow spikes

    // Which camera move the next head (hand) shot takes: each new shot adds
    // one and 3 wraps to 0, so the moves run 0, 1, 2, 0, ... per class.
    int headPathCounter = -1;
    int handPathCounter = -1;
    // The overlay the next head or hand shot takes: 119, 120, 121, 122, 119, ...
    int overlayCounter = kTexOverlay1;
    // The picture the next intro screen shows (0, 1, 2, then 0 again).
    unsigned introScreenCounter = 0;

    // One generator per effect class that draws, shared by its instances.
    EffectRandom laserRandom;
    EffectRandom voxelRandom;
    EffectRandom cylinderRandom;

    // The scroller's text position, letters, camera and grid, carried on
    // from one passage to the next.
    MetaWriterState scroller;
};
