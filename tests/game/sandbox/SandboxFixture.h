#pragma once
// A sandbox map as the player gets it, headless: the registered scene built into a fresh scene
// with its own data folder, stepped at 1/60 s; pointer input goes through the UI system, as a
// player's taps and drags do.

#include "content/Content.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/UiSystem.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/sandbox/SandboxController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class SandboxFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        vx::Random::Seed(5);
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-sandbox-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dataDir = pattern;
        vx::DataDirectory::SetCurrentRoot(dataDir);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        vx::Camera::SetScreenSize(1280, 720);
        vx::Input::State().Reset();
        vx::Input::State().SetScreenSize(1280, 720);
    }
    void TearDown() override {
        scene.reset();
        vx::Input::State().Reset();
        vx::Time::SetTimeScale(1.0f);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
        vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    }

    // Builds the map and steps past its fade-in, when taps reach the screen.
    void Open(const std::string& map, float settle = 1.2f) {
        scene.reset();
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        scene->GetOrCreateSystem<vx::UiSystem>();
        ASSERT_TRUE(scene->LoadNow(map));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        Run(settle);
        Refresh();
    }
    void Refresh() {
        hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        sandbox = hub->_SandboxController.Get();
        ASSERT_NE(sandbox, nullptr);
    }

    // One frame of 1/60 s with these input events; a requested scene load happens at its end.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        const int frames = static_cast<int>(seconds / kDt + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }

    // Where a player taps the named object; fails the test when it is not on the screen.
    vx::Vec2 Where(const std::string& name) {
        vx::Vec2 p{0.0f};
        vx::UiSystem* ui = scene->GetSystem<vx::UiSystem>();
        EXPECT_TRUE(ui && ui->TapPoint(name, p)) << name << " is not on the screen";
        return p;
    }
    // A tap: pointer there and down, up the next frame.
    void Tap(vx::Vec2 at) {
        Frame({vx::InputEvent::PointerMove(at), vx::InputEvent::PointerDown(at)});
        Frame({vx::InputEvent::PointerUp(at)});
        Frame();
    }
    void Click(const std::string& name) { Tap(Where(name)); }
    // A press at `from`, a move to `to` over `frames` frames, a release there.
    void Drag(vx::Vec2 from, vx::Vec2 to, int frames = 12) {
        Frame({vx::InputEvent::PointerMove(from), vx::InputEvent::PointerDown(from)});
        for (int i = 1; i <= frames; ++i) Frame({vx::InputEvent::PointerMove(from + (to - from) * (float(i) / float(frames)))});
        Frame({vx::InputEvent::PointerUp(to)});
        Frame();
    }
    void DragFrom(const std::string& name, vx::Vec2 to, int frames = 12) { Drag(Where(name), to, frames); }
    // The screen point of the ground at (x, z), as the strategy camera shows it.
    vx::Vec2 Screen(float x, float z) {
        const vx::Terrain* t = scene->FindObjectOfType<vx::Terrain>();
        const float y = t ? t->SampleHeight(vx::Vec3(x, 0.0f, z)) : 0.0f;
        return Screen(vx::Vec3(x, y, z));
    }
    vx::Vec2 Screen(vx::Vec3 world) {
        const vx::Camera* camera = vx::Camera::Main();
        EXPECT_NE(camera, nullptr);
        const vx::Vec3 s = camera ? camera->WorldToScreenPoint(world) : vx::Vec3(0.0f);
        return {s.x, s.y};
    }
    // The ground point under a screen point, as the placement rays find it.
    vx::Vec3 GroundUnder(vx::Vec2 screen) {
        const vx::Camera* camera = vx::Camera::Main();
        vx::RaycastHit hit;
        EXPECT_TRUE(camera && vx::Physics::Raycast(camera->ScreenPointToRay(screen), 600.0f, sandbox->_PlacementLayerMask, &hit));
        return hit.point;
    }
    float GroundHeight(float x, float z) {
        const vx::Terrain* t = scene->FindObjectOfType<vx::Terrain>();
        return t ? t->SampleHeight(vx::Vec3(x, 0.0f, z)) : 0.0f;
    }
    // Placed objects of the scene (soldiers placed from the catalogue, scenery with an Item).
    template <class T>
    std::vector<T*> Placed() {
        std::vector<T*> out;
        for (T* t : scene->FindObjectsOfType<T>())
            if (!t->GetGameObject().IsBeingDestroyed() && t->_ThisItem != nullptr) out.push_back(t);
        return out;
    }
    // ---- placing and editing like a player -------------------------------------------------
    // Drags the entry's catalogue button (on the given panel's tab) to the ground at (x, z).
    vx::GameObject* PlaceFrom(const char* tab, const std::string& templateName, float x, float z) {
        Click(tab);
        std::vector<vx::ObjectRef> before;
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName() == templateName) before.emplace_back(o);
        DragFrom("SandboxItemButton_" + templateName, Screen(x, z));
        for (vx::GameObject* o : scene->GetAllObjects()) {
            if (o->IsBeingDestroyed() || o->GetName() != templateName || o->GetTransform().GetParent() != nullptr) continue;
            bool old = false;
            for (const vx::ObjectRef& r : before) old = old || r == o;
            if (!old) return o;
        }
        return nullptr;
    }
    // Opens the edit row if needed and chooses a mode button.
    void Mode(const char* button) {
        if (!sandbox->_EditModeButtons->IsActiveSelf()) Click("EditModeButton");
        Click(button);
    }
    // Where a player presses a placed object: a little above its foot.
    vx::Vec2 On(const vx::GameObject& o, float lift = 0.8f) {
        return Screen(o.GetTransform().GetPosition() + vx::Vec3(0.0f, lift, 0.0f));
    }
    // Types text into the focused field.
    void Type(const std::string& text) {
        Frame({vx::InputEvent::TextTyped(text)});
        Frame();
    }

    static constexpr float kDt = 1.0f / 60.0f;
    std::unique_ptr<vx::Scene> scene;
    GameController* hub = nullptr;
    SandboxController* sandbox = nullptr;
    std::filesystem::path dataDir;
};
