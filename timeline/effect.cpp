/*
 * Counts each effect's lifetime down and calls Finish once. It also walks the registered resource
 * pairs and factories to create, release or make effects by class id.
 */
#include "timeline/effect.h"

void CEffect::Finish() { Retire(); }

void CEffect::Update(const FrameContext& frame, ShowState& /*show*/) {
    timeLeft = timeLeft - frame.step;
    // A NaN lifetime never finishes: the comparison is false.
    if (timeLeft <= 0.0f && !finished) {
        // The flag guards Finish, because timeLeft keeps falling on every later frame.
        finished = true;
        Finish();
    }
}

void CreateEffectResources() {
    for (CEffectResources* r = CEffectResources::Head(); r; r = r->Next()) r->create();
}

void ReleaseEffectResources() {
    for (CEffectResources* r = CEffectResources::Head(); r; r = r->Next()) r->release();
}

CEffect* CreateEffect(int classId, uint32_t order, float duration) {
    CEffectClass* factory = CEffectClass::Head();
    while (factory && factory->GetClassId() != classId) factory = factory->Next();
    if (!factory) return nullptr;
    CEffect* effect = factory->Create();
    effect->timeLeft = duration;
    effect->classId = classId;
    effect->duration = duration;
    effect->order = order;
    return effect;
}
