// A small headless scene with a physics world, and helpers to build test objects.
#pragma once

#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/Physics.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vx::test {

// Records the physics events an object receives.
class EventRecorder : public Behaviour {
public:
    // Names are appended in call order and nothing here clears them, so a repeated event shows up
    // as a duplicate entry.
    std::vector<std::string> enters, exits, collisions;
    Collision lastCollision;
    std::function<void(Collider&)> onEnter;

    void OnTriggerEnter(Collider& other) override {
        enters.push_back(other.GetGameObject().GetName());
        // The name is recorded first, so the hook already finds it in enters. Calling an empty
        // std::function throws, hence the test.
        if (onEnter) onEnter(other);
    }
    void OnTriggerExit(Collider& other) override { exits.push_back(other.GetGameObject().GetName()); }
    void OnCollisionEnter(const Collision& c) override {
        // A collision without an object is recorded as an empty name, so the length of collisions
        // still equals the number of calls.
        collisions.push_back(c.gameObject ? c.gameObject->GetName() : "");
        lastCollision = c;
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    // The layer matrix is process-wide and seeds new worlds, so it is reset before a test or
    // derived fixture builds anything.
    PhysicsTest() {
        scene.MakeCurrent();
        Physics::ResetLayerCollisions();
        Log::SetQuiet(true);
    }
    ~PhysicsTest() override { Log::SetQuiet(false); }

    PhysicsWorld& World() { return scene.GetOrCreateSystem<PhysicsWorld>(); }

    // The position is in world space and is set after parenting, so a child's place does not
    // depend on where its parent stands.
    GameObject* Object(const std::string& name, Vec3 pos, GameObject* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, parent);
        o->GetTransform().SetPosition(pos);
        return o;
    }
    BoxCollider* Box(GameObject* o, Vec3 size) {
        auto* b = o->AddComponent<BoxCollider>();
        b->SetSize(size);
        return b;
    }
    // Having no Rigidbody is what makes it static.
    GameObject* StaticBox(const std::string& name, Vec3 pos, Vec3 size, int layer = 0) {
        GameObject* o = Object(name, pos);
        o->SetLayer(layer);
        Box(o, size);
        return o;
    }
    GameObject* DynamicBox(const std::string& name, Vec3 pos, Vec3 size, float mass = 1.0f, int layer = 0) {
        GameObject* o = Object(name, pos);
        o->SetLayer(layer);
        Box(o, size);
        o->AddComponent<Rigidbody>()->SetMass(mass);
        return o;
    }
    // A 40 x 1 x 40 floor whose top is at y = 0.
    GameObject* Floor(int layer = 0) { return StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(40, 1, 40), layer); }

    // Steps whole frames of one physics step each.
    void Steps(int n) {
        // The frame time equals the fixed step, so at 0.02 s a call of Steps(50) simulates one
        // second.
        for (int i = 0; i < n; ++i) scene.Step(scene.GetTime().fixedDeltaTime);
    }

    Scene scene{"PhysicsTest"};
};

}  // namespace vx::test
