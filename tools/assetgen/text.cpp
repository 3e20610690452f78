/*
 * Wraps FreeType. TextInit loads one face per FontId into file-level globals that every other
 * function reads, so it must succeed before any text is measured or drawn; TextShutdown releases
 * them. Face sets the size on the shared face at each call, so styles can alternate freely between
 * sequential calls. MeasureText and ForEachGlyph use the same advance-plus-tracking rule, which
 * lets DrawText align text before rendering it. DrawText and RenderTextMask differ only in where
 * they blend each glyph's coverage.
 */
#include "text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstdio>

// Indexed by FontId, so the order must match the enum from kSans to kMono.
static const char* const kFontFiles[kFontCount] = {
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Regular.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSansNarrow-Bold.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf",
};

static FT_Library g_library;
static FT_Face g_faces[kFontCount];

bool TextInit() {
    if (FT_Init_FreeType(&g_library)) {
        std::fprintf(stderr, "assetgen: FreeType could not be initialised\n");
        return false;
    }
    // If a font fails, the faces already opened stay in g_faces, and TextShutdown still frees
    // them.
    for (int i = 0; i < kFontCount; ++i)
        if (FT_New_Face(g_library, kFontFiles[i], 0, &g_faces[i])) {
            std::fprintf(stderr, "assetgen: font %s is missing (install fonts-liberation)\n", kFontFiles[i]);
            return false;
        }
    return true;
}

void TextShutdown() {
    // Unopened entries are null, and each released handle is reset, so calling this a second time
    // does nothing.
    for (FT_Face& f : g_faces)
        if (f) FT_Done_Face(f), f = nullptr;
    if (g_library) FT_Done_FreeType(g_library), g_library = nullptr;
}

static FT_Face Face(const TextStyle& s) {
    FT_Face f = g_faces[s.font];
    // Size is given in 26.6 fixed point (size 28 becomes 1792) at 72 dpi, so one point equals one
    // pixel.
    FT_Set_Char_Size(f, 0, (FT_F26Dot6)std::lround(s.size * 64), 72, 72);
    return f;
}

float MeasureText(const TextStyle& s, const std::string& text) {
    FT_Face f = Face(s);
    float w = 0;
    for (unsigned char ch : text) {
        if (FT_Load_Char(f, ch, FT_LOAD_DEFAULT)) continue;
        // advance.x is in 26.6 units. Tracking is added after every glyph and the surplus after
        // the last is removed below, so "AB" with tracking 4 counts a single gap. Characters that
        // fail to load add nothing, and an empty string gives 0.
        w += f->glyph->advance.x / 64.0f + s.tracking;
    }
    return std::max(0.0f, w - s.tracking);
}

float CapHeight(const TextStyle& s) {
    FT_Face f = Face(s);
    // horiBearingY of "H" is its height above the baseline. If "H" cannot be loaded, the result
    // falls back to 0.7 of the size.
    if (FT_Load_Char(f, 'H', FT_LOAD_DEFAULT)) return s.size * 0.7f;
    return f->glyph->metrics.horiBearingY / 64.0f;
}

// Calls fn(bitmap, left, top) for every glyph of the text, pen starting at x = 0.
template <typename Fn>
static void ForEachGlyph(const TextStyle& s, const std::string& text, Fn fn) {
    FT_Face f = Face(s);
    FT_Stroker stroker = nullptr;
    if (s.stroke > 0) {
        FT_Stroker_New(g_library, &stroker);
        // The stroker radius is in 26.6 units: stroke times 32 is half the width in 1/64 pixels,
        // so the full outline is stroke pixels wide.
        FT_Stroker_Set(stroker, (FT_Fixed)std::lround(s.stroke * 32), FT_STROKER_LINECAP_ROUND,
                       FT_STROKER_LINEJOIN_ROUND, 0);
    }
    float pen = 0;
    for (unsigned char ch : text) {
        // Sub-pixel pen positions keep tracked capitals evenly spaced.
        const float frac = pen - std::floor(pen);
        // With pen at 12.4 the outline is shifted by 26/64 pixel; the integer 12 is added back
        // when the bitmap is placed.
        FT_Vector delta = {(FT_Pos)std::lround(frac * 64), 0};
        FT_Set_Transform(f, nullptr, &delta);
        if (FT_Load_Char(f, ch, FT_LOAD_NO_HINTING)) {
            continue;
        }
        FT_Glyph glyph;
        if (FT_Get_Glyph(f->glyph, &glyph) == 0) {
            // With destroy set to 1, each call replaces glyph with its result, first the stroked
            // border and then the bitmap, so a single FT_Done_Glyph frees it.
            if (stroker) FT_Glyph_Stroke(&glyph, stroker, 1);
            if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, 1) == 0) {
                FT_BitmapGlyph bg = (FT_BitmapGlyph)glyph;
                fn(bg->bitmap, (int)std::floor(pen) + bg->left, bg->top);
            }
            FT_Done_Glyph(glyph);
        }
        // The advance is read from the face's slot, because the glyph copy has been turned into a
        // bitmap.
        pen += f->glyph->advance.x / 64.0f + s.tracking;
    }
    // The transform stays on the shared face after this loop unless it is cleared, and later loads
    // in MeasureText would carry the last sub-pixel shift.
    FT_Set_Transform(f, nullptr, nullptr);
    if (stroker) FT_Stroker_Done(stroker);
}

void DrawText(Image& img, const TextStyle& s, const std::string& text, float x, float y, Rgba c, float align) {
    const float w = MeasureText(s, text);
    // With align 0.5, text 100 pixels wide at x 640 starts at 590.
    const float startX = x - w * align;
    const int ix = (int)std::floor(startX), iy = (int)std::lround(y);
    ForEachGlyph(s, text, [&](const FT_Bitmap& bm, int left, int top) {
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned q = 0; q < bm.width; ++q) {
                // Rows are read through pitch, which can be larger than width. top is the bitmap's
                // height above the baseline, so rows go downward from iy minus top.
                const float cov = bm.buffer[r * bm.pitch + q] / 255.0f;
                BlendPixel(img, ix + left + (int)q, iy - top + (int)r, c, cov);
            }
    });
}

Image RenderTextMask(const TextStyle& s, const std::string& text, int& originX, int& originY) {
    const float w = MeasureText(s, text);
    // For size 28 with no stroke, pad is 16, the picture is 77 pixels high and the baseline lands
    // at row 47. The layer starts transparent, so alpha carries the coverage.
    const int pad = (int)std::ceil(s.size * 0.5f + s.stroke + 2);
    Image out((int)std::ceil(w) + pad * 2, (int)std::ceil(s.size * 1.6f) + pad * 2);
    originX = pad;
    originY = pad + (int)std::ceil(s.size * 1.1f);
    ForEachGlyph(s, text, [&](const FT_Bitmap& bm, int left, int top) {
        for (unsigned r = 0; r < bm.rows; ++r)
            for (unsigned q = 0; q < bm.width; ++q)
                BlendPixel(out, originX + left + (int)q, originY - top + (int)r, kWhite,
                           bm.buffer[r * bm.pitch + q] / 255.0f);
    });
    return out;
}
