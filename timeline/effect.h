// The effect base class and the self-registering effect factories.
//
// Every visual element is a CEffect that lives for a number of seconds, gets
// Update and Render once per frame, and then removes itself. The timeline
// creates effects by class id through CreateEffect.
//
// The recipe for a new effect, step by step:
//
// 1. Register it. One file, effects/my_effect.cpp (and its header), ending in
//        LUMIVANE_REGISTER_EFFECT(CMyEffect, CCMyEffect, kMyEffect);
//    with a class id of its own (EffectClassId below); a timeline entry with
//    that id starts it. Nothing else needs an edit: the build picks up the
//    file and the factory registers itself.
// 2. Construct: look up what it needs by name from the catalogue
//    (GetTexture(kTexGrid), GetEffect(kFxScene), GetMesh(kMeshHead): ids in
//    assets/resource_ids.h; null when missing, so draw nothing then). Own
//    what you create (a view-sized target: GraphicsDevice::CreateViewTarget)
//    and free it in the destructor (DeleteTexture).
// 3. Update(dt): call CEffect::Update(dt) first (it counts the lifetime down
//    and retires the effect when it runs out), then animate with dt, the
//    frame clock's speed-adjusted delta. timeLeft counts down from duration:
//    1 - timeLeft / duration is how far in the effect is. Keep per-frame work
//    free of heap allocations.
// 4. Render(), 2D: Renderer2D's quads and BitmapFont in the 1280x720 layout
//    space, straight into the scene target.
//    Render(), 3D through the post-processing chain (effects/cylinders.cpp
//    is the model to copy):
//        PostProcessChain::BeginScene(0x00000000);
//        GraphicsDevice::SetSceneStates(Gpu::kCullCW);  // depth, blend, cull
//        SetCameraMatrices(effect, GetActiveCamera());  // g_mView, g_mProj
//        effect->SetTechnique("TechMine");              // and its parameters
//        Gpu::SetVertexDeclaration(GraphicsDevice::GetVertexDeclaration(kDeclPosNormalTex));
//        Gpu::ForEachPass(effect, [&] { mesh->Draw(); });
//        PostProcessChain::BloomAndPresent(0.25f);      // or your own chain of ApplyEffect
//    then 2D overlays on top. Place the camera (SetPosition, SetTarget) before.
//    Keep Render to drawing: the show also runs frames without drawing them
//    (a capture's frames before --from, jumps while playing), and then calls
//    SkipRender in its place. Whatever Render changes besides the picture
//    (random draws, smoothed levels) goes into a helper that both call.
// 5. Fades: EdgeFade(timeLeft, duration, seconds) (below) gives the black
//    of fades at both ends; GraphicsDevice::SetFade(byte) puts it over the
//    whole frame at present, Renderer2D::DrawBlackOverlay(byte) over this
//    effect's picture only.
// 6. Tweaks: RegisterTweak("s_fMyValue", &value, step, min, max, false) for a
//    process-wide float (never a member of a short-lived effect: the table
//    keeps the pointer until the save at exit). Process-wide state that the
//    show's progress changes (a generator, a counter) gets a ShowStateReset
//    (timeline/show_state.h), so a jump back in time finds it as at start-up.
// 7. Test it: the pure parts (timing, levels, layout) as plain functions, the
//    picture with a GpuFixture pixel test, and the whole frame with a capture
//    (build/lumivane --capture DIR --from A --to B) looked at by eye.
#pragma once
#include <cstdint>
#include <cstring>
#include <list>

#include "core/maths.h"
#include "timeline/registered.h"

class CEffect {
public:
    CEffect() = default;
    virtual ~CEffect() = default;
    // Queues the effect for removal at the end of the frame.
    virtual void Finish();
    // Counts the lifetime down; overrides call this first.
    virtual void Update(float dt);
    virtual void Render() {}
    // Called instead of Render in a frame that is not drawn (fast-forward):
    // does what Render does to anything but the picture, so the next drawn
    // frame is the one a run that drew every frame would show.
    virtual void SkipRender() {}

    int classId = -1;
    uint32_t order = 0;      // run order in the active list, ascending
    bool finished = false;   // set once the lifetime has run out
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
// factory has that id. The caller owns it until ActiveEffectList::Add.
CEffect* CreateEffect(int classId, uint32_t order, float duration);
