// Drawing the metaball meshes. The field itself lives in core/ (it is
// maths); drawing needs the device's vertex declarations and Renderer2D's
// lines, which belong here.
#pragma once
#include <cstdint>

#include "core/metaballs.h"

namespace Gpu {
class Effect;
}

// Draws the field's last mesh with the effect's current technique and
// parameters (every pass), after queueing the grid cube's twelve edges as
// lines of 0x80ffffff when drawBox is set.
void DrawMetaballField(const MetaballField& field, Gpu::Effect* effect, bool drawBox);

// The same draw for any mesh in this layout (the meta writer's frozen
// letters). Nothing is drawn for a null effect or fewer than 3 indices.
void DrawMetaMesh(Gpu::Effect* effect, const MetaVertex* vertices, int vertexCount, const uint16_t* indices,
                  int indexCount);
