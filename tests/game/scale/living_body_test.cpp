// Living soldiers keep their body parts out of the physics world: an arrow meets the soldier's
// capsule and sticks into the nearest part; the parts join the world when the soldier falls.

#include "tests/game/battle/BattleFixture.h"

#include "content/templates/SoldierTemplates.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "game/battle/Projectile.h"
#include "game/battle/Soldier.h"
#include "game/core/Bone.h"

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

namespace {

class LivingBody : public BattleFixture {
protected:
    static std::vector<Bone*> Bones(Soldier& s) {
        std::vector<Bone*> out;
        for (Bone* b : s.GetGameObject().GetComponentsInChildren<Bone>()) out.push_back(b);
        return out;
    }
    // Parts whose collider or rigid body is in the physics world.
    static int PartsInPhysics(Soldier& s) {
        int n = 0;
        for (Bone* b : Bones(s)) {
            const vx::Collider* c = b->GetComponent<vx::Collider>();
            const vx::Rigidbody* rb = b->GetComponent<vx::Rigidbody>();
            n += (c && c->IsEnabled()) || (rb && rb->IsEnabled());
        }
        return n;
    }
    // An enemy arrow flying along +X at chest height from x = -10.
    Projectile* Shoot(int32_t damage) {
        vx::GameObject* o = vx::Instantiate(*scene, vx::Template(content::kArrowTemplate), {-10.0f, 1.55f, 0.0f},
                                            vx::Euler(0.0f, 90.0f, 0.0f));
        Projectile* p = o ? o->GetComponent<Projectile>() : nullptr;
        if (p) {
            p->_IsAllyProjectile = false;
            p->_Damage = damage;
        }
        return p;
    }
};

TEST_F(LivingBody, AnArrowMeetsTheCapsuleAndSticksInTheNearestPart) {
    SetMode(GameMode::Strategy);
    Soldier* s = Spawn("roman_legionary", Faction::Ally, {0, 0, 0}, 0.0f);
    Run(0.05f);
    ASSERT_GT(Bones(*s).size(), 3u);
    EXPECT_EQ(PartsInPhysics(*s), 0);

    const int32_t health = s->_Health;
    Projectile* arrow = Shoot(12);
    ASSERT_NE(arrow, nullptr);
    vx::ObjectRef arrowObject = arrow->GetGameObject().GetRef();
    Run(0.6f);
    EXPECT_EQ(s->_Health, health - 12);
    ASSERT_TRUE(arrowObject);
    vx::Transform* parent = arrowObject->GetTransform().GetParent();
    ASSERT_NE(parent, nullptr);
    const Bone* struck = parent->GetGameObject().GetComponent<Bone>();
    ASSERT_NE(struck, nullptr) << "stuck in " << parent->GetGameObject().GetName();
    // The nearest part to the arrow's tip at chest height is on the trunk, not a leg.
    const float y = struck->GetTransform().GetPosition().y;
    EXPECT_GT(y, 0.9f);
    EXPECT_LT(y, 2.3f);
    EXPECT_EQ(PartsInPhysics(*s), 0);
}

TEST_F(LivingBody, EveryPartJoinsThePhysicsWorldWhenTheSoldierFalls) {
    SetMode(GameMode::Strategy);
    Soldier* s = Spawn("barbarian_tribesman", Faction::Enemy, {0, 0, 0}, 0.0f);
    Run(0.05f);
    const std::vector<Bone*> bones = Bones(*s);
    EXPECT_EQ(PartsInPhysics(*s), 0);
    s->TakeDamage(100000);
    for (Bone* b : bones) {
        const vx::Rigidbody* rb = b->GetComponent<vx::Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_TRUE(rb->IsEnabled()) << b->GetGameObject().GetName();
        EXPECT_FALSE(rb->IsKinematic()) << b->GetGameObject().GetName();
        EXPECT_TRUE(b->GetComponent<vx::Collider>()->IsEnabled()) << b->GetGameObject().GetName();
        // A part below another is jointed to it.
        const Bone* above = b->GetTransform().GetParent()->GetGameObject().GetComponent<Bone>();
        const vx::CharacterJoint* joint = b->GetComponent<vx::CharacterJoint>();
        EXPECT_EQ(joint != nullptr, above != nullptr) << b->GetGameObject().GetName();
        if (joint && above) {
            EXPECT_EQ(joint->GetConnectedBody(), above->GetComponent<vx::Rigidbody>());
            EXPECT_TRUE(joint->IsEnabled());
        }
    }
}

// The physics a part needs only as part of a ragdoll is not made while the soldier lives.
TEST_F(LivingBody, ALivingSoldiersPartsCarryNoRigidBodyColliderOrJoint) {
    SetMode(GameMode::Strategy);
    Soldier* s = Spawn("roman_sagittarius", Faction::Ally, {0, 0, 0}, 0.0f);
    Run(0.05f);
    ASSERT_GT(Bones(*s).size(), 3u);
    for (Bone* b : Bones(*s)) {
        EXPECT_EQ(b->GetComponent<vx::Rigidbody>(), nullptr) << b->GetGameObject().GetName();
        EXPECT_EQ(b->GetComponent<vx::Collider>(), nullptr) << b->GetGameObject().GetName();
        EXPECT_EQ(b->GetComponent<vx::CharacterJoint>(), nullptr) << b->GetGameObject().GetName();
        EXPECT_NE(b->_Ragdoll, nullptr) << b->GetGameObject().GetName();
    }
}

}  // namespace
