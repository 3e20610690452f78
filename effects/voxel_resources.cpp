/*
 * Makes and frees the data the voxel-cloud shots share, held in one static VoxelResources reached
 * through Get. CreateVoxelResources first releases what an earlier start-up made. It then builds
 * the slice stack, normal map, kernel and particle grid, and leaves in `unavailable` the first
 * reason the cloud cannot be drawn, or null. ReleaseVoxelResources deletes the textures and sets a
 * reason again.
 */
#include "effects/voxel_resources.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "assets/texture.h"
#include "core/tweaks.h"
#include "platform/gpu.h"
#include "timeline/effect.h"

VoxelResources& VoxelResources::Get() {
    // Built on the first call; the particle grid alone is 32,768 × 20 = 655,360 bytes.
    static VoxelResources resources;
    return resources;
}

GaussianKernel BuildGaussianKernel(float sigma) {
    GaussianKernel kernel;
    // Three sigmas less one texel: 8 for sigma 3.
    if (sigma > 0.0f) kernel.radius = static_cast<int>(std::floor(3.0f * sigma)) - 1;
    // A sigma under a third gives a negative radius: sigma 0.2 gives floor(0.6) - 1 = -1, clamped
    // to 0.
    if (kernel.radius < 0) kernel.radius = 0;
    const int size = 2 * kernel.radius + 1;
    kernel.offsets.resize(size);
    kernel.weights.resize(size);
    if (kernel.radius == 0) {
        kernel.weights[0] = 1.0f;  // no neighbours: the centre alone, whatever sigma was
        return kernel;
    }
    const float norm = 1.0f / (sigma * std::sqrt(2.0f * 3.14159265f));
    float sum = 0.0f;
    for (int i = 0; i < size; ++i) {
        const float x = static_cast<float>(i - kernel.radius);
        kernel.offsets[i] = x;
        kernel.weights[i] = std::exp(-x * x / (2.0f * sigma * sigma)) * norm;
        sum += kernel.weights[i];
    }
    // The tails past ±radius are cut off, so the raw sum is under 1; dividing makes the weights
    // sum to 1.
    for (float& w : kernel.weights) w /= sum;
    return kernel;
}

int BallsReachingRows(const Vector3* balls, float level, int slice, int firstRow, int endRow, Vector3* out) {
    if (!(level > 0.0f)) return 0;
    const double z = static_cast<double>(slice) / kVoxelGrid, reach = static_cast<double>(level) + 1e-3;
    // The centres of the first and last rows: firstRow 16 and endRow 32 give y0 = 15.5 / 32 and y1
    // = 30.5 / 32.
    const double y0 = (firstRow - 0.5) / kVoxelGrid, y1 = (endRow - 1.5) / kVoxelGrid;
    int count = 0;
    for (int i = 0; i < kVoxelBalls; ++i) {
        const double y = balls[i].y;
        // dy is the ball's distance from the band's y span, 0 inside it. Leaving x out only
        // shortens the distance, so no ball that reaches is dropped.
        const double dy = y < y0 ? y0 - y : (y > y1 ? y - y1 : 0.0), dz = balls[i].z - z;
        if (dy * dy + dz * dz < reach * reach) out[count++] = balls[i];
    }
    return count;
}

void BuildNormalMap(float* texels, unsigned rowFloats) {
    constexpr float kCentre = kNormalMapSize / 2, kRadius = kNormalMapSize / 2;
    for (int row = 0; row < kNormalMapSize; ++row) {
        for (int column = 0; column < kNormalMapSize; ++column) {
            const float d =
                Distance(Vector2(static_cast<float>(column), static_cast<float>(row)), Vector2(kCentre, kCentre));
            // Texels outside the disc keep what the caller put there; CreateNormalMap zeroes them
            // first.
            if (d >= kRadius) continue;
            // A dome at 1 in the centre and 0 at the rim: texel (96, 64) lies 32 away, giving
            // (0.5, 0, 0.5), about (0.71, 0, 0.71) once normalised.
            Vector3 n((column - kCentre) / kRadius, (row - kCentre) / kRadius, 1.0f - d / kRadius);
            n.Normalize();
            float* texel = texels + static_cast<size_t>(row) * rowFloats + static_cast<size_t>(column) * 4;
            texel[0] = n.x;
            texel[1] = n.y;
            texel[2] = n.z;
        }
    }
}

void FillParticleGrid(VoxelParticle* particles) {
    constexpr float kStep = 1.0f / kVoxelGrid;
    for (int k = 0; k < kVoxelGrid; ++k) {
        for (int e = 0; e < kVoxelGrid; ++e) {
            for (int n = 0; n < kVoxelGrid; ++n) {
                // Slice-major, matching the stack's rows, so one point-list draw covers every
                // voxel.
                VoxelParticle& p = particles[k * kVoxelSliceParticles + e * kVoxelGrid + n];
                p.position = Vector3(n * kStep - 0.5f, e * kStep, k * kStep - 0.5f);
                p.u = n * kStep;
                // Slice k's rows start at 32 k of 1024: k = 1, e = 0 gives v = 32 / 1024 =
                // 0.03125.
                p.v = static_cast<float>(k * kVoxelGrid + e) / static_cast<float>(kVoxelGrid * kVoxelGrid);
            }
        }
    }
}

// The normal map, zeros outside the disc: a new texture's contents are
// undefined, and the sprites take their round outline from those zeros.
static Texture* CreateNormalMap() {
    Texture* map = Texture::Create(kNormalMapSize, kNormalMapSize, Gpu::kFormatA32B32G32R32F);
    int bytesPerPixel = 0;
    uint8_t* bits = map->Lock(&bytesPerPixel);
    if (!bits || bytesPerPixel != 4 * sizeof(float)) return map;  // no texture: the check below says so
    std::memset(bits, 0, static_cast<size_t>(map->width) * map->height * bytesPerPixel);
    BuildNormalMap(reinterpret_cast<float*>(bits), map->width * 4);
    map->Unlock();
    return map;
}

bool CreateVoxelResources() {
    VoxelResources& r = VoxelResources::Get();
    // Releasing first keeps a repeated start-up from leaking the earlier textures.
    ReleaseVoxelResources();  // a second start-up makes everything afresh
    r.sliceStack = Texture::CreateRenderTarget(kVoxelGrid, kVoxelGrid * kVoxelGrid, Gpu::kFormatR32F);
    const bool stackMade = r.sliceStack->texture && r.sliceStack->surface;
    RegisterTweak("s_fVoxLevel", &r.voxLevel, 0.001f, 0.0f, 3.4028235e38f, false);
    r.normalMap = CreateNormalMap();
    r.blur = BuildGaussianKernel(3.0f);
    FillParticleGrid(r.particles);

    // Checked in this order, so only the first failing condition is reported.
    if (!stackMade)
        r.unavailable = "this context cannot render into float (R32F) targets";
    else if (Gpu::VertexTextureUnits() < 1)
        r.unavailable = "vertex stages cannot read textures on this context";
    else if (!r.normalMap->texture)
        r.unavailable = "its float (A32B32G32R32F) normal map cannot be made";
    else
        r.unavailable = nullptr;
    if (r.unavailable) std::fprintf(stderr, "lumivane: the voxel cloud will not be drawn: %s\n", r.unavailable);
    return !r.unavailable;
}

void ReleaseVoxelResources() {
    VoxelResources& r = VoxelResources::Get();
    r.blur = GaussianKernel{};
    DeleteTexture(r.normalMap);
    DeleteTexture(r.spriteTarget);
    DeleteTexture(r.sliceStack);
    // A non-null reason makes Render return early, so no shot uses the freed textures.
    r.unavailable = "its resources have been released";
}

LUMIVANE_REGISTER_EFFECT_RESOURCES(CreateVoxelResources, ReleaseVoxelResources);
