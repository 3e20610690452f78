/*
 * Brings up and tears down the graphics device from the DisplaySettings singleton. Create opens
 * the window, then the GPU device, sets the lasting render states, and builds the 2D effect, font,
 * ortho matrix and vertex layouts. Destroy undoes this only if Create got to its end. The view
 * values computed once in Create drive all later sizing: scales, the letterbox, view-sized targets
 * and text placement. Present draws the fade over the frame before presenting. SetRenderTexture
 * and RestoreRenderTarget pass a held surface between them and must be used in pairs.
 */
#include "render/graphics_device.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "assets/asset_source.h"
#include "assets/effect_file.h"
#include "assets/resource_ids.h"
#include "assets/texture.h"
#include "platform/gpu.h"
#include "platform/window.h"
#include "render/builtin_effects.h"
#include "render/renderer_2d.h"
#include "render/screen_overlay.h"
#include "render/text_font.h"

DisplaySettings& DisplaySettings::Get() {
    static DisplaySettings s_settings;
    return s_settings;
}

ViewValues ViewValues::FromSettings(const DisplaySettings& s) {
    ViewValues v;
    v.viewWidth = s.windowWidth;
    v.viewHeight = s.windowHeight;
    // With aspect index 0 the height shrinks by the window's width-to-height ratio: a 2000x1000
    // window gives 1000 / 2 = 500, letterboxed.
    if (s.aspectIndex == 0) v.viewHeight = s.windowHeight / (s.windowWidth / s.windowHeight);
    v.scaleX = s.windowWidth / s.virtualWidth;
    // The vertical scale uses the view's height, not the window's, so virtual coordinates land
    // inside the letterboxed picture.
    v.scaleY = v.viewHeight / s.virtualHeight;
    // One texel of the picture-sized targets (scene target, post chain).
    v.pixelRatio[0] = 1.0f / v.viewWidth;
    // For a view 2000 wide this is 0.0005.
    v.pixelRatio[1] = 1.0f / v.viewHeight;
    return v;
}

namespace GraphicsDevice {

static ViewValues s_view;
// Present overlays black at this alpha; 255 hides the picture fully until SetFade lowers it.
static uint8_t s_fadeLevel = 255;  // the first frames are black
static uint32_t s_clearColour = 0xFFFFFFFF;
static bool s_created = false;
static Matrix s_orthoMatrix;
static Gpu::Effect* s_effect2D = nullptr;
// Indexed by GetVertexDeclaration; filled by CreateVertexDeclarations, which runs last in Create.
static Gpu::VertexDeclaration* s_declarations[kVertexDeclarationCount] = {};
static FontHolder* s_font = nullptr;

// The ten shared vertex layouts (stream 0, usage index 0 throughout).
static void CreateVertexDeclarations() {
    using Gpu::DeclType;
    using Gpu::DeclUsage;
    using E = Gpu::VertexElement;
    // Offsets follow element sizes: Float3 is 12 bytes, Float4 16, Colour 4 and Float2 8. So in d7
    // the colour sits at 12, the normal at 16 and the texture coordinate at 28, a 36-byte vertex.
    const E position{0, DeclType::Float3, DeclUsage::Position, 0};
    const E positionT{0, DeclType::Float4, DeclUsage::PositionT, 0};
    const E d0[] = {position};
    const E d1[] = {position, {12, DeclType::Colour, DeclUsage::Colour, 0}};
    const E d2[] = {positionT, {16, DeclType::Colour, DeclUsage::Colour, 0}};
    const E d3[] = {
        position, {12, DeclType::Colour, DeclUsage::Colour, 0}, {16, DeclType::Float3, DeclUsage::Normal, 0}};
    const E d4[] = {position, {12, DeclType::Float2, DeclUsage::TexCoord, 0}};
    const E d5[] = {
        position, {12, DeclType::Colour, DeclUsage::Colour, 0}, {16, DeclType::Float2, DeclUsage::TexCoord, 0}};
    const E d6[] = {
        positionT, {16, DeclType::Colour, DeclUsage::Colour, 0}, {20, DeclType::Float2, DeclUsage::TexCoord, 0}};
    const E d7[] = {position,
                    {12, DeclType::Colour, DeclUsage::Colour, 0},
                    {16, DeclType::Float3, DeclUsage::Normal, 0},
                    {28, DeclType::Float2, DeclUsage::TexCoord, 0}};
    const E d8[] = {position, {12, DeclType::Float3, DeclUsage::Normal, 0}};
    const E d9[] = {
        position, {12, DeclType::Float3, DeclUsage::Normal, 0}, {24, DeclType::Float2, DeclUsage::TexCoord, 0}};
    const struct {
        const E* elements;
        unsigned count;
    } all[kVertexDeclarationCount] = {{d0, 1}, {d1, 2}, {d2, 2}, {d3, 3}, {d4, 2},
                                      {d5, 3}, {d6, 3}, {d7, 4}, {d8, 2}, {d9, 3}};
    // Each count must match its array's length, since only the count tells CreateVertexDeclaration
    // where the elements end.
    for (int i = 0; i < kVertexDeclarationCount; ++i)
        s_declarations[i] = Gpu::CreateVertexDeclaration(all[i].elements, all[i].count);
}

// Returns null when the font asset or its parsing fails; PrintText then draws nothing.
static FontHolder* CreateFont(int height) {
    AssetBytes bytes;
    if (!OpenAsset(kFontText, "RCDATA", "font", &bytes)) return nullptr;
    TextFont* font = CreateTextFont(bytes.data, bytes.size, height);
    if (!font) return nullptr;
    FontHolder* holder = new FontHolder;
    holder->font = font;
    return holder;
}

bool Create() {
    const DisplaySettings& settings = DisplaySettings::Get();
    s_view = ViewValues::FromSettings(settings);

    int width = static_cast<int>(settings.windowWidth);
    int height = static_cast<int>(settings.windowHeight);
    // Windowed (or when full screen falls back to a window): centred on the
    // primary display; a window larger than the display overhangs both edges
    // equally.
    int screenWidth, screenHeight;
    Platform::GetDisplaySize(&screenWidth, &screenHeight);
    int x = (screenWidth - width) / 2;
    // Example: a 2000-wide window on a 1920-wide display gives x = -40, overhanging 40 pixels on
    // each side.
    int y = (screenHeight - height) / 2;
    const char* error = nullptr;
    Platform::WindowDesc desc{"Lumivane - ZOPa", x, y, width, height, !settings.windowed, settings.vsync};
    // A window that cannot be made with the context requested in RequestWindowContext stops the
    // start.
    if (!Platform::CreateMainWindow(desc, &error)) {
        std::fprintf(stderr, "lumivane: cannot open the window with the OpenGL 3.3 core context the show needs: %s\n",
                     error);
        return false;
    }
    if (!Gpu::CreateDevice(width, height, &error)) {
        std::fprintf(stderr, "lumivane: cannot create the graphics device: %s\n", error);
        // The device failed, so the window is closed here; Destroy will not run because s_created
        // is still false.
        Platform::DestroyMainWindow();
        return false;
    }
    if (Gpu::PixelShaderMajor() < settings.requiredShaderMajor)
        Platform::WarningBox("This code won't run on your GPU", "");
    // The font scales with the view: a vertical scale of 2 gives a height of 48.
    s_font = CreateFont(static_cast<int>(s_view.scaleY * 24.0f));

    // The states that hold for the whole run unless a drawing module changes
    // them. Blending itself stays off.
    Gpu::SetRenderState(Gpu::kRsCullMode, Gpu::kCullCW);
    Gpu::SetRenderState(Gpu::kRsLighting, 0);
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaRef, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaFunc, Gpu::kCmpGreaterEqual);
    Gpu::SetRenderState(Gpu::kRsSrcBlend, Gpu::kBlendSrcAlpha);
    Gpu::SetRenderState(Gpu::kRsDestBlend, Gpu::kBlendInvSrcAlpha);
    Gpu::SetRenderState(Gpu::kRsBlendOp, Gpu::kBlendOpAdd);

    s_effect2D = CreateEffectFromMemory(kEffect2DSource);
    // Pixels of the view, origin top-left, y down.
    s_orthoMatrix = MatrixOrthoOffCenterRH(0.0f, s_view.viewWidth, s_view.viewHeight, 0.0f, 0.0f, 1.0f);
    Platform::ShowCursor(false);
    CreateVertexDeclarations();
    // Set only after every step above, so Destroy skips a Create that failed part way.
    s_created = true;
    return true;
}

void Destroy() {
    if (!s_created) return;
    // Layouts, font, overlays and the 2D effect are released before the device, and the window
    // last.
    for (Gpu::VertexDeclaration*& d : s_declarations) {
        Gpu::ReleaseVertexDeclaration(d);
        d = nullptr;
    }
    if (s_font) {
        DestroyTextFont(s_font->font);
        delete s_font;
        s_font = nullptr;
    }
    ReleaseScreenOverlays();
    Gpu::ReleaseEffect(s_effect2D);
    s_effect2D = nullptr;
    Gpu::DestroyDevice();
    Platform::DestroyMainWindow();
    s_created = false;
}

void ShowWindow(bool show) { Platform::ShowMainWindow(show); }

bool IsCreated() { return s_created; }

void Clear(uint32_t colour) { Gpu::Clear(Gpu::kClearTarget, colour, 0.0f); }
void ClearDepth(float depth) { Gpu::Clear(Gpu::kClearZBuffer, 0, depth); }

void Present() {
    // Level 0 skips the overlay. The level becomes the alpha of a black colour: 128 gives
    // 0x80000000.
    if (s_fadeLevel != 0) {
        // The quad adds half a pixel to its corners; starting half a pixel
        // before the window's corner makes it cover every pixel, the top
        // row and left column included.
        const DisplaySettings& display = DisplaySettings::Get();
        const Vector2 position(-0.5f, -0.5f), size(display.windowWidth, display.windowHeight);
        Renderer2D::DrawFullscreenFade(&position, &size, static_cast<uint32_t>(s_fadeLevel) << 24);
    }
    Gpu::Present();
}

const ViewValues& View() { return s_view; }

void SetSceneStates(uint32_t cullMode) {
    Gpu::SetRenderState(Gpu::kRsZEnable, 1);
    Gpu::SetRenderState(Gpu::kRsZWriteEnable, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaBlendEnable, 1);
    Gpu::SetRenderState(Gpu::kRsAlphaTestEnable, 1);
    Gpu::SetRenderState(Gpu::kRsCullMode, cullMode);
}

// For the 2000x1000 window above, (1000 - 500) / 2 = 250 pixels of band above and below.
float GetLetterboxHeight() { return (DisplaySettings::Get().windowHeight - s_view.viewHeight) * 0.5f; }

float LayoutTop() {
    Gpu::Surface* target = Gpu::GetRenderTarget();
    // The surface from Gpu::GetRenderTarget is released once it has been checked. Only the back
    // buffer has the letterbox band; a view-sized texture starts at 0.
    const bool backBuffer = Gpu::IsBackBuffer(target);
    Gpu::Release(target);
    return backBuffer ? GetLetterboxHeight() : 0.0f;
}

void SetFade(uint8_t level) { s_fadeLevel = level; }
uint8_t GetFade() { return s_fadeLevel; }
uint32_t* GetClearColour() { return &s_clearColour; }
void SetClearColour(uint32_t colour) { s_clearColour = colour; }

const Matrix& GetOrthoMatrix() { return s_orthoMatrix; }

Gpu::VertexDeclaration* GetVertexDeclaration(int index) {
    // Any index outside the ten layouts gives null.
    return index >= 0 && index < kVertexDeclarationCount ? s_declarations[index] : nullptr;
}

Gpu::Effect* GetEffect2D() { return s_effect2D; }

Gpu::Effect* CreateEffectFromResource(int resourceId, const char* name) { return LoadEffectResource(resourceId, name); }

Gpu::Effect* CreateEffectFromMemory(const char* source) {
    if (!source) return nullptr;
    // The text is taken up to its first null byte; a null source gives null.
    return Gpu::CreateEffect(source, std::strlen(source), "the effect text");
}

Texture* CreateViewTarget(Gpu::Format format) {
    return Texture::CreateRenderTarget(static_cast<unsigned>(s_view.viewWidth),
                                       static_cast<unsigned>(s_view.viewHeight), format);
}

Gpu::Surface* GetRenderTarget() { return Gpu::GetRenderTarget(); }

Gpu::Surface* SetRenderTexture(Texture* texture) {
    // The previous target is returned even when `texture` has no surface and nothing changed. It
    // must go to RestoreRenderTarget, which sets it back and releases it.
    Gpu::Surface* previous = Gpu::GetRenderTarget();
    if (texture && texture->surface) Gpu::SetRenderTarget(texture->surface);
    return previous;
}

void RestoreRenderTarget(Gpu::Surface* surface) {
    // A null surface is ignored, so a failed GetRenderTarget passes through harmlessly.
    if (!surface) return;
    Gpu::SetRenderTarget(surface);
    Gpu::Release(surface);
}

FontHolder* GetFont() { return s_font; }

void PrintText(FontHolder* font, const Vector2* position, uint32_t colour, const char* format, ...) {
    // One buffer for every call; formatting stops at its end, whatever the
    // format asks for.
    static char s_text[2048];
    // Any missing font, position or format draws nothing.
    if (!font || !font->font || !position || !format) return;
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(s_text, sizeof s_text, format, args);
    va_end(args);
    if (length < 0) return;
    // vsnprintf returns the length the whole text would have; a longer text is cut to the 2047
    // characters the buffer holds.
    size_t used = static_cast<size_t>(length) < sizeof s_text ? static_cast<size_t>(length) : sizeof s_text - 1;
    const float top = LayoutTop();
    // Virtual coordinates are scaled into view pixels and moved below the letterbox band; text is
    // clipped to the view's width and to the bottom of the picture.
    DrawTextFont(font->font, s_text, used, static_cast<int>(position->x * s_view.scaleX),
                 static_cast<int>(top + position->y * s_view.scaleY), static_cast<int>(s_view.viewWidth),
                 static_cast<int>(top + s_view.viewHeight), colour);
}

}  // namespace GraphicsDevice
