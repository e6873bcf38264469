// The real "Scene_Menu", built headless with a fresh preference store, stepped frame by frame
// and played with real pointer and key input.
#pragma once

#include "tests/game/FreshGameTest.h"
#include "content/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/frontend/MenuController.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class MenuFixture : public vxtest::FreshGameTest {
protected:
    static constexpr float kDt = 1.0f / 60.0f;


    // Enters the menu scene (a fresh one each time, as a scene load makes it).
    void Enter() {
        scene.reset();
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow("Scene_Menu"));
        menu = MenuController::_I.Get();
        ASSERT_NE(menu, nullptr);
        GameController* hub = GameController::_I.Get();
        ASSERT_NE(hub, nullptr);
        flow = hub->_ScenesController.Get();
        ASSERT_NE(flow, nullptr);
    }
    // Enters as a player who chose a language before, and waits for the fade to clear.
    void EnterReturning() {
        SavedValues::_LanguageChoosed = 1;
        Enter();
        ASSERT_TRUE(RunUntilClear());
    }

    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        for (int i = 0, n = static_cast<int>(seconds / kDt + 0.5f); i < n; ++i) Frame();
    }
    bool RunUntilClear(float seconds = 3.0f) {
        for (int i = 0, n = static_cast<int>(seconds / kDt); i < n; ++i) {
            if (flow->GetFadeOpacity() <= 0.0f && flow->_FadedOut) return true;
            Frame();
        }
        return false;
    }
    // A finger's tap at the centre of an active UI element, through the input system.
    void Tap(const std::string& name) {
        vx::GameObject* o = scene->Find(name);
        ASSERT_NE(o, nullptr) << name;
        vx::UiSystem& ui = scene->GetOrCreateSystem<vx::UiSystem>();
        ui.Layout(ui.GetScreenSize());
        const vx::UiSystem::Node* n = ui.FindNode(o);
        ASSERT_NE(n, nullptr) << name;
        const vx::Vec2 at{n->rect.x + n->rect.width * 0.5f, n->rect.y + n->rect.height * 0.5f};
        Frame({vx::InputEvent::TouchDown(0, at)});
        Frame({vx::InputEvent::TouchUp(0, at)});
    }
    void Key(vx::Key key) {
        Frame({vx::InputEvent::KeyDown(key)});
        Frame({vx::InputEvent::KeyUp(key)});
    }
    bool IsShown(const std::string& name) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    // The names of the menu's panels that are shown.
    std::vector<std::string> ShownPanels() const {
        std::vector<std::string> out;
        for (const char* p : {"MainMenu", "LevelMenu", "OptionsMenu", "QuitMenu", "ChoiseArmyMenu", "SandboxArmyMenu",
                              "SandboxMapMenu", "LanguageMenu"})
            if (IsShown(p)) out.push_back(p);
        return out;
    }
    // An object by its path from a root ("MenuCanvas/LevelMenu/..."), active or not; null
    // when absent (or destroyed).
    vx::GameObject* Object(const std::string& path) const {
        const size_t slash = path.find('/');
        vx::GameObject* root = scene->FindIncludingInactive(path.substr(0, slash));
        if (root == nullptr || slash == std::string::npos) return root;
        vx::Transform* t = root->GetTransform().Find(path.substr(slash + 1));
        return t && !t->GetGameObject().IsBeingDestroyed() ? &t->GetGameObject() : nullptr;
    }

    MenuController* menu = nullptr;
    ScenesController* flow = nullptr;
};
