/*
 * Holds the show's RGB split target at 1 from Start until End sets it back to 0.
 */
#include "effects/fuzz_effect.h"

#include "effects/show_state.h"

void CFuzzEffect::Start(ShowState& show) { show.rgbSplitTarget = 1.0f; }

void CFuzzEffect::End(ShowState& show) { show.rgbSplitTarget = 0.0f; }

LUMIVANE_REGISTER_EFFECT(CFuzzEffect, CCFuzzEffect, kFuzzEffect);
