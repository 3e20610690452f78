/*
 * Shows one of three pictures for each instance, chosen from a show-wide counter at Start, with a
 * four-second black fade at each end. Only the logo zooms, centred on the 1280x720 canvas.
 */
#include "effects/intro_screen.h"

#include "assets/catalogue.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "effects/show_state.h"
#include "render/renderer_2d.h"

// Mission, logo, end screen: 2048 x 1024 each, the picture in the top-left
// 1280 x 720.
static const int kPictures[3] = {kTexMission, kTexLogo, kTexEndScreen};

void CIntroScreen::Start(ShowState& show) {
    // Reads the counter before advancing it: 0 is the mission, 1 the logo, 2 the end screen, then
    // back to 0.
    picture = GetTexture(kPictures[show.introScreenCounter]);
    if (++show.introScreenCounter >= 3) show.introScreenCounter = 0;
}

uint8_t IntroFadeAlpha(float timeLeft, float duration) { return EdgeFade(timeLeft, duration, 4.0f); }

void IntroPictureRect(Vector2 textureSize, float timeLeft, float duration, bool zoom, Vector2* position,
                      Vector2* size) {
    if (!zoom) {
        *position = Vector2(0.0f, 0.0f);
        *size = textureSize;
        return;
    }
    // s runs from 0.75 to 1.25. Halfway through, timeLeft/duration = 0.5 gives 0.5*0.5 + 0.75 =
    // 1.0.
    const float s = static_cast<float>(0.5 * (1.0f - timeLeft / duration)) + 0.75f;
    *size = textureSize * s;
    *position = Vector2(640.0f, 360.0f) - Vector2(1280.0f * s, 720.0f * s) * 0.5f;
}

void CIntroScreen::Render(const FrameContext& /*frame*/, const ShowState& show) const {
    if (picture) {
        Vector2 position, size;
        // The counter was advanced at Start, so a value of 2 means this instance shows the logo.
        IntroPictureRect(picture->GetSize(), timeLeft, duration, show.introScreenCounter == 2, &position, &size);
        Renderer2D::DrawTexturedQuad(picture, &position, &size, 0xFFFFFFFF);
    }
    Renderer2D::DrawBlackOverlay(IntroFadeAlpha(timeLeft, duration));
}

LUMIVANE_REGISTER_EFFECT(CIntroScreen, CCIntroScreen, kIntroScreen);
