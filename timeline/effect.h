// The effect base class and the self-registering effect factories.
//
// Every visual element is a CEffect that lives for a number of seconds, gets
// Update and Render once per frame, and then removes itself. The timeline
// makes effects by class id (CreateEffect) and starts them on the show's
// state (ActiveEffects::Start).
//
// The recipe for a new effect, step by step (effects/cylinders.cpp is the
// model to copy):
//
// 1. Register it. One file, effects/my_effect.cpp (and its header), ending in
//        LUMIVANE_REGISTER_EFFECT(CMyEffect, CCMyEffect, kMyEffect);
//    and its line in the script (timeline/timeline.cpp) with a class id of
//    its own, added to EffectClassId below. Nothing else needs an edit: the
//    build picks up the file and the factory registers itself.
// 2. Construct: look up what it needs by name from the catalogue
//    (GetTexture(kTexGrid), GetEffect(kFxScene), GetMesh(kMeshHead): ids in
//    assets/resource_ids.h; null when missing, so draw nothing then). Own
//    what you create (a view-sized target: GraphicsDevice::CreateViewTarget)
//    and free it in the destructor (DeleteTexture).
// 3. Start(show): take what the show's progress hands each new instance (the
//    next picture of a cycle, draws from a generator). Progress that outlives
//    one instance is a field of ShowState (effects/show_state.h), never a
//    global: a jump back to the start assigns a fresh ShowState, and the
//    field is back as at start-up with nothing else to do.
// 4. Update(frame, show): call CEffect::Update first (it counts the lifetime
//    down by frame.step and retires the effect when it runs out), then move
//    everything on: by frame.step, to frame.animationTime (continuous
//    motion), or against frame.showTime (cuts on the music). timeLeft counts
//    down from duration: 1 - timeLeft / duration is how far in the effect is.
//    Place the camera (SetPosition, SetTarget) here. Keep per-frame work free
//    of heap allocations.
// 5. Render(frame, show) const: draw what Update left and change nothing:
//    the show also runs frames without drawing them (a capture's frames
//    before --from, jumps while playing), and then Render is not called.
//    2D: Renderer2D's quads and BitmapFont in the 1280x720 layout space,
//    straight into the scene target. 3D through the post-processing chain:
//        PostProcessChain::BeginScene(0x00000000);
//        GraphicsDevice::SetSceneStates(Gpu::kCullCW);  // depth, blend, cull
//        SetCameraMatrices(effect, GetActiveCamera());  // g_mView, g_mProj
//        effect->SetTechnique("TechMine");              // and its parameters
//        Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosNormalTex));
//        Gpu::ForEachPass(effect, [&] { mesh->Draw(); });
//        PostProcessChain::BloomAndPresent(0.25f);      // or your own chain of ApplyEffect
//    then 2D overlays on top.
// 6. End(show): give back what it holds in the show's progress (a level it
//    set in Start); called as it leaves the running effects.
// 7. Fades: EdgeFade(timeLeft, duration, seconds) (below) gives the black
//    of fades at both ends; GraphicsDevice::SetFade(byte) puts it over the
//    whole frame at present, Renderer2D::DrawBlackOverlay(byte) over this
//    effect's picture only.
// 8. Viewer settings: a key the viewer uses is read in app/viewer_keys.cpp
//    into ViewerSettings (timeline/frame_context.h) and reaches the effect as
//    frame.settings. Tweaks: RegisterTweak("s_fMyValue", &value, step, min,
//    max, false) for a process-wide float (never a member of a short-lived
//    effect, nor of ShowState: the table keeps the pointer until the save at
//    exit, and a tweak is the viewer's, not progress).
// 9. Test it: the pure parts (timing, levels, layout) as plain functions, the
//    effect on a ShowState of its own (tests/effect_frame.h), the picture
//    with a GpuFixture pixel test, and the whole frame with a capture
//    (build/lumivane --capture DIR --from A --to B) looked at by eye.
#pragma once
#include <cstdint>
#include <cstring>
#include <list>

#include "core/maths.h"
#include "timeline/frame_context.h"
#include "timeline/registered.h"

// The show's progress (effects/show_state.h): defined above this layer,
// handed through it.
struct ShowState;

class CEffect {
public:
    CEffect() = default;
    virtual ~CEffect() = default;
    // Once, as the script starts it: takes what it needs from the show's
    // progress (the next camera move, the next picture, a generator's draws).
    virtual void Start(ShowState& /*show*/) {}
    // Counts the lifetime down and retires the effect when it runs out;
    // overrides call this first. Everything that moves moves here.
    virtual void Update(const FrameContext& frame, ShowState& show);
    // Draws the effect as Update left it, changing nothing of the show: a
    // frame that is not drawn simply does not call it.
    virtual void Render(const FrameContext& /*frame*/, const ShowState& /*show*/) const {}
    // Once, as it leaves the running effects (retired, or cleared by R):
    // gives back what it held in the show's progress.
    virtual void End(ShowState& /*show*/) {}
    // Called when the lifetime runs out; retires the effect unless overridden.
    virtual void Finish();
    // The effect leaves at the end of this frame's tick, after its Render.
    void Retire() { retired = true; }

    int classId = -1;
    uint32_t order = 0;      // run order in the active list, ascending
    bool finished = false;   // set once the lifetime has run out
    bool retired = false;    // leaves at the end of the tick
    float timeLeft = -1.0f;  // keeps falling below zero after finishing
    float duration = 0.0f;
    std::list<CEffect*> children;  // not owned; updated and rendered after the parent

    CEffect(const CEffect&) = delete;
    CEffect& operator=(const CEffect&) = delete;
};

// Class ids of the effect types the timeline script names.
enum EffectClassId {
    kLoading = 0,
    kMetaWriter = 1,
    kVoxelTest = 2,
    kHeadMesh = 3,
    kHandMesh = 4,
    kLaserWriter = 5,
    kCylinderHead = 6,
    kIntroScreen = 7,
    kFuzzEffect = 8,
    kSpikeEffect = 9,
    kNoEffect = 10,  // a script marker that starts nothing
};

class CEffectClass : public CRegistered<CEffectClass> {
public:
    CEffectClass() : CRegistered<CEffectClass>(true) {}
    virtual int GetClassId() = 0;
    virtual CEffect* Create() = 0;
    // Copies the class name into a buffer of 257 chars (256 + terminator).
    virtual char* GetName(char* buffer) = 0;
    virtual int GetInstanceSize() = 0;

protected:
    ~CEffectClass() = default;
};

template <typename T>
class CEffectClassImpl : public CEffectClass {
public:
    CEffect* Create() override { return new T; }
    int GetInstanceSize() override { return static_cast<int>(sizeof(T)); }

protected:
    static char* CopyName(char* buffer, const char* name) {
        std::strncpy(buffer, name, 256);
        buffer[256] = '\0';
        return buffer;
    }
};

// Declares the factory class CC<Name> for effect class C<Name> and its one
// static instance. Use once, in the effect's source file.
#define LUMIVANE_REGISTER_EFFECT(EffectType, FactoryType, id)                          \
    class FactoryType : public CEffectClassImpl<EffectType> {                          \
    public:                                                                            \
        int GetClassId() override { return id; }                                       \
        char* GetName(char* buffer) override { return CopyName(buffer, #EffectType); } \
    };                                                                                 \
    static FactoryType s_##FactoryType

// The black of an effect's edge fades, as a byte for SetFade or a black
// quad: 255 falling to 0 over its first `seconds` and rising back to 255 over
// its last (timeLeft counts down from duration), 0 between. The effects'
// fade lengths are powers of two, so the rate 1 / seconds is exact.
inline uint8_t EdgeFade(float timeLeft, float duration, float seconds) {
    const float rate = 1.0f / seconds;
    if (timeLeft < seconds) return LevelToByte(1.0f - timeLeft * rate);
    if (timeLeft > duration - seconds) return LevelToByte(1.0f - (duration - timeLeft) * rate);
    return 0;
}

// Device resources that all the instances of an effect class share, made
// once at start-up (after the device) and freed at exit. The effect's file
// registers the pair with
//     LUMIVANE_REGISTER_EFFECT_RESOURCES(CreateMyShared, ReleaseMyShared);
// and the application makes and frees every registered pair without naming
// any. A create that fails says why itself; the show goes on without it.
class CEffectResources : public CRegistered<CEffectResources> {
public:
    CEffectResources(bool (*create)(), void (*release)())
        : CRegistered<CEffectResources>(true), create(create), release(release) {}
    bool (*const create)();
    void (*const release)();
};
#define LUMIVANE_REGISTER_EFFECT_RESOURCES(create, release) \
    static CEffectResources s_effectResources_##create(create, release)

void CreateEffectResources();
void ReleaseEffectResources();

// A new effect of the given class with its lifetime set, or null when no
// factory has that id. The caller owns it until ActiveEffects::Add;
// ActiveEffects::Start makes, starts and adds one in one call.
CEffect* CreateEffect(int classId, uint32_t order, float duration);
