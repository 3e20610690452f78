/*
 * Draws a metaball mesh, optionally after the wire cube around its grid. DrawMetaballField draws
 * the cube's edges as lines, then passes the field's vertex and index arrays to DrawMetaMesh,
 * which issues one indexed triangle-list draw per pass of the effect.
 */
#include "render/metaball_draw.h"

#include "platform/gpu.h"
#include "render/graphics_device.h"
#include "render/renderer_2d.h"
#include "render/vertex_declarations.h"

void DrawMetaballField(const MetaballField& field, Gpu::Effect* effect, bool drawBox) {
    if (drawBox) {
        // The twelve edges of the grid's cube, from -1 to N x cellSize - 1.
        const float lo = -1.0f, hi = field.CellsPerAxis() * field.CellSize() - 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            for (int i = 0; i < 4; ++i) {
                float a[3], b[3];
                // Each edge runs along `axis`; bits 0 and 1 of i put the other two axes u and v at
                // lo or hi, giving four parallel edges per axis. Axis 0 with i = 3 runs from (lo,
                // hi, hi) to (hi, hi, hi).
                const int u = (axis + 1) % 3, v = (axis + 2) % 3;
                a[axis] = lo;
                b[axis] = hi;
                a[u] = b[u] = (i & 1) ? hi : lo;
                a[v] = b[v] = (i & 2) ? hi : lo;
                const Vector3 start(a[0], a[1], a[2]), end(b[0], b[1], b[2]);
                Renderer2D::DrawLine(&start, &end, 0x80ffffffu);
            }
        }
    }
    DrawMetaMesh(effect, field.Vertices(), field.VertexCount(), field.Indices(), field.IndexCount());
}

void DrawMetaMesh(Gpu::Effect* effect, const MetaVertex* vertices, int vertexCount, const uint16_t* indices,
                  int indexCount) {
    if (!effect || vertexCount <= 0 || indexCount < 3) return;
    Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosNormal));
    Gpu::ForEachPass(effect, [&] {
        // The draw covers indexCount / 3 triangles, so one or two trailing indices are ignored: 8
        // indices draw 2 triangles.
        Gpu::DrawIndexedPrimitiveUP(Gpu::kTriangleList, 0, static_cast<unsigned>(vertexCount),
                                    static_cast<unsigned>(indexCount / 3), indices, vertices, sizeof(MetaVertex));
    });
}
