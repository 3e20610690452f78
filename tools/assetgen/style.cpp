/*
 * Holds the shared drawing helpers for the show's look: colour tweaks, the backdrop, the vane
 * emblem, HUD labels and the screen canvas. Backdrop works in a fixed order: it shades every pixel
 * from a light pool and noise, draws the grid lines over that, then applies vignette and grain
 * last, so both also touch the grid. DrawVaneMark builds the emblem from rings, a hub disc, blades
 * made of short line segments, and ticks. Label and ScreenCanvas are thin wrappers around DrawText
 * and Composite.
 */
#include "style.h"

#include <algorithm>
#include <cmath>

#include "draw.h"

Rgba Scale(Rgba c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Rgba WithAlpha(Rgba c, float a) { return {c.r, c.g, c.b, a}; }

void Backdrop(Image& img, uint32_t seed, float gridAlpha) {
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            // A cold pool of light above the centre, falling off into black.
            const float dx = (x - img.w * 0.5f) / img.w, dy = (y - img.h * 0.38f) / img.h;
            // Gaussian pool centred at (0.5 w, 0.38 h) and tighter vertically (factor 5 against
            // 3). At its centre pool is 1, so k runs from 1.225 to 1.675 with the noise; far from
            // it pool nears 0 and k settles at 0.55.
            const float pool = std::exp(-(dx * dx * 3.0f + dy * dy * 5.0f));
            const float n = Fbm(x / 260.0f, y / 260.0f, 4, seed) * 0.5f + 0.5f;
            float* p = img.at(x, y);
            const float k = 0.55f + 0.9f * pool * (0.75f + 0.5f * n);
            p[0] = kDeep.r * k;
            p[1] = kDeep.g * k * 1.05f;
            p[2] = kDeep.b * k * 1.1f + 0.012f * pool;
            p[3] = 1.0f;
        }
    // Fine grid, every 40 pixels, brighter each 5th line.
    const Rgba grid = WithAlpha(kCyan, gridAlpha);
    // The lines are 1 pixel wide. Every fifth one (x a multiple of 200, such as 0, 200 or 400)
    // gets 1.8 times the alpha; the rows below follow the same rule.
    for (int x = 0; x < img.w; x += 40)
        FillRect(img, (float)x, 0, x + 1.0f, (float)img.h,
                 WithAlpha(kCyan, (x % 200 == 0) ? gridAlpha * 1.8f : gridAlpha));
    for (int y = 0; y < img.h; y += 40)
        FillRect(img, 0, (float)y, (float)img.w, y + 1.0f,
                 WithAlpha(kCyan, (y % 200 == 0) ? gridAlpha * 1.8f : gridAlpha));
    (void)grid;
    Vignette(img, 0.85f, 0.3f, 1.25f);
    // The seed is xored so the grain does not reuse the noise pattern of the Fbm above.
    Grain(img, 0.018f, seed ^ 0x51ed27u);
}

void DrawVaneMark(Image& img, float cx, float cy, float r, Rgba c, float lw) {
    Ring(img, cx, cy, r, lw, c);
    Ring(img, cx, cy, r * 0.22f, lw, c);
    Disc(img, cx, cy, r * 0.07f, c);
    // Five blades: each a curved stroke from the hub to the rim.
    const int blades = 5;
    for (int b = 0; b < blades; ++b) {
        // Blades are 72 degrees apart, and the -90 degree offset makes the first one start
        // straight up (image y grows downward).
        const float a0 = b * 6.2831853f / blades - 1.5707963f;
        float px = cx + std::cos(a0) * r * 0.22f, py = cy + std::sin(a0) * r * 0.22f;
        const int steps = 24;
        // Over 24 segments the radius grows linearly from the hub ring (0.22 r) to the rim (r),
        // and the angle sweeps 0.95 t squared radians. The stroke thins from 1.6 lw at the hub to
        // lw at the rim.
        for (int i = 1; i <= steps; ++i) {
            const float t = (float)i / steps;
            const float rr = r * (0.22f + 0.78f * t);
            const float a = a0 + 0.95f * t * t;  // the blade bends as it reaches out
            const float qx = cx + std::cos(a) * rr, qy = cy + std::sin(a) * rr;
            Line(img, px, py, qx, qy, lw * (1.0f + 0.6f * (1 - t)), c);
            px = qx;
            py = qy;
        }
    }
    // Four ticks outside the rim, like a sight.
    for (int k = 0; k < 4; ++k) {
        const float a = k * 1.5707963f;
        // Ticks sit at 0, 90, 180 and 270 degrees, each running radially from 1.08 r to 1.2 r.
        Line(img, cx + std::cos(a) * r * 1.08f, cy + std::sin(a) * r * 1.08f, cx + std::cos(a) * r * 1.2f,
             cy + std::sin(a) * r * 1.2f, lw, c);
    }
}

void Label(Image& img, const std::string& text, float x, float y, Rgba c, float size, float align) {
    TextStyle s;
    s.font = kMono;
    s.size = size;
    // Tracking is a quarter of the size, so the default size of 12 spaces letters 3 extra pixels
    // apart.
    s.tracking = size * 0.25f;
    DrawText(img, s, text, x, y, c, align);
}

Image ScreenCanvas(const Image& content) {
    Image out(2048, 1024, {0, 0, 0, 1});
    Composite(out, content, 0, 0);
    return out;
}
