// CLumivane: the show itself as the entry point sees it. Owns the timeline
// clock and, each frame, runs the due script entries, lets the active effects
// draw, composes the picture and keeps the clock in step.
//
// All of the show's progress is one value, `show` (effects/show_state.h);
// the viewer's choices are `settings`. A frame, in order (entry.cpp's
// LoopPass, then CLumivane::Frame):
//  1. FrameTimer::Update: the frame's step of animation time (x4 with Space,
//     0 paused). While paused or fast-forwarding, ShowSpeed::FollowFrameClock
//     moves the music by the same step (app/show_speed.h), so the show time
//     keeps pace.
//  2. Frame: Escape asks to quit; drawing goes into sceneTarget.
//  3. Unless the loading screen runs: Timeline::Step starts the entry that is
//     due (and says when the show is over), R restarts, the opening fade.
//  4. The viewer's keys C and 1 (app/viewer_keys.h) set `settings`.
//  5. The frame's context (timeline/frame_context.h): step, show time,
//     animation time, settings. ActiveEffects::Tick: each effect's Update
//     moves it and the show state on, then its Render draws it. The loading
//     screen's end starts the music.
//  6. The colour split eases towards the level the fuzz bursts hold;
//     DrawFinalPass puts sceneTarget onto the back buffer through it.
//  7. Timeline::AdvanceClock: the show time follows the music's position
//     (the frame clock only until the music plays).
//  8. Statistics and sync display; then the tweak editor, the fade overlay
//     and the present (entry.cpp), and the input snapshot.
//
// A frame can also run without drawing (FrameWithoutDrawing): every step
// above but the drawing and the keys; no effect's Render is called. A
// capture's frames before --from and the jumps of app/jumps.h run so, and
// arrive where a run that drew every frame would.
#pragma once
#include "app/app.h"
#include "app/display_options.h"
#include "effects/show_state.h"
#include "timeline/frame_context.h"

class Camera;
namespace CAudio {
class CHandle;
}
namespace Gpu {
class Effect;
}
struct Texture;

class CLumivane : public CApp {
public:
    CLumivane();
    void Init() override;
    void Shutdown() override;
    void Frame() override;
    // One frame of the show without drawing or presenting anything, and
    // without reading keys: what Frame does to everything but the picture.
    void FrameWithoutDrawing();
    // Back to where the program starts the show: no song, a fresh show
    // state (no effects, the script at its first entry, every counter and
    // generator as at start-up), the preload to step through again (nothing
    // is loaded twice) and the animation time at 0. Unlike R, which restarts
    // the script but lets the generators and counters run on, the show then
    // plays exactly as it did after start-up. The viewer's settings stay.
    void Rewind();
    // The display: from the command line's display options when there are
    // any, else from the setup dialog when there is a screen to show it on,
    // else the defaults (1280x720 in a window). False when the viewer
    // departs.
    bool ShowSetup() override;
    // Plays the soundtrack (MUSIC resource 124) from its start; from then on
    // it drives the timeline clock. Called by the frame in which the loading
    // screen has gone. Without sound the song stays null and the show runs
    // silently.
    void StartMusic();

    DisplayOptions displayOptions;  // from the command line; none: ask
    ShowState show;                 // the show's progress
    ViewerSettings settings;        // the viewer's keys C and 1
    float displayStats = 0.0f;      // tweak s_DisplayStats: non-zero shows the statistics
    // The shared camera, made active by Init. Never deleted: the tweak table
    // points into it until the tweaks are saved at the very end.
    Camera* camera = nullptr;
    Texture* sceneTarget = nullptr;   // the effects draw here; view-sized
    Texture* noiseTexture = nullptr;  // 128 x 128 random bytes for the final pass
    Gpu::Effect* rgbSplitEffect = nullptr;
    CAudio::CHandle* song = nullptr;  // null until StartMusic

private:
    void RunFrame(bool draw);
    // The scene target onto the back buffer, between the letterbox bars,
    // through the colour-split pass.
    void DrawFinalPass(const FrameContext& frame);
};

CLumivane& TheLumivane();

// The colour split of the final pass: its strength follows the target (held
// at 1 by the fuzz bursts) every frame by min(0.7 step, 1) of the gap.
float EaseRgbSplit(float strength, float target, float step);
// The weakest split the final pass draws; below it, a plain copy.
extern const float kVisibleRgbSplit;
