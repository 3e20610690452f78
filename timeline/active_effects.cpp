/*
 * Owns the running CEffect pointers in a list kept sorted by order. Start makes an effect through
 * the factory registry, starts it and adds it. Tick runs each effect and then its children, and
 * only afterwards ends and deletes the retired ones. Clear ends and deletes everything; the
 * destructor and move assignment delete without calling End.
 */
#include "timeline/active_effects.h"

#include <utility>

#include "timeline/effect.h"

ActiveEffects::~ActiveEffects() { DeleteAll(); }

ActiveEffects::ActiveEffects(ActiveEffects&& other) noexcept : m_effects(std::move(other.m_effects)) {
    // A moved-from list is valid but unspecified; clearing it makes sure the other's destructor
    // deletes nothing twice.
    other.m_effects.clear();
}

ActiveEffects& ActiveEffects::operator=(ActiveEffects&& other) noexcept {
    if (this != &other) {
        DeleteAll();
        m_effects = std::move(other.m_effects);
        other.m_effects.clear();
    }
    return *this;
}

void ActiveEffects::DeleteAll() {
    for (CEffect* effect : m_effects) delete effect;
    m_effects.clear();
}

CEffect* ActiveEffects::Start(int classId, uint32_t order, float duration, ShowState& show) {
    CEffect* effect = CreateEffect(classId, order, duration);
    if (!effect) return nullptr;
    effect->Start(show);
    Add(effect);
    return effect;
}

void ActiveEffects::Add(CEffect* effect) {
    m_effects.push_back(effect);
    // std::list::sort is a stable merge sort.
    m_effects.sort([](const CEffect* a, const CEffect* b) { return a->order < b->order; });
}

static void Run(CEffect* effect, const FrameContext& frame, ShowState& show, bool draw) {
    effect->Update(frame, show);
    if (draw) effect->Render(frame, show);
}

void ActiveEffects::Tick(const FrameContext& frame, ShowState& show, bool draw) {
    // Effects retire themselves during the walk; nothing leaves until it ends.
    for (CEffect* effect : m_effects) {
        Run(effect, frame, show, draw);
        for (CEffect* child : effect->children) Run(child, frame, show, draw);
    }
    for (auto it = m_effects.begin(); it != m_effects.end();) {
        CEffect* effect = *it;
        if (!effect->retired) {
            ++it;
            continue;
        }
        // The effect is taken out of every children list before the delete, so no parent is left
        // holding a dangling pointer.
        for (CEffect* other : m_effects) other->children.remove(effect);
        it = m_effects.erase(it);
        // End runs after the erase, so it sees the list without this effect.
        effect->End(show);
        delete effect;
    }
}

void ActiveEffects::Clear(ShowState& show) {
    // Taken out first: an End sees the list without the effects going.
    std::list<CEffect*> leaving = std::move(m_effects);
    // The moved-from list has an unspecified state, so it is emptied explicitly.
    m_effects.clear();
    for (CEffect* effect : leaving) {
        effect->End(show);
        delete effect;
    }
}

CEffect* ActiveEffects::FindClass(int classId) const {
    for (CEffect* effect : m_effects)
        if (effect->classId == classId) return effect;
    return nullptr;
}
