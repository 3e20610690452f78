/*
 * Holds the spike level at 1 from an effect's start until its end.
 */
#include "effects/spike_effect.h"

#include "effects/show_state.h"

void CSpikeEffect::Start(ShowState& show) { show.spikeTarget = 1.0f; }

void CSpikeEffect::End(ShowState& show) { show.spikeTarget = 0.0f; }

LUMIVANE_REGISTER_EFFECT(CSpikeEffect, CCSpikeEffect, kSpikeEffect);
