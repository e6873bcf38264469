// Rays from the strategy camera through screen points against a scene of real soldier
// templates: what a press on the screen reaches.
#include "CameraFixture.h"

#include "content/ArmyData.h"
#include "content/templates/SoldierTemplates.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"

namespace {

class ScreenRayTest : public camtest::CameraScene {
protected:
    vx::GameObject* PlaceSoldier(const char* unitId, vx::Vec3 at) {
        std::string error;
        EXPECT_TRUE(content::RegisterBattleTemplates(error)) << error;
        ArmyData& armies = ArmyData::Default();
        for (const Ranks& unit : armies.Units())
            if (armies.UnitId(&unit) == unitId)
                return vx::Instantiate(*scene, unit._TemplateSoldiersRank, at, vx::Euler(0.0f, 180.0f, 0.0f));
        ADD_FAILURE() << "no unit " << unitId;
        return nullptr;
    }
    uint32_t SoldierMask() const { return 1u << content::GetBattleLayers().soldier; }

    // The object the ray through a screen point meets first on the soldiers' layer.
    vx::GameObject* HitAt(vx::Vec2 screen) {
        vx::RaycastHit hit;
        if (!vx::Physics::Raycast(camera->ScreenPointToRay(screen), 400.0f, SoldierMask(), &hit)) return nullptr;
        return hit.gameObject;
    }
};

// A press on a soldier's picture reaches that soldier; a press beside it reaches nobody, and
// of two soldiers one behind the other the nearer one is reached.
TEST_F(ScreenRayTest, RayThroughASoldiersPictureHitsIt) {
    Build({0.0f, 20.0f, -30.0f});
    controls->SetStop(-1000.0f, 1000.0f);
    camera->fieldOfView = 30.0f;
    controls->GetTransform().LookAt({0.0f, 1.2f, 0.0f});
    vx::GameObject* front = PlaceSoldier("roman_legionary", {0.0f, 0.0f, 0.0f});
    vx::GameObject* side = PlaceSoldier("barbarian_tribesman", {6.0f, 0.0f, 2.0f});
    ASSERT_TRUE(front && side);
    Frame();

    const vx::Vec3 chest = camera->WorldToScreenPoint({0.0f, 1.5f, 0.0f});
    ASSERT_GT(chest.z, 0.0f);
    EXPECT_EQ(HitAt({chest.x, chest.y}), front);
    const vx::Vec3 other = camera->WorldToScreenPoint({6.0f, 1.2f, 2.0f});
    EXPECT_EQ(HitAt({other.x, other.y}), side);
    // Halfway between them on the screen there is only ground (none in this scene).
    EXPECT_EQ(HitAt({(chest.x + other.x) * 0.5f, chest.y}), nullptr);

    // A second soldier right behind the first: the ray stops at the nearer one.
    vx::GameObject* behind = PlaceSoldier("roman_praetorian", {0.0f, 0.0f, 1.2f});
    Frame();
    EXPECT_EQ(HitAt({chest.x, chest.y}), front);
    scene->Destroy(front);
    Frame();
    const vx::Vec3 chest2 = camera->WorldToScreenPoint({0.0f, 1.5f, 1.2f});
    EXPECT_EQ(HitAt({chest2.x, chest2.y}), behind);
}

// The ray follows the camera: after a pan the same soldier is reached through a screen point
// moved the other way.
TEST_F(ScreenRayTest, RayFollowsThePannedCamera) {
    Build({0.0f, 20.0f, -30.0f});
    controls->SetStop(-1000.0f, 1000.0f);
    controls->GetTransform().LookAt({0.0f, 1.2f, 0.0f});
    vx::GameObject* soldier = PlaceSoldier("barbarian_champion", {0.0f, 0.0f, 0.0f});
    ASSERT_NE(soldier, nullptr);
    RunPastSetUp();
    const vx::Vec3 before = camera->WorldToScreenPoint({0.0f, 1.5f, 0.0f});
    Frame({vx::InputEvent::PointerDown({640, 360})});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove({640.0f + 10.0f * i, 360.0f})});
    Frame({vx::InputEvent::PointerUp({740, 360})});
    const vx::Vec3 after = camera->WorldToScreenPoint({0.0f, 1.5f, 0.0f});
    EXPECT_GT(after.x, before.x + 20.0f);  // the world followed the finger to the right
    EXPECT_EQ(HitAt({after.x, after.y}), soldier);
    EXPECT_EQ(HitAt({before.x, before.y}), nullptr);
}

}  // namespace
