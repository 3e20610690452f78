#include "effects/loading.h"

#include "assets/catalogue.h"
#include "assets/prefetch.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "core/frame_timer.h"
#include "render/graphics_device.h"
#include "render/renderer_2d.h"

CLoading::CLoading() {
    GraphicsDevice::SetFade(0);
    TakePictures();
}

void CLoading::TakePictures() {
    // While the prefetcher is still decoding a picture the screen stays
    // black without it, rather than hold the first frame until it is done.
    // The pictures are the catalogue's: read once (and a broken one said
    // once) for the screen and the show, and after a restart already there.
    if (!backgroundTaken && AssetPrefetch::IsDecoded(kTexLoader)) {
        background = LoadTextureNow(kTexLoader);
        backgroundTaken = true;
    }
    if (!pipTaken && AssetPrefetch::IsDecoded(kTexLoadingPip)) {
        pip = LoadTextureNow(kTexLoadingPip);
        pipTaken = true;
    }
}

CLoading::~CLoading() = default;  // the pictures are the catalogue's

void CLoading::Finish() { finished = true; }

void CLoading::Update(const FrameContext& frame, ShowState& show) {
    CEffect::Update(frame, show);  // the unlimited lifetime never runs out
    TakePictures();
    if (!finished) {
        // While the prefetcher is still decoding the next asset the frame
        // only draws: loading it now would hold the frame until it is done.
        if (NextAssetDecoded() && PreloadNextAsset(&progress)) Finish();
        // The time the asset took to load must not become the next frame's delta.
        FrameTimer::Start();
        return;
    }
    fade -= frame.step;
    if (fade < 0.0f) Retire();
}

int LoadingPipCount(float progress) {
    int n = static_cast<int>(progress * 12.0f);
    return n < 0 ? 0 : n > 12 ? 12 : n;
}

uint8_t LoadingFadeLevel(float fade) { return LevelToByte(1.0f - fade); }

void CLoading::Render(const FrameContext& /*frame*/, const ShowState& /*show*/) const {
    GraphicsDevice::SetFade(0);
    GraphicsDevice::Clear(0x00000000);
    if (background) {
        const Vector2 origin(0.0f, 0.0f), size = background->GetSize();
        Renderer2D::DrawTexturedQuad(background, &origin, &size, 0xFFFFFFFF);
    }
    // A row growing to the right, 30 units apart: 12 pips reach from x 504 to 866.
    if (pip) {
        const Vector2 size = pip->GetSize();
        for (int i = 0, n = LoadingPipCount(progress); i < n; ++i) {
            const Vector2 position(504.0f + 30.0f * static_cast<float>(i), 406.0f);
            Renderer2D::DrawTexturedQuad(pip, &position, &size, 0xFFFFFFFF);
        }
    }
    GraphicsDevice::SetFade(LoadingFadeLevel(fade));
}

LUMIVANE_REGISTER_EFFECT(CLoading, CCLoading, kLoading);
