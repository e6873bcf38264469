// Melee and ranged combat on the real templates: the strike that lands only in reach, arrows that
// pass friends and hit foes, and duels fought to the death with ragdolls left on the field.

#include "tests/game/battle/BattleFixture.h"

#include "content/templates/SoldierTemplates.h"
#include "engine/anim/Animator.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/MeleeSoldier.h"
#include "game/battle/CorpseFall.h"
#include "game/battle/Projectile.h"
#include "game/battle/RagdollBudget.h"
#include "game/battle/RagdollSettler.h"
#include "game/battle/RangedSoldier.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

namespace {

struct Combat : BattleFixture {
    void ExpectFallAwayAndFreeze(const std::string& unit);
};

TEST_F(Combat, AMeleeStrikeMissesATargetThatSteppedAway) {
    SetMode(GameMode::Strategy);
    auto* a = SpawnAs<MeleeSoldier>("roman_legionary", Faction::Ally, {0, 0, 0}, 90.0f);
    Soldier* t = Spawn("barbarian_tribesman", Faction::Enemy, {2, 0, 0}, -90.0f);
    ASSERT_TRUE(a && t);
    Run(0.05f);
    // Too short-sighted to fight on their own: only the strikes below land.
    a->_Range = t->_Range = 1.0f;
    a->_NearestEnemySoldier = t;
    const int32_t health = t->_Health;

    // In reach at the hit frame: damage and blood.
    a->TakeDamageAnimKey();
    EXPECT_EQ(t->_Health, health - a->_Damage);
    EXPECT_EQ(CountObjects(content::kBloodTemplate), 1);

    // The target steps out of reach before the next hit frame: the blow strikes the air.
    Run(2.6f);  // the blood has landed, faded and gone
    ASSERT_EQ(CountObjects(content::kBloodTemplate), 0);
    t->GetTransform().SetPosition(a->GetPosition() + vx::Vec3(a->_AttackDistance + 1.5f, 0, 0));
    const int32_t before = t->_Health;
    a->_NearestEnemySoldier = t;
    a->_Attacking = true;
    a->TakeDamageAnimKey();
    EXPECT_EQ(t->_Health, before);
    EXPECT_EQ(CountObjects(content::kBloodTemplate), 0);
    EXPECT_FALSE(a->_Attacking);
}

// The blood of a hit is a spray of drops, not a ball: they fly as drawn-out drops, fall, land on the
// ground under them and stay there until they have faded, and the effect is gone after its
// drops' lifetime.
TEST_F(Combat, BloodSpraysFallsOntoTheGroundAndFades) {
    SetMode(GameMode::Strategy);
    auto* a = SpawnAs<MeleeSoldier>("roman_legionary", Faction::Ally, {0, 0, 0}, 90.0f);
    Soldier* t = Spawn("barbarian_tribesman", Faction::Enemy, {2, 0, 0}, -90.0f);
    ASSERT_TRUE(a && t);
    Run(0.05f);
    a->_Range = t->_Range = 1.0f;
    a->_NearestEnemySoldier = t;
    a->TakeDamageAnimKey();
    vx::GameObject* blood = scene->Find(content::kBloodTemplate);
    ASSERT_NE(blood, nullptr);
    EXPECT_EQ(blood->GetComponent<vx::MeshRenderer>(), nullptr);
    vx::ParticleEmitter* spray = blood->GetComponent<vx::ParticleEmitter>();
    ASSERT_NE(spray, nullptr);
    Run(1.0f / 60.0f);
    ASSERT_GT(spray->GetParticleCount(), 0);
    EXPECT_EQ(spray->renderMode, vx::ParticleRenderMode::Drop);

    const vx::TerrainSystem* terrains = scene->GetSystem<vx::TerrainSystem>();
    ASSERT_NE(terrains, nullptr);
    auto groundUnder = [&](vx::Vec3 p) { return terrains->GroundHeightAt(p, -1000.0f) + spray->groundOffset; };
    const int drops = spray->GetParticleCount();
    float highest = -1e9f;
    for (const auto& p : spray->GetParticles()) {
        EXPECT_FALSE(p.landed);
        highest = std::max(highest, p.position.y);
    }
    EXPECT_GT(highest, groundUnder(t->GetPosition()) + 1.5f);  // thrown from above the wound
    // Every drop stays above the ground while it falls and comes to lie on it.
    for (int frame = 0; frame < 100; ++frame) {
        Run(1.0f / 60.0f);
        ASSERT_EQ(spray->GetParticleCount(), drops) << "a drop ended before it could fade on the ground";
        for (const auto& p : spray->GetParticles()) EXPECT_GE(p.position.y, groundUnder(p.position) - 1e-3f);
    }
    for (const auto& p : spray->GetParticles()) {
        EXPECT_TRUE(p.landed);
        EXPECT_NEAR(p.position.y, groundUnder(p.position), 1e-3f);
        EXPECT_LT(spray->ColorOf(p).a, 1.0f);  // fading by now
    }
    Run(1.0f);
    EXPECT_EQ(CountObjects(content::kBloodTemplate), 0);
}

TEST_F(Combat, DamageToTheDeadIsIgnoredAndZeroHealthKills) {
    SetMode(GameMode::Strategy);
    Soldier* s = Spawn("barbarian_tribesman", Faction::Enemy, {0, 0, 0});
    Run(0.05f);
    ASSERT_EQ(hub->_Enemy->_FactionSoldiers.size(), 1u);
    s->_Health = 30;
    s->TakeDamage(30);  // exactly zero
    EXPECT_FALSE(s->_IsAlive);
    EXPECT_TRUE(hub->_Enemy->_FactionSoldiers.empty());
    EXPECT_EQ(s->_Health, 0);
    s->TakeDamage(10);
    EXPECT_EQ(s->_Health, 0);
}

// Fires one arrow of a side along +X from x = -10 at chest height.
Projectile* Shoot(vx::Scene& scene, bool allySide, int32_t damage) {
    vx::GameObject* o = vx::Instantiate(scene, vx::Template(content::kArrowTemplate), {-10.0f, 1.55f, 0.0f},
                                        vx::Euler(0.0f, 90.0f, 0.0f));
    Projectile* p = o ? o->GetComponent<Projectile>() : nullptr;
    if (p) {
        p->_IsAllyProjectile = allySide;
        p->_Damage = damage;
    }
    return p;
}

TEST_F(Combat, FriendlyArrowsPassThroughAndHitTheEnemyBehind) {
    SetMode(GameMode::Strategy);
    Soldier* friendInTheWay = Spawn("roman_legionary", Faction::Ally, {-2, 0, 0});
    Soldier* foe = Spawn("barbarian_tribesman", Faction::Enemy, {6, 0, 0});
    Run(0.05f);
    const int32_t friendHealth = friendInTheWay->_Health, foeHealth = foe->_Health;
    const float foeRange = foe->_Range;
    Projectile* arrow = Shoot(*scene, true, 17);
    ASSERT_NE(arrow, nullptr);
    Run(1.0f);
    EXPECT_EQ(friendInTheWay->_Health, friendHealth);
    EXPECT_EQ(foe->_Health, foeHealth - 17);
    EXPECT_FLOAT_EQ(foe->_Range, foeRange * 2.0f);  // the player's arrows make the enemy look further
}

TEST_F(Combat, AnEnemyArrowStopsInTheFirstAllyItMeets) {
    SetMode(GameMode::Strategy);
    Soldier* first = Spawn("roman_legionary", Faction::Ally, {-2, 0, 0});
    Soldier* second = Spawn("roman_legionary", Faction::Ally, {6, 0, 0});
    Run(0.05f);
    const int32_t h1 = first->_Health, h2 = second->_Health;
    const float range = first->_Range;
    ASSERT_NE(Shoot(*scene, false, 12), nullptr);
    Run(1.0f);
    EXPECT_EQ(first->_Health, h1 - 12);
    EXPECT_EQ(second->_Health, h2);
    EXPECT_FLOAT_EQ(first->_Range, range);  // only the player's arrows widen the sight
}

TEST_F(Combat, AnArrowInTheGroundStaysThere) {
    vx::GameObject* o = vx::Instantiate(*scene, vx::Template(content::kArrowTemplate), {0.0f, 3.0f, 0.0f},
                                        vx::LookRotation(vx::Normalize(vx::Vec3(1.0f, -1.0f, 0.0f))));
    ASSERT_NE(o, nullptr);
    vx::ObjectRef ref = o->GetRef();
    Run(1.0f);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->GetComponent<Projectile>(), nullptr);   // stuck: behaviour removed
    EXPECT_EQ(ref->GetComponent<vx::Rigidbody>(), nullptr);
    const vx::Vec3 p = ref->GetTransform().GetPosition();
    EXPECT_LT(p.y, 1.0f);
    Run(0.5f);
    EXPECT_EQ(ref->GetTransform().GetPosition(), p);
}

// Runs until one of the two dies, at most `limit` seconds; returns the survivor or nullptr.
Soldier* Duel(vx::Scene& scene, Soldier* a, Soldier* b, float limit) {
    vx::Ref<Soldier> ra(a), rb(b);
    for (float t = 0; t < limit; t += 0.25f) {
        for (int i = 0; i < 15; ++i) scene.Step(1.0f / 60.0f);
        if (!ra || !rb) break;
        if (!ra->_IsAlive || !rb->_IsAlive) break;
    }
    if (ra && ra->_IsAlive && (!rb || !rb->_IsAlive)) return ra.Get();
    if (rb && rb->_IsAlive && (!ra || !ra->_IsAlive)) return rb.Get();
    return nullptr;
}

void ExpectRagdoll(vx::GameObject& body) {
    EXPECT_EQ(body.GetComponent<Soldier>(), nullptr);
    EXPECT_EQ(body.GetComponent<vx::CapsuleCollider>(), nullptr);
    int bones = 0;
    for (Bone* b : body.GetComponentsInChildren<Bone>(true)) {
        ++bones;
        vx::Rigidbody* rb = b->GetComponent<vx::Rigidbody>();
        ASSERT_NE(rb, nullptr);
        EXPECT_FALSE(rb->IsKinematic());
        EXPECT_TRUE(rb->GetUseGravity());
    }
    EXPECT_GT(bones, 3);
    if (vx::Animator* an = body.GetComponent<vx::Animator>()) {
        EXPECT_FALSE(an->IsEnabled());
    }
}

// Whether a body part takes part in physics: its rigid body and collider are there and on (a
// living soldier's parts, and those of a body that tipped over whole, have neither).
bool InPhysics(const Bone& bone) {
    const vx::Rigidbody* rb = bone.GetComponent<vx::Rigidbody>();
    const vx::Collider* c = bone.GetComponent<vx::Collider>();
    EXPECT_EQ(rb == nullptr, c == nullptr) << bone.GetGameObject().GetName();
    return rb && c && rb->IsEnabled() && c->IsEnabled();
}

TEST_F(Combat, AMeleeDuelEndsWithOneRagdollOnTheField) {
    SetMode(GameMode::Strategy);
    auto* a = SpawnAs<MeleeSoldier>("roman_legionary", Faction::Ally, {-6, 0, 0}, 90.0f);
    auto* b = SpawnAs<MeleeSoldier>("barbarian_tribesman", Faction::Enemy, {6, 0, 0}, -90.0f);
    ASSERT_TRUE(a && b);
    vx::ObjectRef oa = a->GetGameObject().GetRef(), ob = b->GetGameObject().GetRef();
    Soldier* winner = Duel(*scene, a, b, 60.0f);
    ASSERT_NE(winner, nullptr) << "nobody fell within a minute";
    Run(0.1f);
    vx::GameObject* loser = winner->GetGameObject().GetRef() == oa ? ob.Get() : oa.Get();
    ASSERT_NE(loser, nullptr);
    ExpectRagdoll(*loser);
    const size_t allies = hub->_Ally->_FactionSoldiers.size(), enemies = hub->_Enemy->_FactionSoldiers.size();
    EXPECT_EQ(allies + enemies, 1u);
    EXPECT_LT(winner->_Health, winner->_MaxHealth);  // it was a fight

    // Once the body has come to rest it is frozen where it lies (at the latest a few seconds
    // after the fall).
    std::vector<vx::Vec3> before;
    for (Bone* bone : loser->GetComponentsInChildren<Bone>(true)) before.push_back(bone->GetTransform().GetPosition());
    Run(RagdollSettler::kLatestFreeze + 0.5f);
    auto* settler = loser->GetComponent<RagdollSettler>();
    ASSERT_NE(settler, nullptr);
    EXPECT_TRUE(settler->IsFrozen());
    size_t i = 0;
    for (Bone* bone : loser->GetComponentsInChildren<Bone>(true)) {
        // At rest the body leaves the physics world: nothing meets the dead.
        ASSERT_NE(bone->GetComponent<vx::Rigidbody>(), nullptr);  // it was a ragdoll
        EXPECT_FALSE(InPhysics(*bone));
        EXPECT_LT(bone->GetTransform().GetPosition().y, before[i++].y + 0.5f);  // lying, not raised
    }
}

// Kills a soldier standing in front of a foe (at -x) and follows its body: down within a
// second and a half (a body released upright would balance on its legs for seconds), fallen
// away from the foe, then frozen where it lies.
void Combat::ExpectFallAwayAndFreeze(const std::string& unit) {
    Soldier* victim = Spawn(unit, Faction::Enemy, {0, 0, 0}, -90.0f);
    Soldier* foe = Spawn("roman_legionary", Faction::Ally, {-2, 0, 0}, 90.0f);
    ASSERT_TRUE(victim && foe);
    Run(0.05f);
    vx::GameObject& body = victim->GetGameObject();
    const vx::Vec3 feet = victim->GetPosition();
    victim->_NearestEnemySoldier = foe;
    victim->TakeDamage(victim->_Health);
    Run(0.05f);
    ExpectRagdoll(body);

    Run(1.5f);
    vx::Vec3 head(0.0f);
    for (Bone* bone : body.GetComponentsInChildren<Bone>(true)) {
        const vx::Vec3 p = bone->GetTransform().GetPosition();
        EXPECT_LT(p.y - feet.y, 0.6f) << bone->GetGameObject().GetName();
        EXPECT_GT(p.y - feet.y, 0.0f) << bone->GetGameObject().GetName();  // on the ground, not in it
        if (bone->_IsHead) head = p;
    }
    EXPECT_GT(head.x - feet.x, 0.8f);

    Run(RagdollSettler::kLatestFreeze);
    auto* settler = body.GetComponent<RagdollSettler>();
    ASSERT_NE(settler, nullptr);
    EXPECT_TRUE(settler->IsFrozen());
    std::vector<vx::Vec3> lying;
    for (Bone* bone : body.GetComponentsInChildren<Bone>(true)) lying.push_back(bone->GetTransform().GetPosition());
    Run(1.0f);
    size_t i = 0;
    for (Bone* bone : body.GetComponentsInChildren<Bone>(true))
        EXPECT_LT(vx::Length(bone->GetTransform().GetPosition() - lying[i++]), 1e-4f) << bone->GetGameObject().GetName();
}

TEST_F(Combat, AFallenSwordsmanTipsAwayFromHisFoeAndLiesStill) {
    SetMode(GameMode::Strategy);
    ExpectFallAwayAndFreeze("barbarian_tribesman");
}

TEST_F(Combat, AFallenArcherTipsAwayFromHisFoeAndLiesStill) {
    SetMode(GameMode::Strategy);
    ExpectFallAwayAndFreeze("barbarian_hunter");
}

TEST_F(Combat, PastTheRagdollBudgetTheFallenTipOverWholeAndLieThere) {
    SetMode(GameMode::Strategy);
    constexpr int kExtra = 3;
    std::vector<Soldier*> victims;
    for (int i = 0; i < RagdollBudget::kMaxFalling + kExtra; ++i)
        victims.push_back(Spawn("barbarian_tribesman", Faction::Enemy, {3.0f * float(i), 0, 0}, 0.0f));
    Soldier* foe = Spawn("roman_legionary", Faction::Ally, {0, 0, -30}, 0.0f);  // keeps the battle on
    ASSERT_NE(foe, nullptr);
    Run(0.05f);
    std::vector<vx::GameObject*> bodies;
    for (Soldier* v : victims) {
        ASSERT_NE(v, nullptr);
        bodies.push_back(&v->GetGameObject());
        v->TakeDamage(v->_Health);  // no foe: they fall backward, toward -z
    }
    const RagdollBudget* budget = scene->GetSystem<RagdollBudget>();
    ASSERT_NE(budget, nullptr);
    EXPECT_EQ(budget->GetFalling(), RagdollBudget::kMaxFalling);
    Run(0.05f);
    for (size_t i = 0; i < bodies.size(); ++i) {
        const bool whole = i >= size_t(RagdollBudget::kMaxFalling);
        SCOPED_TRACE(i);
        EXPECT_EQ(bodies[i]->GetComponent<CorpseFall>() != nullptr, whole);
        EXPECT_EQ(bodies[i]->GetComponent<RagdollSettler>() != nullptr, !whole);
        // A ragdoll's parts fall in the physics world; a whole body's stay out of it.
        for (Bone* bone : bodies[i]->GetComponentsInChildren<Bone>(true)) {
            EXPECT_EQ(InPhysics(*bone), !whole) << bone->GetGameObject().GetName();
        }
    }

    // The whole bodies lie on their backs within a second, on the ground, heads toward -z.
    Run(1.0f);
    for (size_t i = RagdollBudget::kMaxFalling; i < bodies.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bodies[i]->GetComponent<CorpseFall>(), nullptr);  // done, removed
        for (Bone* bone : bodies[i]->GetComponentsInChildren<Bone>(true)) {
            const vx::Vec3 p = bone->GetTransform().GetPosition();
            EXPECT_GT(p.y, 0.0f) << bone->GetGameObject().GetName();
            EXPECT_LT(p.y, 0.5f) << bone->GetGameObject().GetName();
            if (bone->_IsHead) {
                EXPECT_LT(p.z, -1.5f);
            }
        }
    }

    // Once the ragdolls have come to rest their places are free again.
    Run(RagdollSettler::kLatestFreeze);
    EXPECT_EQ(budget->GetFalling(), 0);
    Soldier* next = Spawn("barbarian_tribesman", Faction::Enemy, {0, 0, 20}, 0.0f);
    Run(0.05f);
    next->TakeDamage(next->_Health);
    EXPECT_EQ(budget->GetFalling(), 1);
}

TEST_F(Combat, OnceHalfTheRagdollBudgetIsUsedTheRestIsKeptForTheFallenNearTheCamera) {
    SetMode(GameMode::Strategy);
    const vx::Camera* camera = vx::Camera::Main();
    ASSERT_NE(camera, nullptr);
    auto kill = [&](vx::Vec3 at) {
        Soldier* s = Spawn("barbarian_tribesman", Faction::Enemy, at, 0.0f);
        Run(0.05f);
        vx::GameObject& body = s->GetGameObject();
        s->TakeDamage(s->_Health);
        return body.GetComponent<RagdollSettler>() != nullptr;
    };
    Spawn("roman_legionary", Faction::Ally, {0, 0, -30}, 0.0f);  // keeps the battle on
    const vx::Vec3 near(0, 0, 0), far(0, 0, 45);
    ASSERT_LT(vx::Length(camera->GetTransform().GetPosition() - near), RagdollBudget::kNearCamera);
    ASSERT_GT(vx::Length(camera->GetTransform().GetPosition() - far), RagdollBudget::kNearCamera);

    EXPECT_TRUE(kill(far));  // plenty left: the far get ragdolls too
    for (int i = 1; i < RagdollBudget::kMaxFalling / 2; ++i) EXPECT_TRUE(kill(near + vx::Vec3(3.0f * float(i), 0, 0)));
    EXPECT_FALSE(kill(far + vx::Vec3(5, 0, 0)));  // half used: tips over whole
    EXPECT_TRUE(kill(near + vx::Vec3(-5, 0, 0)));
}

TEST_F(Combat, ARangedDuelEndsWithOneArcherDown) {
    SetMode(GameMode::Strategy);
    auto* a = SpawnAs<RangedSoldier>("roman_sagittarius", Faction::Ally, {-20, 0, 0}, 90.0f);
    auto* b = SpawnAs<RangedSoldier>("barbarian_hunter", Faction::Enemy, {20, 0, 0}, -90.0f);
    ASSERT_TRUE(a && b);
    vx::ObjectRef oa = a->GetGameObject().GetRef(), ob = b->GetGameObject().GetRef();
    Soldier* winner = Duel(*scene, a, b, 90.0f);
    ASSERT_NE(winner, nullptr) << "nobody fell within 90 s";
    Run(0.1f);
    vx::GameObject* loser = winner->GetGameObject().GetRef() == oa ? ob.Get() : oa.Get();
    ASSERT_NE(loser, nullptr);
    ExpectRagdoll(*loser);
    EXPECT_GT(CountObjects(content::kArrowTemplate), 0);  // spent arrows stay where they stuck
}

}  // namespace
