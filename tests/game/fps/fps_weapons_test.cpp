// The first person's weapons: shots leave along the sight, the weapon trails the view within
// bounds and swings back without overshooting, and the holder's kick fades back to rest.
#include "tests/game/fps/FpsRigFixture.h"

#include "engine/physics/Rigidbody.h"
#include "game/battle/Projectile.h"
#include "game/fps/FpsGunMovement.h"
#include "game/fps/WeaponKickBack.h"

#include <algorithm>
#include <cmath>

namespace {

using Weapons_ = fpstest::FpsRig;

std::vector<Projectile*> Missiles(vx::Scene& scene) {
    std::vector<Projectile*> out;
    for (Projectile* p : scene.FindObjectsOfType<Projectile>())
        if (!p->IsBeingDestroyed()) out.push_back(p);
    return out;
}

// A shot from the hand leaves where the sight points: placed at the arrow in the hand, turned
// like the shooting direction, which is the eye's forward raised just so much that the arrow
// falls back onto the line of sight at the zeroing distance; pushed off along it, it meets that
// line there. It is the player's side's arrow, without a target, with its template's damage.
TEST_F(Weapons_, AnArrowLeavesAlongTheSight) {
    Soldier_FPS* c = TakeOver("barbarian_slinger");
    FpsController* fc = Controller(c);
    Run(0.5f);
    fc->PlayerRotation(0.4f, 0.3f);  // looking somewhere to the right and a little up
    Frame();
    auto* events = fc->CurrentWeapon()->GetComponent<FpsGunAnimations>();
    ASSERT_NE(events, nullptr);
    const vx::Transform& eye = fc->cameraTransform->GetTransform();
    const vx::Transform& shooting = events->_ShootingDirection->GetTransform();
    const float raised = vx::Angle(eye.GetForward(), shooting.GetForward());
    EXPECT_GT(raised, 0.05f);
    EXPECT_LT(raised, 3.0f) << "the shot is raised by more than the zeroing asks";
    EXPECT_GT(vx::Dot(shooting.GetForward(), eye.GetUp()), 0.0f) << "raised, not lowered";

    ASSERT_TRUE(Missiles(*scene).empty());
    events->ShootArrow();
    const std::vector<Projectile*> shots = Missiles(*scene);
    ASSERT_EQ(shots.size(), 1u);
    Projectile* stone = shots.front();
    EXPECT_TRUE(stone->_IsAllyProjectile);
    EXPECT_FALSE(stone->_Target);
    EXPECT_EQ(stone->_Damage, 45) << "the sling stone's damage (first_person.json)";
    EXPECT_LT(vx::Distance(stone->GetTransform().GetPosition(), events->_ArrowInHand->GetTransform().GetPosition()), 1e-4f);
    EXPECT_LT(vx::Angle(stone->GetTransform().GetRotation(), shooting.GetRotation()), 0.01f);

    // Flying: first along the shooting direction; at the zeroing distance (30) it is on the
    // line of sight again, give or take where the hand let it go.
    Frame();
    const vx::Vec3 v = stone->_Rb->GetVelocity();
    ASSERT_GT(vx::Length(v), 10.0f);
    EXPECT_LT(vx::Angle(v, shooting.GetForward()), 1.0f);
    const vx::Vec3 from = eye.GetPosition(), sight = eye.GetForward();
    auto offSight = [&](vx::Vec3 p) {
        const vx::Vec3 d = p - from;
        return d - sight * vx::Dot(d, sight);
    };
    const float start = vx::Length(offSight(stone->GetTransform().GetPosition()));
    float atZero = -1.0f;
    for (int i = 0; i < 60 && atZero < 0.0f && !stone->IsBeingDestroyed() && stone->_IsMoving; ++i) {
        const vx::Vec3 p = stone->GetTransform().GetPosition();
        if (vx::Dot(p - from, sight) >= 30.0f) atZero = vx::Length(offSight(p));
        Frame();
    }
    ASSERT_GE(atZero, 0.0f) << "the shot did not get 30 units out";
    EXPECT_LT(atZero, start + 0.25f) << "the shot fell off the sight before the zeroing distance";
}

// The bow looses its arrow at the release frame of its clip, along the sight.
TEST_F(Weapons_, TheBowLoosesAtTheReleaseFrameAlongTheSight) {
    Soldier_FPS* c = TakeOver("roman_sagittarius");
    FpsController* fc = Controller(c);
    Run(1.0f);  // drawn and settled
    const vx::Vec3 sight = fc->cameraTransform->GetTransform().GetForward();
    fc->PlayerFiring();
    Projectile* arrow = nullptr;
    int frames = 0;
    for (; frames < 90 && !arrow; ++frames) {
        Frame();
        const std::vector<Projectile*> shots = Missiles(*scene);
        if (!shots.empty()) arrow = shots.front();
    }
    ASSERT_NE(arrow, nullptr) << "no arrow left the bow";
    EXPECT_NEAR(frames * kDt, 0.6f + 0.05f, 0.1f) << "the arrow left at the release frame";
    Frame();
    EXPECT_LT(vx::Angle(arrow->_Rb->GetVelocity(), sight), 2.5f);
    EXPECT_EQ(arrow->_Damage, 50);
}

// The weapon trails a quick turn of the view: the model first goes round with the view, is
// held back towards the lagging aim and then swings after it; it stays between where it was and
// where the view points (never past it), never lags by more than a quarter of the turn, and
// after a second and a half it is back in place.
TEST_F(Weapons_, TheWeaponTrailsTheViewWithinBounds) {
    Soldier_FPS* c = TakeOver("roman_legionary");
    FpsController* fc = Controller(c);
    Run(1.0f);
    FpsGunMovement* lag = c->GetGameObject().GetComponentInChildren<FpsGunMovement>();
    ASSERT_NE(lag, nullptr);
    const vx::Transform& eye = fc->cameraTransform->GetTransform();
    auto target = [&] { return eye.GetRotation() * lag->_LocalRot; };
    EXPECT_LT(vx::Angle(lag->GetTransform().GetRotation(), target()), 0.5f) << "at rest the weapon is in place";

    const vx::Quat before = lag->GetTransform().GetRotation();
    fc->PlayerRotation(90.0f / FpsController::kLookDegrees, 0.0f);  // a quarter turn at once
    float most = 0.0f, left = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frame();
        const vx::Quat now = lag->GetTransform().GetRotation();
        left = vx::Angle(now, target());
        most = std::max(most, left);
        EXPECT_NEAR(vx::Angle(before, now) + left, 90.0f, 0.6f) << "frame " << i << ": the weapon left the way round";
    }
    EXPECT_GT(most, 5.0f) << "the weapon does not trail the turn";
    EXPECT_LT(most, 22.5f) << "the weapon trails by more than a quarter of the turn";
    EXPECT_LT(left, 1.0f) << "the weapon has not come back into place";
}

// A blow jolts the holder up and back along its own axes by the weapon's melee kick, a shot by
// its shot kick; either fades back to the rest position within a second.
TEST_F(Weapons_, TheKickFadesBackToRest) {
    Soldier_FPS* c = TakeOver("roman_legionary");
    FpsController* fc = Controller(c);
    Run(1.0f);
    WeaponKickBack* holder = fc->_GunMover.Get();
    ASSERT_NE(holder, nullptr);
    vx::Transform& t = holder->GetTransform();
    const vx::Transform& parent = *t.GetParent();
    const Weapons& sword = *fc->CurrentWeapon();
    EXPECT_EQ(holder->_MeleeKickback, sword._MeleeKickback) << "the kick values come from the weapon";
    for (const bool melee : {true, false}) {
        SCOPED_TRACE(melee ? "a blow" : "a shot");
        ASSERT_LT(vx::Distance(t.GetPosition(), parent.GetPosition()), 1e-4f);
        holder->Kick(melee);
        const vx::Vec3 local = parent.InverseTransformPoint(t.GetPosition());
        EXPECT_NEAR(local.y, melee ? holder->_MeleeVertkickback : holder->_Vertkickback, 1e-4f);
        EXPECT_NEAR(local.z, melee ? holder->_MeleeKickback : holder->_Kickback, 1e-4f);
        float last = vx::Length(local);
        for (int i = 0; i < 60; ++i) {
            Frame();
            const float now = vx::Distance(t.GetPosition(), parent.GetPosition());
            EXPECT_LE(now, last + 1e-5f);
            last = now;
        }
        EXPECT_LT(last, 0.01f * vx::Length(local)) << "the holder has not come back to rest";
        t.SetPosition(parent.GetPosition());
    }
}

}  // namespace
