// The running effects, kept sorted by `order` (stable: equal keys stay in the
// order they were added). A value of the show's state: it owns its effects,
// and assigning a fresh one deletes them.
#pragma once
#include <cstdint>
#include <list>

#include "timeline/frame_context.h"

class CEffect;
struct ShowState;

class ActiveEffects {
public:
    ActiveEffects() = default;
    ~ActiveEffects();
    ActiveEffects(ActiveEffects&& other) noexcept;
    // Deletes this list's effects (without End: the state they would give
    // back is being replaced too) and takes the other's.
    ActiveEffects& operator=(ActiveEffects&& other) noexcept;
    ActiveEffects(const ActiveEffects&) = delete;
    ActiveEffects& operator=(const ActiveEffects&) = delete;

    // A new effect of that class, started on `show` and added; null (and
    // nothing added) when no factory has the id.
    CEffect* Start(int classId, uint32_t order, float duration, ShowState& show);
    // Takes ownership and re-sorts.
    void Add(CEffect* effect);
    // Updates every effect (and its children) in order, each followed by its
    // Render when the frame is drawn; then the retired ones End and are
    // deleted, and leave every parent's children.
    void Tick(const FrameContext& frame, ShowState& show, bool draw = true);
    // Ends and deletes every effect now.
    void Clear(ShowState& show);
    int Count() const { return static_cast<int>(m_effects.size()); }
    bool IsClassActive(int classId) const { return FindClass(classId) != nullptr; }
    // The first active effect of that class, or null.
    CEffect* FindClass(int classId) const;

private:
    void DeleteAll();
    std::list<CEffect*> m_effects;
};
