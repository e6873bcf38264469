// Scene: owns the objects of the running screen, its systems, its time and its scheduler, and
// steps one frame at a time.
//
// Frame order (Step):
//   1. time advances (scaled by the time scale, clamped to maximumDeltaTime)
//   2. pending Start calls (behaviours created or enabled since the last frame)
//   3. fixed steps: behaviours' FixedUpdate, then systems' FixedStep, as many as the scaled time
//      owes (none while the time scale is 0)
//   4. systems' PreUpdate
//   5. behaviours' Update
//   6. scheduled operations that came due (in due-time order, then in scheduling order)
//   7. systems' PostUpdate (animation, navigation)
//   8. behaviours' LateUpdate
//   9. systems' LateFrame (render, audio)
//  10. end of frame: deferred destroys, then a requested scene load
// Behaviours are updated in the order they started. Objects created during a frame get their
// Start at the next frame's step 2 (or the same pass, when created during step 2).
#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/SceneSystem.h"
#include "engine/core/Time.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace vx {

class Scene {
public:
    explicit Scene(std::string name = "Untitled");
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The scene being stepped (the most recently constructed or stepped one).
    static Scene* Current();
    void MakeCurrent();
    // No scene is current, as before the first was made (a run about to start over).
    static void ClearCurrent();

    const std::string& GetName() const { return name_; }
    TimeState& GetTime() { return time_; }
    const TimeState& GetTime() const { return time_; }

    // --- objects -------------------------------------------------------------------------------
    // Creates an empty active object (at the parent's origin when a parent is given).
    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);
    // Destroys the object, its children and behaviours at the end of the frame.
    void Destroy(GameObject* object);
    void Destroy(Behaviour* behaviour);
    // Destroys now (OnDisable/OnDestroy run at once). Not for use while the object's own hooks run.
    void DestroyImmediate(GameObject* object);
    // Keeps a root object (and its children) alive through scene loads.
    void KeepAcrossLoads(GameObject* object);
    size_t GetObjectCount() const { return objects_.size(); }
    std::vector<GameObject*> GetRootObjects() const;
    // All objects, in creation order of their slots (includes inactive ones).
    std::vector<GameObject*> GetAllObjects() const;

    // --- finding -------------------------------------------------------------------------------
    // First active object with the name (a path "a/b" searches from a root); nullptr when absent.
    GameObject* Find(std::string_view name) const;
    GameObject* FindIncludingInactive(std::string_view name) const;
    GameObject* FindWithTag(std::string_view tag) const;
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto& o : objects_) {
            if (o->destroying_ || (!includeInactive && !o->IsActiveInHierarchy())) continue;
            if (T* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto& o : objects_) {
            if (o->destroying_ || (!includeInactive && !o->IsActiveInHierarchy())) continue;
            for (T* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }

    // --- systems -------------------------------------------------------------------------------
    template <class T>
    T* GetSystem() const {
        for (auto& s : systems_)
            if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.system.get());
        return nullptr;
    }
    template <class T, class... Args>
    T& GetOrCreateSystem(Args&&... args) {
        if (T* t = GetSystem<T>()) return *t;
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        AddSystem(std::type_index(typeid(T)), std::move(owned));
        return ref;
    }

    // --- building ------------------------------------------------------------------------------
    // While a BuildScope is open, Awake/OnEnable of added behaviours wait for its end, so that
    // builders can set authored field values first (templates, scene builders).
    class BuildScope {
    public:
        explicit BuildScope(Scene& scene);
        ~BuildScope();
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        Scene& scene_;
    };

    // --- frames --------------------------------------------------------------------------------
    // Steps one frame of `unscaledDt` real seconds.
    // - A time scale above 1 runs the frame as ceil(scale) whole steps of at most one frame's
    //   scaled length each (fast forward runs more steps, never longer ones): at 2x and 4x
    //   every step is exactly a 1x frame, so a battle at 4x matches 1x frame for frame.
    //   A scale changed by one of those steps (a pause, a scene load) ends the frame there.
    // - Between those steps the sub-step hook runs (the app clears the input's edges there, so a
    //   press is seen by one step only).
    void Step(float unscaledDt);
    // Steps a frame is cut into at the current time scale (1 unless the scale is above 1).
    int StepsPerFrame() const;
    void SetSubStepHook(std::function<void()> hook) { subStepHook_ = std::move(hook); }
    // Asks for the registered scene `name` to replace this one at the end of the frame.
    // Refused when no such scene is registered: one error line names it, false is returned and
    // nothing changes (this scene stays, a load asked for earlier stays pending).
    bool RequestLoad(std::string_view name);
    // Replaces the scene's objects now with the registered scene `name`.
    bool LoadNow(std::string_view name);
    bool IsLoadPending() const { return !pendingLoad_.empty(); }

    // --- change slots (see Transform::WatchChanges) ---------------------------------------------
    // A cache of values derived from transforms takes a slot, watches transforms with it and
    // takes the raised bits once a frame, instead of reading every transform. Slots are reused
    // after FreeChangeSlot; a transform still watching a freed slot only raises needless bits.
    uint32_t NewChangeSlot();
    void FreeChangeSlot(uint32_t slot);
    // The bits raised in the slot since the last take; clears them.
    uint8_t TakeChanges(uint32_t slot);
    // Takes every slot at once: `out[slot]` the bits raised since the last take (out sized to
    // the slots handed out so far), all cleared.
    void TakeAllChanges(std::vector<uint8_t>& out);
    // Raises bits in a slot (transforms do; safe from the workers of a parallel pass, which
    // never take new slots).
    void RaiseChanges(uint32_t slot, uint8_t bits);

    // --- scheduler (used by Behaviour::Invoke) -------------------------------------------------
    void Schedule(Behaviour& b, const Operation* op, float delay, float period, bool repeating);
    void Cancel(const Behaviour& b, std::string_view name);  // empty name: all of b's
    bool IsScheduled(const Behaviour& b, std::string_view name) const;
    size_t GetScheduledCount() const;

private:
    friend class GameObject;
    friend class Behaviour;
    friend class Transform;
    struct SystemEntry {
        std::type_index type;
        std::unique_ptr<SceneSystem> system;
    };
    struct Scheduled {
        Id behaviour;
        const Operation* op;
        double due;
        float period;
        bool repeating;
        bool cancelled;
        uint64_t seq;
    };
    struct HookList {
        std::vector<Behaviour*> items;
        bool dirty = false;
    };

    void AddSystem(std::type_index type, std::unique_ptr<SceneSystem> system);
    void OnAttached(Behaviour& b);
    void Activate(Behaviour& b);      // awake (once) + enable if appropriate
    void Deactivate(Behaviour& b);    // disable if it was enabled
    void OnHierarchyActiveChanged(GameObject& o, bool nowActive);
    void QueueStart(Behaviour& b);
    void RunStarts();
    void RunHook(HookList& list, uint8_t flag, void (Behaviour::*hook)());
    void RunScheduled();
    void EndOfFrame();
    void DestroyNow(GameObject* object);
    void RunLastHooks(Behaviour& b);
    void MarkDestroying(GameObject* object);
    void CompactLists();
    void StepOnce(float unscaledDt, float scaledDt);
    // Objects carrying each tag other than the default one, so a search for a tag nobody
    // carries (a fade panel in a scene without one) costs nothing.
    void CountTag(const std::string& tag, int delta);
    bool AnyTagged(std::string_view tag) const;

    std::string name_;
    TimeState time_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::pair<std::string, int>> tagCounts_;
    std::vector<SystemEntry> systems_;
    std::vector<Behaviour*> pendingAwake_;
    int buildDepth_ = 0;
    std::vector<Behaviour*> pendingStart_;
    HookList fixed_, update_, late_;
    std::vector<Scheduled> scheduled_;
    uint64_t scheduleSeq_ = 0;
    std::vector<GameObject*> destroyQueue_;
    std::vector<Behaviour*> destroyBehaviourQueue_;
    std::vector<uint8_t> changeSlots_;  // slot 0 is never handed out
    std::vector<uint32_t> freeChangeSlots_;
    double fixedAccumulator_ = 0.0;
    std::function<void()> subStepHook_;
    std::string pendingLoad_;
    int passDepth_ = 0;  // > 0 while a hook pass or the scheduler walks its list by index
    struct PassGuard {
        int& depth;
        explicit PassGuard(int& d) : depth(d) { ++depth; }
        ~PassGuard() { --depth; }
    };
};

// --- registered scenes -----------------------------------------------------------------------
// Scenes are builders registered by name ("Scene_Menu", ...).
namespace SceneRegistry {
using Builder = std::function<void(Scene&)>;
void Register(std::string name, Builder builder);
// Removes a registered scene (tests that need a name to be missing); false when it was not.
bool Unregister(std::string_view name);
const Builder* Find(std::string_view name);
// Registered names in registration order.
std::vector<std::string> Names();
}  // namespace SceneRegistry

// Scene manager facade on the current scene.
namespace SceneManager {
// Loads the registered scene at the end of the current frame; false when unknown.
bool LoadScene(std::string_view name);
// Name of the active scene, empty when none.
std::string GetActiveSceneName();
}  // namespace SceneManager

// Convenience on the current scene.
void Destroy(GameObject* object);
void Destroy(Behaviour* behaviour);
void KeepAcrossLoads(GameObject* object);

}  // namespace vx
