// Archery on the real templates: a line of archers shooting at a standing enemy block. Every
// arrow leaves at the shot frame of the attack animation, pointed at the archer's target raised
// by 2 to 5 units; on open ground most of them land in the block, none in the shooters' own side.

#include "tests/game/battle/BattleFixture.h"

#include "content/templates/SoldierTemplates.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "game/battle/FactionController.h"
#include "game/battle/Projectile.h"
#include "game/battle/RangedSoldier.h"
#include "game/core/Bone.h"
#include "game/core/GameController.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

using Faction = GlobalEnums::Faction;
using GameMode = GlobalEnums::GameMode;

namespace {

// Health that no volley in these tests can take away.
constexpr int32_t kEndless = 1000000;

class Archery : public BattleFixture {
protected:
    void SetUp() override {
        BattleFixture::SetUp();
        SetMode(GameMode::Strategy);
        // Open ground: the battlefield's banners and props would catch arrows meant for the block.
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName().rfind("Scenery", 0) == 0 && !o->GetTransform().GetParent()) scene->Destroy(o);
    }

    // A line of `count` archers of the player's side at x, 2 units apart along z, facing +X.
    void ArcherLine(float x, int count) {
        for (int i = 0; i < count; ++i)
            archers.push_back(SpawnAs<RangedSoldier>("roman_sagittarius", Faction::Ally,
                                                     {x, 0.0f, 2.0f * (i - 0.5f * (count - 1))}, 90.0f));
    }
    // A block of soldiers `rows` deep from x on, `columns` wide, facing -X, unable to fall and
    // too short-sighted to leave: each arrow of the player's side doubles the sight of its victim,
    // and 1e-6 doubled twenty times is still well under a metre.
    std::vector<Soldier*> Block(const std::string& unit, Faction side, float x, int rows, int columns, float yaw) {
        std::vector<Soldier*> out;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                out.push_back(Spawn(unit, side, {x + 2.0f * r, 0.0f, 2.0f * (c - 0.5f * (columns - 1))}, yaw));
        return out;
    }
    static void Harden(const std::vector<Soldier*>& soldiers) {
        for (Soldier* s : soldiers) {
            s->_Health = kEndless;
            s->_Range = 1e-6f;
        }
    }
    static int64_t DamageTaken(const std::vector<Soldier*>& soldiers) {
        int64_t sum = 0;
        for (Soldier* s : soldiers) sum += kEndless - s->_Health;
        return sum;
    }

    struct Shot {
        vx::Vec3 from, forward, target;
        vx::ObjectRef arrow;
    };
    // Steps `seconds` and records every arrow in the frame it appears (pointed, not yet pushed).
    void Volley(float seconds) {
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int f = 0; f < frames; ++f) {
            scene->Step(1.0f / 60.0f);
            for (vx::GameObject* o : scene->GetAllObjects()) {
                if (o->GetName() != content::kArrowTemplate || seen.count(o)) continue;
                seen[o] = true;
                Projectile* p = o->GetComponent<Projectile>();
                ASSERT_NE(p, nullptr);
                Soldier* target = p->_Target.Get();
                ASSERT_NE(target, nullptr) << "an arrow without a target";
                shots.push_back({o->GetTransform().GetPosition(), o->GetTransform().GetForward(), target->GetPosition(),
                                 o->GetRef()});
            }
        }
    }
    // Recorded arrows that stuck in a body part of one of `soldiers`.
    int HitsIn(const std::vector<Soldier*>& soldiers) const {
        int hits = 0;
        for (const Shot& s : shots) {
            const vx::GameObject* arrow = s.arrow.Get();
            const vx::Transform* parent = arrow ? arrow->GetTransform().GetParent() : nullptr;
            const Bone* part = parent ? parent->GetGameObject().GetComponent<Bone>() : nullptr;
            if (part && std::find(soldiers.begin(), soldiers.end(), part->_MySoldier.Get()) != soldiers.end()) ++hits;
        }
        return hits;
    }

    std::vector<RangedSoldier*> archers;
    std::vector<Shot> shots;
    std::map<const vx::GameObject*, bool> seen;  // arrows are never destroyed here
};

// Seconds from the first aim to the shot: the search finds the target 0.5 s after the first
// frame and the arrow leaves 75% into the 2 s draw; then one arrow per draw.
int ExpectedShotsPerArcher(float seconds) { return 1 + static_cast<int>((seconds - 0.5f - 1.5f) / 2.0f); }

TEST_F(Archery, AnArcherLineLandsMostArrowsInAStandingBlock) {
    ArcherLine(-20.0f, 8);
    std::vector<Soldier*> block = Block("barbarian_tribesman", Faction::Enemy, 25.0f, 3, 8, -90.0f);
    Run(0.05f);
    Harden(block);
    const float seconds = 9.0f;
    Volley(seconds);

    // One arrow per archer per draw, each from the bow at chest height.
    EXPECT_EQ(shots.size(), archers.size() * ExpectedShotsPerArcher(seconds));
    for (const Shot& s : shots) {
        // Aimed at the target, 2 to 5 units above its feet (a little slack for the float maths).
        const vx::Vec3 flat(s.target.x - s.from.x, 0.0f, s.target.z - s.from.z);
        const float along = vx::Dot(vx::Vec3(s.forward.x, 0.0f, s.forward.z), vx::Normalize(flat));
        ASSERT_GT(along, 0.0f);
        const float heightOverTarget = s.from.y + s.forward.y * vx::Length(flat) / along - s.target.y;
        EXPECT_GE(heightOverTarget, 2.0f - 0.05f);
        EXPECT_LE(heightOverTarget, 5.0f + 0.05f);
        EXPECT_NEAR(vx::Dot(vx::Normalize(vx::Vec3(s.forward.x, 0, s.forward.z)), vx::Normalize(flat)), 1.0f, 1e-3f);
    }
    Run(2.0f);  // the recorded arrows land (the archers shoot on, unrecorded)

    const int hits = HitsIn(block);
    const double share = static_cast<double>(hits) / static_cast<double>(shots.size());
    // 45 to 51 units away, the lob drops into the block most of the time.
    EXPECT_GE(share, 0.45) << hits << " hits of " << shots.size() << " arrows";
    // Each of them did its damage.
    EXPECT_GE(DamageTaken(block), int64_t{hits} * archers.front()->_Damage);
}

TEST_F(Archery, ArrowsFlyThroughTheOwnLineInFront) {
    ArcherLine(-20.0f, 8);
    // The own spearmen stand 3 units in front of the archers, in the line of fire.
    std::vector<Soldier*> friends = Block("roman_legionary", Faction::Ally, -17.0f, 1, 8, 90.0f);
    std::vector<Soldier*> block = Block("barbarian_tribesman", Faction::Enemy, 25.0f, 3, 8, -90.0f);
    Run(0.05f);
    Harden(block);
    Harden(friends);
    Volley(7.0f);
    Run(2.0f);
    ASSERT_FALSE(shots.empty());
    EXPECT_EQ(DamageTaken(friends), 0);
    EXPECT_EQ(HitsIn(friends), 0);
    const int hits = HitsIn(block);
    EXPECT_GE(static_cast<double>(hits) / static_cast<double>(shots.size()), 0.45)
        << hits << " hits of " << shots.size() << " arrows";
    EXPECT_GE(DamageTaken(block), int64_t{hits} * archers.front()->_Damage);
}

}  // namespace

namespace {

// Fires an arrow of the player's side along +X from x = -10 at chest height.
void ShootAlongX(vx::Scene& scene, int32_t damage) {
    vx::GameObject* o = vx::Instantiate(scene, vx::Template(content::kArrowTemplate), {-10.0f, 1.4f, 0.0f},
                                        vx::Euler(0.0f, 90.0f, 0.0f));
    ASSERT_NE(o, nullptr);
    Projectile* p = o->GetComponent<Projectile>();
    ASSERT_NE(p, nullptr);
    p->_IsAllyProjectile = true;
    p->_Damage = damage;
}

TEST_F(Archery, TheSecondOfTwoArrowsFliesOnPastTheSoldierTheFirstFelled) {
    Soldier* front = Spawn("barbarian_tribesman", Faction::Enemy, {0.0f, 0.0f, 0.0f});
    Soldier* behind = Spawn("barbarian_tribesman", Faction::Enemy, {5.0f, 0.0f, 0.0f});
    ASSERT_TRUE(front && behind);
    // Handles: a fallen soldier's parts go at the end of a frame.
    vx::Ref<Soldier> fore(front), back(behind);
    Run(0.05f);
    fore->_Health = 10;
    back->_Health = 100;
    back->_Range = fore->_Range = 1e-6f;
    // Two arrows side by side reach the front soldier in the same physics step.
    ShootAlongX(*scene, 10);
    ShootAlongX(*scene, 10);
    Run(1.0f);
    EXPECT_TRUE(!fore || !fore->_IsAlive) << "the front soldier still stands";
    ASSERT_TRUE(back);
    EXPECT_EQ(back->_Health, 90) << "the second arrow stopped in the capsule of the fallen";
}

TEST_F(Archery, AnArrowInASoldierSticksInTheStruckPartNotInFrontOfIt) {
    Soldier* foe = Spawn("barbarian_tribesman", Faction::Enemy, {0.0f, 0.0f, 0.0f}, -90.0f);
    ASSERT_NE(foe, nullptr);
    Run(0.05f);
    foe->_Range = 1e-6f;
    const int32_t health = foe->_Health;
    vx::GameObject* o = vx::Instantiate(*scene, vx::Template(content::kArrowTemplate), {-10.0f, 1.5f, 0.0f},
                                        vx::Euler(0.0f, 90.0f, 0.0f));
    ASSERT_NE(o, nullptr);
    o->GetComponent<Projectile>()->_Damage = 5;
    vx::ObjectRef arrow = o->GetRef();
    Run(1.0f);
    EXPECT_EQ(foe->_Health, health - 5);
    ASSERT_TRUE(arrow);
    vx::Transform* parent = arrow->GetTransform().GetParent();
    ASSERT_NE(parent, nullptr);
    Bone* part = parent->GetGameObject().GetComponent<Bone>();
    ASSERT_NE(part, nullptr) << "stuck in " << parent->GetGameObject().GetName();
    EXPECT_EQ(part->GetGameObject().GetName(), "Chest");
    // The point of the arrow (0.4 ahead of its middle) is in the chest, whose middle is at x = 0.
    const float tipX = arrow->GetTransform().GetPosition().x + 0.4f;
    EXPECT_NEAR(tipX, 0.0f, 0.1f);
}

}  // namespace
