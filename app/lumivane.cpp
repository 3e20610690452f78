#include "app/lumivane.h"

#include <cmath>

#include "app/app_shell.h"
#include "app/overlays.h"
#include "app/setup_dialog.h"
#include "app/viewer_keys.h"
#include "assets/catalogue.h"
#include "assets/effect_reload.h"
#include "assets/music.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "core/camera.h"
#include "core/frame_timer.h"
#include "core/maths.h"
#include "core/tweaks.h"
#include "platform/gpu.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "platform/shortcuts.h"
#include "platform/window.h"
#include "render/graphics_device.h"
#include "render/renderer_2d.h"
#include "timeline/effect.h"
#include "timeline/sync.h"

// The split shifts each channel by up to 0.04 x strength of the picture's
// width (51 pixels at 1280 and strength 1) and brightens by up to half the
// strength: at 1/1024 that is a twentieth of a pixel and an eighth of one
// step of 8-bit colour, which nobody sees, though the filtered shift still
// moves sharp edges by a few levels (docs/performance.md). The strength only
// reaches 0 some two minutes after a burst; the plain copy takes over ten
// seconds after.
const float kVisibleRgbSplit = 1.0f / 1024.0f;

float EaseRgbSplit(float strength, float target, float step) {
    float t = step * 0.7f;
    if (t > 1.0f) t = 1.0f;
    return strength + (target - strength) * t;
}

// The one application object, built before main.
static CLumivane s_lumivane;

CLumivane& TheLumivane() { return s_lumivane; }

CLumivane::CLumivane() {
    DisplaySettings& display = DisplaySettings::Get();
    display.virtualWidth = 1280.0f;
    display.virtualHeight = 720.0f;
    display.windowWidth = 1280.0f;
    display.windowHeight = 720.0f;
    display.aspectIndex = 1;  // "16:9"
    display.requiredShaderMajor = 3;
}

bool CLumivane::ShowSetup() {
    DisplaySettings& display = DisplaySettings::Get();
    if (displayOptions.Given()) {
        ApplyDisplayOptions(displayOptions, EnumerateDisplayModes(), &display);
        return true;
    }
    if (Platform::IsOffscreen()) return true;
#ifdef __EMSCRIPTEN__
    return true;  // the page's start screen is the dialog; its choices arrive as options
#else
    return RunSetupDialog(&display);
#endif
}

void CLumivane::Init() {
    show = ShowState();
    GraphicsDevice::SetClearColour(ColourFromFloats(0.0f, 0.0f, 0.0f, 0.0f));
    const ViewValues& view = GraphicsDevice::View();
    if (!camera) camera = new Camera(view.viewWidth, view.viewHeight);
    camera->SetClipPlanes(0.1f, 1024.0f);
    SetActiveCamera(camera);
    RegisterTweak("s_DisplayStats", &displayStats, 1.0f, 0.0f, 1.0f, false);
    sceneTarget = GraphicsDevice::CreateViewTarget();
    noiseTexture = Texture::CreateNoise(128, 128, Gpu::kFormatA8R8G8B8);
    EffectFiles::Load(&rgbSplitEffect, kFxRgbSplit, "Data\\Shaders\\RGBSplit.fx");  // its own copy
    GraphicsDevice::ShowWindow(true);
    CreateEffectResources();  // the voxel cloud's shared targets and tables
}

void CLumivane::Shutdown() {
    ReleaseEffectResources();
    show.effects.Clear(show);
    DeleteTexture(sceneTarget);
    EffectFiles::Forget(&rgbSplitEffect);
    Gpu::ReleaseEffect(rgbSplitEffect);
    rgbSplitEffect = nullptr;
    DeleteTexture(noiseTexture);
    Music::Stop(song);
    Music::Free(song);
    song = nullptr;
    ReleaseCatalogue();
}

void CLumivane::StartMusic() {
    // A restart frees the song, so the loading screen that follows loads it
    // afresh. Should the song still exist, it plays from its start rather
    // than a second copy over it.
    if (!song) song = Music::Load(kMusicSoundtrack);
    Music::Play(song);
    // From here on the timeline's time is the music's position. The frame
    // clock moved it on by the two frames before the loading screen took
    // over; left there, every picture would run that far ahead of its sound.
    show.timeline.showTime = 0.0f;
    show.timeline.lastMusicTime = 0.0f;
}

void CLumivane::Frame() { RunFrame(true); }

void CLumivane::FrameWithoutDrawing() { RunFrame(false); }

void CLumivane::RunFrame(bool draw) {
    // Keys belong to the frames the viewer sees.
    if (draw && InputState::IsKeyDown(kKeyEscape)) AppShell::RequestQuit();  // the frame still runs
    const bool loading = show.effects.IsClassActive(kLoading);
    const float step = FrameTimer::GetDeltaTime();
    Gpu::Surface* saved = nullptr;
    if (draw) {
        if (!GraphicsDevice::IsCreated()) return;
        // Everything the effects draw goes into the scene target.
        saved = GraphicsDevice::SetRenderTexture(sceneTarget);
        GraphicsDevice::ClearDepth(1.0f);
        GraphicsDevice::Clear(*GraphicsDevice::GetClearColour());
    }

    // While the loading screen runs the timeline stands still, R does
    // nothing and the fade is the loading screen's own.
    if (!loading) {
        if (Timeline::Step(show.timeline, show.effects, show)) AppShell::RequestQuit();  // every effect has run
        if (draw && InputState::WasKeyPressed('R')) Timeline::Restart(show.timeline, show.effects, show, &song);
        GraphicsDevice::SetFade(Timeline::OpeningFade(show.timeline.showTime));
    }

    if (draw) ReadViewerKeys(show.effects, &settings);  // C and 1, for the shots about to run
    const FrameContext frame{step, show.timeline.showTime, FrameTimer::GetTime(), settings};
    show.effects.Tick(frame, show, draw);
    // The loading screen removed itself in this tick: its fade is over and
    // the music starts. (Cleared away at shutdown, it starts nothing.)
    if (loading && !show.effects.IsClassActive(kLoading)) StartMusic();

    show.rgbSplitStrength = EaseRgbSplit(show.rgbSplitStrength, show.rgbSplitTarget, step);
    if (draw) {
        GraphicsDevice::RestoreRenderTarget(saved);
        DrawFinalPass(frame);
    }

    // The music's position drives the clock once it plays; until then the frame clock.
    if (!loading) Timeline::AdvanceClock(show.timeline, step, song);

    if (!draw) return;
    if (displayStats != 0.0f) DrawStatistics(show.timeline.showTime);

    DrawSyncDisplay();  // F2: the spectrum and the sync bands
}

void CLumivane::Rewind() {
    Timeline::Restart(show.timeline, show.effects, show, &song);  // the song goes
    show = ShowState();
    RewindPreload();
    FrameTimer::ResetTime();
}

void CLumivane::DrawFinalPass(const FrameContext& frame) {
    // Without a scene target the effects drew onto the back buffer itself;
    // clearing it now would throw their picture away.
    bool haveScene = sceneTarget && sceneTarget->texture;
    if (haveScene) GraphicsDevice::Clear(*GraphicsDevice::GetClearColour());  // bars included
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 0);
    Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullNone);
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 1);
    if (!haveScene || !rgbSplitEffect) return;

    const ViewValues& view = GraphicsDevice::View();
    const float top = GraphicsDevice::GetLetterboxHeight();
    // At strength 0 the split is a plain copy, and below kVisibleRgbSplit it
    // looks like one. The quad that would draw it starts half a pixel in, so
    // scene pixel (x, y) lands on (x + 1, y + 1) below the top bar: the
    // driver copies the memory there instead, without a pass over every
    // pixel. (A bar of half a pixel would need the filtered draw.) Without
    // the shortcuts the split is drawn whatever its strength.
    const float strength = show.rgbSplitStrength;
    const bool plain = strength < kVisibleRgbSplit && Shortcuts::On();
    rgbSplitEffect->SetTechnique(plain ? "PlainCopy" : "PostProcess");
    rgbSplitEffect->SetFloat("g_fScale", strength);
    rgbSplitEffect->SetFloat("g_fTimer", frame.animationTime * 0.1f);
    rgbSplitEffect->SetTexture("g_txScene", sceneTarget->texture);
    rgbSplitEffect->SetTexture("g_txNoise", noiseTexture ? noiseTexture->texture : nullptr);
    rgbSplitEffect->SetFloatArray("g_PixelRatio", view.pixelRatio, 2);
    if (plain && top == std::floor(top)) {
        Gpu::CopySurface(sceneTarget->surface, 1, static_cast<int>(top) + 1);
        return;
    }
    const Vector2 position(0.0f, top);
    const Vector2 size(view.viewWidth, view.viewHeight);
    Renderer2D::DrawEffectQuad(rgbSplitEffect, &position, &size, 0xFFFFFFFF);
}
