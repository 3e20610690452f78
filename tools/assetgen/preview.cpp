/*
 * Rasterises a triangle mesh on the CPU into a float image. Vertices are turned about y by
 * view.turn, moved into a camera frame built from eye and target, and projected with a fixed
 * 60-degree vertical field into a per-vertex cache. Triangles are then culled when back-facing or
 * too near, filled pixel by pixel with perspective-correct interpolation, and depth-tested against
 * a z-buffer of view distances. Each pixel adds environment reflection scaled by bilinear AO from
 * the texture, diffuse light from a fixed direction and a specular highlight.
 */
#include "preview.h"

#include <cmath>

#include "cubemap.h"

namespace {

// Orthonormal camera frame; vertices are expressed in it by dotting with each axis.
struct Basis {
    V3 x, y, z;  // camera right, up, backward (world)
};

// Rotation about the y axis by a radians, with y left unchanged.
V3 TurnY(V3 p, float a) {
    // Row-vector rotation of the show: x' = x c - z s, z' = x s + z c.
    const float c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.z * s, p.y, p.x * s + p.z * c};
}

// Cached per vertex, so a vertex shared by several triangles is transformed only once.
struct ScreenVertex {
    float sx, sy, depth;  // pixels, view distance
    V3 vpos, vnrm;
    float u, v, ao;
};

}  // namespace

Image RenderPreview(const MeshData& mesh, const std::vector<float>& aoTex, int aoSize, const PreviewView& view) {
    Image img(view.width, view.height, view.clear);
    // Holds the nearest view distance drawn so far at each pixel; 1e30 means empty.
    std::vector<float> zbuf((size_t)view.width * view.height, 1e30f);
    Basis cam;
    cam.z = Normalize(view.eye - view.target);
    // World up crossed with the backward axis gives the right axis; since z and x are orthonormal,
    // their cross product y is already unit length.
    cam.x = Normalize(Cross({0, 1, 0}, cam.z));
    cam.y = Cross(cam.z, cam.x);
    // Half of the 60-degree vertical field; the horizontal extent is widened by the aspect ratio.
    const float tanHalf = std::tan(30.0f * 3.1415927f / 180.0f);
    const float aspect = (float)view.width / view.height;

    std::vector<ScreenVertex> sv(mesh.pos.size());
    for (size_t i = 0; i < mesh.pos.size(); ++i) {
        // Positions are turned and then offset by the eye; normals get the same turn but no
        // translation.
        const V3 w = TurnY(mesh.pos[i], view.turn) - view.eye;
        const V3 vp = {Dot(w, cam.x), Dot(w, cam.y), Dot(w, cam.z)};
        const V3 wn = TurnY(mesh.nrm[i], view.turn);
        ScreenVertex& s = sv[i];
        s.vpos = vp;
        s.vnrm = {Dot(wn, cam.x), Dot(wn, cam.y), Dot(wn, cam.z)};
        // The camera looks down its negative z axis, so view distance is -z.
        s.depth = -vp.z;
        // The clamp keeps vertices at or behind the eye from dividing by zero; their triangles are
        // dropped by the near-plane test below.
        const float inv = 1.0f / std::max(-vp.z, 1e-4f);
        // A point on the view axis lands at width / 2, which is 320 for the default 640.
        s.sx = (vp.x * inv / (tanHalf * aspect) + 1) * 0.5f * view.width;
        // y is flipped because screen rows grow downwards.
        s.sy = (1 - vp.y * inv / tanHalf) * 0.5f * view.height;
        s.u = mesh.uv[i * 2];
        s.v = mesh.uv[i * 2 + 1];
    }
    // The light is dotted with view-space normals, so it is fixed relative to the camera.
    const V3 light = Normalize({0.25f, 0.5f, 0.25f});
    // Bilinear AO lookup with wrapping: texel centres sit at half-integers, so u = 0 with aoSize
    // 256 gives x = -0.5, x0 = -1 wrapping to 255 and fx = 0.5, blending the last and first
    // columns equally.
    auto aoAt = [&](float u, float v) {
        const float x = u * aoSize - 0.5f, y = v * aoSize - 0.5f;
        const int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
        const float fx = x - x0, fy = y - y0;
        float acc = 0;
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int xx = ((x0 + i) % aoSize + aoSize) % aoSize, yy = ((y0 + j) % aoSize + aoSize) % aoSize;
                acc += aoTex[(size_t)yy * aoSize + xx] * (i ? fx : 1 - fx) * (j ? fy : 1 - fy);
            }
        return acc;
    };
    for (size_t t = 0; t < mesh.tri.size(); t += 3) {
        const ScreenVertex& a = sv[mesh.tri[t]];
        const ScreenVertex& b = sv[mesh.tri[t + 1]];
        const ScreenVertex& c = sv[mesh.tri[t + 2]];
        if (a.depth < 0.1f || b.depth < 0.1f || c.depth < 0.1f) continue;  // behind the near plane
        // Screen y grows downwards: front faces (counter-clockwise as seen)
        // have a negative signed area here.
        const float area = (b.sx - a.sx) * (c.sy - a.sy) - (c.sx - a.sx) * (b.sy - a.sy);
        if (area >= 0) continue;
        const bool red = mesh.mat[t / 3] == 1;
        // Screen bounding box of the triangle, clamped to the image; pixels are tested at their
        // centres.
        const int minX = std::max(0, (int)std::floor(std::min({a.sx, b.sx, c.sx})));
        const int maxX = std::min(view.width - 1, (int)std::ceil(std::max({a.sx, b.sx, c.sx})));
        const int minY = std::max(0, (int)std::floor(std::min({a.sy, b.sy, c.sy})));
        const int maxY = std::min(view.height - 1, (int)std::ceil(std::max({a.sy, b.sy, c.sy})));
        for (int y = minY; y <= maxY; ++y)
            for (int x = minX; x <= maxX; ++x) {
                const float px = x + 0.5f, py = y + 0.5f;
                // Edge functions divided by the signed area give barycentric weights; since
                // front-face area is negative, inside pixels still get weights that are all
                // non-negative.
                float l0 = ((b.sx - px) * (c.sy - py) - (c.sx - px) * (b.sy - py)) / area;
                float l1 = ((c.sx - px) * (a.sy - py) - (a.sx - px) * (c.sy - py)) / area;
                float l2 = 1 - l0 - l1;
                if (l0 < 0 || l1 < 0 || l2 < 0) continue;
                // Perspective-correct weights.
                const float w0 = l0 / a.depth, w1 = l1 / b.depth, w2 = l2 / c.depth, ws = w0 + w1 + w2;
                // Depth is the reciprocal of the interpolated 1/depth, and the k weights
                // normalised by ws interpolate attributes correctly under perspective.
                const float depth = 1.0f / ws;
                float& zb = zbuf[(size_t)y * view.width + x];
                // The nearer surface wins; at equal depth the triangle drawn first is kept.
                if (depth >= zb) continue;
                zb = depth;
                const float k0 = w0 / ws, k1 = w1 / ws, k2 = w2 / ws;
                const V3 n = Normalize(a.vnrm * k0 + b.vnrm * k1 + c.vnrm * k2);
                const V3 vp = a.vpos * k0 + b.vpos * k1 + c.vpos * k2;
                const float u = a.u * k0 + b.u * k1 + c.u * k2, v = a.v * k0 + b.v * k1 + c.v * k2;
                const float ao = aoAt(u, v);
                // The eye sits at the view-space origin, so e points from the surface to the eye
                // and refl is that direction mirrored about the normal.
                const V3 e = Normalize(-vp);
                const V3 refl = n * (2 * Dot(e, n)) - e;
                const Rgba env = EnvironmentColour(refl.x, refl.y, refl.z);
                const float nl = std::clamp(Dot(n, light), 0.0f, 1.0f);
                const V3 r = Normalize(n * (2 * nl) - light);
                // Phong highlight with exponent 32, multiplied by nl so it vanishes on faces
                // turned from the light.
                const float specular = std::pow(std::clamp(Dot(r, e), 0.0f, 1.0f), 32.0f) * nl;
                // Material 1 has a pure red diffuse colour; the body is a dark grey at 0.2.
                const float dr = red ? 1.0f : 0.2f, dg = red ? 0.0f : 0.2f, db = red ? 0.0f : 0.2f;
                float* p = img.at(x, y);
                // Environment light is clamped per channel, halved, lifted by 0.1 and darkened by
                // AO; the diffuse and specular terms are added unclamped, so channels may exceed
                // 1.
                p[0] = (std::min(env.r, 1.0f) * 0.5f + 0.1f) * ao + dr * nl + specular;
                p[1] = (std::min(env.g, 1.0f) * 0.5f + 0.1f) * ao + dg * nl + specular;
                p[2] = (std::min(env.b, 1.0f) * 0.5f + 0.1f) * ao + db * nl + specular;
                p[3] = 1;
            }
    }
    return img;
}
