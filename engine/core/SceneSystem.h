// SceneSystem: an engine service that lives beside a scene's objects (physics world,
// navigation, animation, rendering, audio, UI) and is driven by the frame loop.
#pragma once

namespace vx {

class Scene;

class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Systems run in ascending order within each phase.
    virtual int GetOrder() const { return 0; }
    // After the behaviours' FixedUpdate, once per physics step (dt = fixed step).
    virtual void FixedStep(float /*dt*/) {}
    // Before the behaviours' Update (dt = scaled frame time).
    virtual void PreUpdate(float /*dt*/) {}
    // After Update and the scheduled operations (dt = scaled frame time).
    virtual void PostUpdate(float /*dt*/) {}
    // After LateUpdate: draw, mix.
    virtual void LateFrame() {}
    // Before a scene load replaces the scene's objects (objects already destroyed).
    virtual void OnSceneLoaded() {}

    Scene& GetScene() const { return *scene_; }

private:
    friend class Scene;
    Scene* scene_ = nullptr;
};

}  // namespace vx
