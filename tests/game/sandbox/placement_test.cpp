// Placing soldiers and scenery in the sandbox with the pointer, as a player does: the drag from
// the catalogue, the preview over ground and water, the bar that cancels, the sides and their
// facing, the formation brush and the tallies.
#include "tests/game/sandbox/SandboxFixture.h"

#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/Ranks.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxItem.h"

#include <cmath>

namespace {

using Sandbox = SandboxFixture;
using Faction = GlobalEnums::Faction;

const char* const kLegionary = "SandboxItemButton_Soldier_Roman_Legionary";
const char* const kTribesman = "SandboxItemButton_Soldier_Barbarian_Tribesman";

// The valley's river runs down the middle; at z = -20 it is deep around x = -5 and its banks are
// dry beyond x = -15 and x = 5 (the ford lies at z = 6).
constexpr float kWestBank = -32.0f, kEastBank = 30.0f, kRow = -20.0f, kRiver = -5.0f;

float Yaw(const vx::Transform& t) {
    const vx::Vec3 f = t.GetForward();
    return vx::WrapAngle360(std::atan2(f.x, f.z) * vx::kRad2Deg);
}

int Previews(vx::Scene& scene) {
    int n = 0;
    for (vx::GameObject* o : scene.GetAllObjects())
        if (!o->IsBeingDestroyed() && o->GetName().find("_Placing") != std::string::npos) ++n;
    return n;
}

TEST_F(Sandbox, ADragFromTheCatalogueOntoTheGroundPlacesASoldierOfThatSide) {
    Open("Scene_Sandbox");
    DragFrom(kLegionary, Screen(kWestBank, kRow));
    std::vector<Soldier*> soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 1u);
    const Soldier* own = soldiers[0];
    const vx::Vec3 p = own->GetPosition();
    EXPECT_NEAR(p.x, kWestBank, 0.3f);
    EXPECT_NEAR(p.z, kRow, 0.3f);
    EXPECT_NEAR(p.y, GroundHeight(p.x, p.z), 0.05f);
    EXPECT_EQ(own->_Faction, Faction::Ally);
    EXPECT_NEAR(Yaw(own->GetTransform()), 90.0f, 0.5f);  // the player's side looks along +X
    // The one record-to-soldier rule: the entry's unit record at its authored strength.
    ASSERT_NE(own->_Rank, nullptr);
    EXPECT_EQ(own->_Rank, own->_ThisItem->_Rank);
    EXPECT_EQ(own->_Health, own->_Rank->_Health);
    EXPECT_EQ(own->_Damage, own->_Rank->_Damage);
    EXPECT_EQ(Previews(*scene), 0);
    EXPECT_TRUE(hub->_CameraControls->_Control);

    Click("OpenEnemyFactionButton");
    DragFrom(kTribesman, Screen(kEastBank, kRow));
    soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 2u);
    const Soldier* foe = soldiers[1];
    EXPECT_EQ(foe->_Faction, Faction::Enemy);
    EXPECT_NEAR(Yaw(foe->GetTransform()), 270.0f, 0.5f);
    EXPECT_NEAR(foe->GetPosition().x, kEastBank, 0.3f);

    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 1);
    EXPECT_EQ(sandbox->SoldierCount(Faction::Enemy), 1);
    EXPECT_EQ(sandbox->TotalCost(), own->_Rank->_RecruitmentPrice + foe->_Rank->_RecruitmentPrice);
    EXPECT_EQ(sandbox->_CounterText->text, "Allies 1   Enemies 1   Cost " + std::to_string(sandbox->TotalCost()));
    // They join their sides a moment later.
    Run(0.3f);
    EXPECT_EQ(hub->_Ally->_FactionSoldiers.size(), 1u);
    EXPECT_EQ(hub->_Enemy->_FactionSoldiers.size(), 1u);
}

TEST_F(Sandbox, AReleaseOverTheCatalogueBarCancelsThePlacement) {
    Open("Scene_Sandbox");
    const vx::Vec2 button = Where(kLegionary);
    Drag(button, Screen(kWestBank, kRow), 8);  // one placed
    // Out onto the field and back up over the bar.
    Frame({vx::InputEvent::PointerMove(button), vx::InputEvent::PointerDown(button)});
    for (int i = 1; i <= 8; ++i) Frame({vx::InputEvent::PointerMove(button + (Screen(kWestBank, 0.0f) - button) * (i / 8.0f))});
    for (int i = 1; i <= 8; ++i) Frame({vx::InputEvent::PointerMove(Screen(kWestBank, 0.0f) + (button - Screen(kWestBank, 0.0f)) * (i / 8.0f))});
    Frame({vx::InputEvent::PointerUp(button)});
    Frame();
    EXPECT_EQ(Placed<Soldier>().size(), 1u);
    EXPECT_EQ(Previews(*scene), 0);
    EXPECT_FALSE(sandbox->_MovingAnyObject);
    EXPECT_TRUE(hub->_CameraControls->_Control);
}

// Soldiers are kept out of the water: over the river the preview stays at the bank and turns
// red, with a word of why; what floats rides the surface; other scenery lies on the riverbed.
TEST_F(Sandbox, WaterRefusesSoldiersVisiblyLetsBoatsFloatAndRocksSink) {
    Open("Scene_Sandbox");
    float level = 0.0f;
    ASSERT_TRUE(sandbox->WaterLevel(level));
    const vx::Vec2 button = Where(kLegionary), bank = Screen(-22.0f, kRow), river = Screen(kRiver, kRow);
    ASSERT_LT(GroundHeight(kRiver, kRow), level - 1.0f) << "the test's river point is not in the deep river";
    Frame({vx::InputEvent::PointerMove(button), vx::InputEvent::PointerDown(button)});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove(button + (bank - button) * (i / 10.0f))});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove(bank + (river - bank) * (i / 10.0f))});
    ASSERT_TRUE(sandbox->_MovingObject);
    const vx::GameObject* preview = sandbox->_MovingObject.Get();
    EXPECT_TRUE(sandbox->IsPlacementRefused());
    EXPECT_GT(preview->GetTransform().GetPosition().y, level);  // still on dry ground
    const vx::MeshRenderer* ghost = preview->GetComponent<vx::MeshRenderer>();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->color, sandbox->_RefusedColor);
    ASSERT_TRUE(sandbox->_PlacementHint);
    EXPECT_TRUE(sandbox->_PlacementHint->GetGameObject().IsActiveInHierarchy());  // with its panel
    EXPECT_FALSE(sandbox->_PlacementHint->text.empty());
    Frame({vx::InputEvent::PointerUp(river)});
    Frame();
    std::vector<Soldier*> soldiers = Placed<Soldier>();
    ASSERT_EQ(soldiers.size(), 1u);
    EXPECT_GT(soldiers[0]->GetPosition().y, level);
    EXPECT_FALSE(sandbox->_PlacementHint->GetGameObject().IsActiveInHierarchy());

    Click("OpenSubmenuButton4");
    DragFrom("SandboxItemButton_Sandbox_Boat", river);
    Click("OpenSubmenuButton0");
    DragFrom("SandboxItemButton_Sandbox_Rock", river);
    std::vector<Item*> items = Placed<Item>();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_NEAR(items[0]->GetTransform().GetPosition().y, level, 0.05f);   // the boat on the surface
    EXPECT_LT(items[1]->GetTransform().GetPosition().y, level - 1.0f);    // the rock on the riverbed
}

// The formation brush drops rows x columns at the entry's spacing, centred on the release and
// facing the side's way; slots over the water are left out.
TEST_F(Sandbox, TheFormationBrushDropsAWholeBlockAndLeavesTheWaterOut) {
    Open("Scene_Sandbox");
    Click("ChangeBrushRowsButton");     // 2
    Click("ChangeBrushRowsButton");     // 4
    Click("ChangeBrushColumnsButton");  // 5
    Click("ChangeBrushColumnsButton");  // 10
    ASSERT_EQ(sandbox->_BrushRows, 4);
    ASSERT_EQ(sandbox->_BrushColumns, 10);
    EXPECT_EQ(sandbox->_BrushText->text, "4 x 10 = 40");
    DragFrom(kLegionary, Screen(-45.0f, kRow));
    std::vector<Soldier*> block = Placed<Soldier>();
    ASSERT_EQ(block.size(), 40u);
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const Soldier* s : block) {
        const vx::Vec3 p = s->GetPosition();
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x), minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
        EXPECT_NEAR(p.y, GroundHeight(p.x, p.z), 0.05f);
        EXPECT_NEAR(Yaw(s->GetTransform()), 90.0f, 0.5f);
    }
    const float spacing = block[0]->_ThisItem->_Spacing;
    EXPECT_NEAR(maxX - minX, 3.0f * spacing, 0.01f);  // four ranks deep along the facing
    EXPECT_NEAR(maxZ - minZ, 9.0f * spacing, 0.01f);  // ten files wide
    EXPECT_NEAR((minX + maxX) * 0.5f, -45.0f, 0.3f);
    EXPECT_NEAR((minZ + maxZ) * 0.5f, kRow, 0.3f);
    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 40);
    EXPECT_EQ(sandbox->TotalCost(), 40 * block[0]->_Rank->_RecruitmentPrice);

    // A block dropped at the bank: its slots over the river stay empty.
    float level = 0.0f;
    ASSERT_TRUE(sandbox->WaterLevel(level));
    DragFrom(kLegionary, Screen(-16.5f, kRow));
    const std::vector<Soldier*> all = Placed<Soldier>();
    EXPECT_GT(all.size(), 40u);
    EXPECT_LT(all.size(), 80u);
    for (const Soldier* s : all) EXPECT_GT(s->GetPosition().y, level) << s->GetPosition().x;
    // One undo takes the whole block back.
    Click("UndoButton");
    Run(0.1f);
    EXPECT_EQ(Placed<Soldier>().size(), 40u);
    EXPECT_EQ(sandbox->SoldierCount(Faction::Ally), 40);
}

}  // namespace
