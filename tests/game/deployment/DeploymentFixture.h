#pragma once
// A headless deployment scene: the battle core of the game-core fixture plus a flat ground
// collider, the deployment controller with six unit buttons and a delete button (children:
// icon, name, coin, price, highlight), the money manager and one grid built from a slot
// template whose picture is a MeshRenderer.

#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/deployment/BuildArray.h"
#include "game/deployment/BuildSlot.h"
#include "game/deployment/BuildingController.h"
#include "game/deployment/ButtonConditionalFormating.h"
#include "game/deployment/LongClickButton.h"
#include "game/deployment/MoneyManager.h"
#include "game/deployment/Pictures.h"
#include "tests/game/core/BattleSceneFixture.h"

#include <string>
#include <vector>

namespace deptest {

inline constexpr const char* kSlotTemplate = "Test_BuildSlot";

inline void RegisterSlotTemplate() {
    vx::TemplateRegistry::Register(kSlotTemplate, [](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject("Slot");
        o->SetLayer(2);  // out of the ground ray's way
        auto* slot = o->AddComponent<BuildSlot>();
        slot->_CreateSurfacesLayermask = 1u;  // "Default": the ground
        vx::GameObject* picture = scene.CreateObject("Picture", o);
        slot->_SlotPicture = picture->AddComponent<vx::MeshRenderer>();
        return o;
    });
}

class Deployment : public gctest::BattleScene {
protected:
    void SetUp() override {
        gctest::BattleScene::SetUp();
        RegisterSlotTemplate();
        vx::Input::State().Reset();
    }
    void TearDown() override {
        vx::Input::State().Reset();
        gctest::BattleScene::TearDown();
    }

    // Four unit types of price 10, 20, 30, 40 (ranks Peasant..Knight) plus a Cannon type.
    void MakeArmy() {
        const GlobalEnums::Rank ranks[] = {GlobalEnums::Rank::Peasant, GlobalEnums::Rank::Pikeman,
                                           GlobalEnums::Rank::Archer, GlobalEnums::Rank::Knight,
                                           GlobalEnums::Rank::Crossbowman, GlobalEnums::Rank::King,
                                           GlobalEnums::Rank::Cannon};
        for (int i = 0; i < 7; ++i) {
            Ranks& r = gctest::MakeUnit(units, "Dep_Unit" + std::to_string(i), ranks[i], 100, 10);
            r._RecruitmentPrice = 10 * (i + 1);
            r._SmallIcon = "icon" + std::to_string(i);
            r._GrayscaleIcon = "icon" + std::to_string(i) + "_gray";
            army._AllRanks.push_back(&r);
        }
    }

    // Builds the scene with a grid of rows x columns (spacing 2) lying flat at the origin.
    void BuildDeployment(int rows = 5, int columns = 10, bool autoAlign = true) {
        MakeArmy();
        Build(false);
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* ground = scene->CreateObject("Ground");
        ground->GetTransform().SetPosition({0.0f, -1.0f, 0.0f});
        ground->AddComponent<vx::BoxCollider>()->SetSize({400.0f, 2.0f, 400.0f});

        controller = scene->CreateObject("BuildingController")->AddComponent<BuildingController>();
        controller->_Army = &army;
        controller->_CoinIcon = "coin";
        controller->_CoinIconGray = "coin_gray";
        controller->_BgImage = "button_background";
        money = scene->CreateObject("MoneyManager")->AddComponent<MoneyManager>();
        vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(*scene, "Canvas");
        money->_MoneyText = vx::UiBuilder::CreateText(canvas, "MoneyText", "", 20, {0.5f, 0.5f}, {100, 40})
                                ->GetComponent<vx::Text>();
        hub->_BuildingController = controller;
        hub->_MoneyManager = money;
        for (int i = 0; i < 6; ++i) {
            vx::GameObject* b = vx::UiBuilder::CreateImage(canvas, "UnitButton" + std::to_string(i), {0, 0}, {100, 100},
                                                           {60.0f + 110.0f * i, 60.0f});
            b->AddComponent<vx::Button>()->AddOperation(controller, "SpawnSlotSoldier", vx::OpArg::Int(i));
            b->AddComponent<LongClickButton>();
            auto* f = b->AddComponent<ButtonConditionalFormating>();
            f->_NumberOfButton = i;
            f->_Icon = vx::UiBuilder::CreateImage(b, "Icon", {0.5f, 0.5f}, {50, 50})->GetComponent<vx::UiImage>();
            vx::UiBuilder::CreateText(b, "Name", "", 12, {0.5f, 0.5f}, {90, 20});
            f->_CoinIcon = vx::UiBuilder::CreateImage(b, "Coin", {0.5f, 0.5f}, {10, 10})->GetComponent<vx::UiImage>();
            vx::UiBuilder::CreateText(b, "Price", "", 12, {0.5f, 0.5f}, {90, 20});
            f->_HighlightImage = vx::UiBuilder::CreateImage(b, "Highlight", {0.5f, 0.5f}, {100, 100})
                                     ->GetComponent<vx::UiImage>();
            controller->_MenuList.push_back(b);
            hub->_ButtonConditionalFormating.push_back(f);
            buttons.push_back(f);
        }
        vx::GameObject* del = vx::UiBuilder::CreateImage(canvas, "DeleteButton", {1, 0}, {100, 100}, {-60, 60});
        del->AddComponent<vx::Button>()->AddOperation(controller, "DeleteSoldier");
        deleteButton = del->AddComponent<ButtonConditionalFormating>();
        deleteButton->_NumberOfButton = 100;
        deleteButton->_HighlightImage =
            vx::UiBuilder::CreateImage(del, "Highlight", {0.5f, 0.5f}, {100, 100})->GetComponent<vx::UiImage>();
        hub->_ButtonConditionalFormating.push_back(deleteButton);

        vx::GameObject* gridObject = scene->CreateObject("Grid");
        gridObject->GetTransform().SetPosition(gridOrigin);
        gridObject->GetTransform().SetRotation(vx::Euler(90.0f, 0.0f, 0.0f));
        grid = gridObject->AddComponent<BuildArray>();
        grid->_ArrayWidth = rows;
        grid->_ArrayHeight = columns;
        grid->_SpaceBetweenTiles = 2.0f;
        grid->_BuildSlotTemplate = vx::Template(kSlotTemplate);
        grid->_ArrayAutoAlligning = autoAlign;
        modes->_BuildArrayCreator = grid;
    }

    // Steps past the start-up steps (prices at 0.15 s) and sets the money.
    void StartWithMoney(int32_t coins) {
        Run(0.25f);
        money->SetMoney(coins);
    }

    // One frame with the given input events.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, 1.0f / 60.0f);
        scene->Step(1.0f / 60.0f);
    }

    // A tap on a slot as the UI delivers it: the tapping finger is on the screen while the
    // slot gets its press, release and click, and lifted afterwards. No frame is stepped.
    void Tap(BuildSlot* slot) {
        constexpr int kFinger = 7;
        const vx::Vec2 at{5.0f, 715.0f};
        vx::Input::State().BeginFrame(std::vector<vx::InputEvent>{vx::InputEvent::TouchDown(kFinger, at)}, 1.0f / 60.0f);
        vx::PointerEvent e;
        e.pointerId = kFinger;
        e.position = e.pressPosition = at;
        slot->OnPointerDown(e);
        slot->OnPointerUp(e);
        slot->OnPointerClick(e);
        vx::Input::State().BeginFrame(std::vector<vx::InputEvent>{vx::InputEvent::TouchUp(kFinger, at)}, 1.0f / 60.0f);
        vx::Input::State().BeginFrame({}, 1.0f / 60.0f);
    }

    size_t AllySoldierCount() const { return scene->FindObjectsOfType<Soldier>().size() - EnemyCount(); }
    size_t EnemyCount() const {
        size_t n = 0;
        for (Soldier* s : scene->FindObjectsOfType<Soldier>()) n += s->_Faction == GlobalEnums::Faction::Enemy;
        return n;
    }

    Army army;
    vx::Vec3 gridOrigin{-10.0f, 20.0f, -8.0f};
    BuildingController* controller = nullptr;
    MoneyManager* money = nullptr;
    BuildArray* grid = nullptr;
    std::vector<ButtonConditionalFormating*> buttons;
    ButtonConditionalFormating* deleteButton = nullptr;
};

}  // namespace deptest
