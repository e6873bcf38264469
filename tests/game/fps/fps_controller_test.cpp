// The first-person controller on the game's characters: moving with keys or stick, looking,
// attacking while the fire control is held, the spyglass, changing weapons and the melee hit.
#include "tests/game/fps/FpsRigFixture.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/TouchControls.h"

#include <algorithm>
#include <cmath>

namespace {

using Controls = fpstest::FpsRig;
using WeaponKind = GlobalEnums::Weapons;

// Where a finger on the on-screen stick holds it at a share of its reach from its middle.
vx::Vec2 StickPoint(vx::Scene& scene, vx::Vec2 share) {
    vx::UiSystem* ui = scene.GetSystem<vx::UiSystem>();
    ui->Layout(ui->GetScreenSize());
    vx::GameObject* stick = scene.Find(content::kJoystick);
    EXPECT_NE(stick, nullptr);
    if (!stick) return {};
    auto* rt = stick->GetComponent<vx::RectTransform>();
    auto* joystick = stick->GetComponent<vx::Joystick>();
    const float reach = joystick->movementRange * rt->GetPixelScale().x;
    return rt->GetScreenCenter() + share * reach;
}

// With a key down the keyboard drives the character; with none the stick does.
TEST_F(Controls, TheKeyboardWinsOverTheStickOnlyWhileAKeyIsDown) {
    Soldier_FPS* c = TakeOver("barbarian_tribesman");
    Run(0.5f);  // on the ground
    Frame({vx::InputEvent::TouchDown(1, StickPoint(*scene, {1.0f, 0.0f}))});  // a finger holds the stick right
    ASSERT_NEAR(vx::TouchControls::GetAxis("Joystick").x, 1.0f, 0.01f);
    vx::Vec3 before = c->GetPosition();
    Frame({vx::InputEvent::KeyDown(vx::Key::W)});
    Run(0.3f);
    vx::Vec3 moved = c->GetPosition() - before;
    EXPECT_GT(moved.z, 1.0f) << "W walks forward";
    EXPECT_NEAR(moved.x, 0.0f, 0.05f) << "the stick is not added while a key is down";
    Frame({vx::InputEvent::KeyUp(vx::Key::W)});
    before = c->GetPosition();
    Run(0.3f);
    moved = c->GetPosition() - before;
    EXPECT_GT(moved.x, 1.0f) << "with no key the stick walks to the right";
    EXPECT_NEAR(moved.z, 0.0f, 0.05f);
}

// The walking hands and the footsteps start above 0.02 of input, and the footsteps once.
TEST_F(Controls, SlightStickInputNeitherWalksNorSoundsSteps) {
    Soldier_FPS* c = TakeOver("barbarian_tribesman");
    FpsController* fc = Controller(c);
    fc->_Speed = 1.0f;
    vx::Animator* hands = fc->_HandsAnimator.Get();
    ASSERT_NE(hands, nullptr);
    auto loops = [&] {
        int n = 0;
        for (vx::Transform* child : c->GetTransform().GetChildren()) n += child->GetGameObject().GetName() == "Sound_Walking";
        return n;
    };
    fc->PlayerMovement(0.01f, 0.0f);
    EXPECT_FALSE(hands->GetBool("walking"));
    EXPECT_EQ(loops(), 0);
    fc->PlayerMovement(0.03f, 0.0f);
    fc->PlayerMovement(0.03f, 0.0f);
    EXPECT_TRUE(hands->GetBool("walking"));
    EXPECT_EQ(loops(), 1) << "the footsteps start once";
    fc->PlayerMovement(0.0f, 0.0f);
    Frame();
    EXPECT_FALSE(hands->GetBool("walking"));
    EXPECT_EQ(loops(), 0) << "standing still stops them";
}

// The view tilts no further than 60 degrees up or down, however far the pad or mouse is moved.
TEST_F(Controls, ThePitchStopsAtSixtyDegreesUpAndDown) {
    Soldier_FPS* c = TakeOver("barbarian_tribesman");
    FpsController* fc = Controller(c);
    vx::Transform& eye = fc->cameraTransform->GetTransform();
    fc->PlayerRotation(0.0f, 100.0f);
    EXPECT_FLOAT_EQ(fc->rotation, 60.0f);
    EXPECT_NEAR(vx::Angle(eye.GetForward(), vx::Vec3(0.0f, std::sin(vx::kDeg2Rad * 60.0f), std::cos(vx::kDeg2Rad * 60.0f))),
                0.0f, 0.1f)
        << "60 degrees up";
    fc->PlayerRotation(0.0f, -1000.0f);
    EXPECT_FLOAT_EQ(fc->rotation, -60.0f);
    // The captured mouse moving up by a lot does the same.
    Frame({vx::InputEvent::MouseMotion({0.0f, 100000.0f})});
    EXPECT_FLOAT_EQ(fc->rotation, 60.0f);
    // Turning about the vertical axis: 12 degrees per unit of look input.
    const float yaw = c->GetTransform().GetEulerAngles().y;
    fc->PlayerRotation(1.0f, 0.0f);
    EXPECT_NEAR(vx::DeltaAngle(yaw, c->GetTransform().GetEulerAngles().y), 12.0f, 0.01f);
}

// Holding the fire control sets "attack" again in the first frame after each reset.
TEST_F(Controls, HoldingFireAttacksAboutEveryThirdOfASecond) {
    Soldier_FPS* c = TakeOver("barbarian_tribesman");
    FpsController* fc = Controller(c);
    Run(0.2f);
    vx::UiSystem* ui = scene->GetSystem<vx::UiSystem>();
    vx::Vec2 at;
    ASSERT_TRUE(ui->TapPoint(content::kFireButton, at));
    Frame({vx::InputEvent::TouchDown(3, at)});  // a finger held on the fire button
    ASSERT_TRUE(vx::TouchControls::GetButton("fireBtn"));
    int starts = 0;
    bool was = false;
    std::vector<int> startFrames;
    for (int i = 0; i < 72; ++i) {  // 1.2 s
        Frame();
        const bool on = fc->_HandsAnimator->GetBool("attack");
        if (on && !was) startFrames.push_back(i);
        starts += on && !was;
        was = on;
    }
    EXPECT_EQ(starts, 4);
    for (size_t k = 1; k < startFrames.size(); ++k) EXPECT_NEAR(startFrames[k] - startFrames[k - 1], 18, 1);
    Frame({vx::InputEvent::TouchUp(3, at)});
}

// The spyglass: raised, its overlay opens half a second later and hides the hands; lowering it
// or changing the weapon closes it at once.
TEST_F(Controls, TheSpyglassOverlayOpensHalfASecondAfterItIsRaised) {
    Soldier_FPS* c = TakeOver("roman_legatus");
    FpsController* fc = Controller(c);
    Run(0.3f);
    ASSERT_EQ(fc->_Weapons.size(), 2u);
    fc->ChangeWeapon();
    ASSERT_EQ(fc->CurrentWeapon()->_Weapon, WeaponKind::Monoculare);
    vx::GameObject* overlay = scene->FindIncludingInactive(content::kScopeOverlay);
    vx::Camera* weaponCamera = fc->_WeaponCamera.Get();

    fc->AimingButtonPressed();
    EXPECT_TRUE(fc->_HandsAnimator->GetBool("aiming"));
    Run(0.45f);
    EXPECT_FALSE(overlay->IsActiveSelf()) << "too early";
    Run(0.1f);
    EXPECT_TRUE(overlay->IsActiveSelf());
    EXPECT_FALSE(weaponCamera->IsEnabled()) << "the hands disappear behind the glass";
    fc->AimingButtonPressed();  // lowered
    EXPECT_FALSE(overlay->IsActiveSelf());
    EXPECT_TRUE(weaponCamera->IsEnabled());
    EXPECT_FALSE(fc->_HandsAnimator->GetBool("aiming"));

    fc->AimingButtonPressed();
    Run(0.6f);
    ASSERT_TRUE(overlay->IsActiveSelf());
    fc->ChangeWeapon();  // back to the sword
    EXPECT_FALSE(overlay->IsActiveSelf());
    EXPECT_TRUE(weaponCamera->IsEnabled());

    // Raised and changed within the half second: the overlay does not open on the sword.
    fc->ChangeWeapon();
    fc->AimingButtonPressed();
    Run(0.2f);
    fc->ChangeWeapon();
    Run(0.6f);
    EXPECT_FALSE(overlay->IsActiveSelf());
}

// Weapons change in a ring; with one weapon the L key does nothing and the change button still
// takes the weapon up again (its draw animation plays).
TEST_F(Controls, ChangingWeaponsWrapsAroundAndOneWeaponStaysInHand) {
    Soldier_FPS* officer = TakeOver("roman_legatus");
    FpsController* fc = Controller(officer);
    Run(0.6f);
    EXPECT_EQ(fc->_ActualWeaponIndex, 0);
    Frame({vx::InputEvent::KeyDown(vx::Key::L)});
    Frame({vx::InputEvent::KeyUp(vx::Key::L)});
    EXPECT_EQ(fc->_ActualWeaponIndex, 1);
    EXPECT_EQ(SavedValues::_FpsWeaponIndex, static_cast<int32_t>(WeaponKind::Monoculare));
    EXPECT_FALSE(fc->_Weapons[0]->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(fc->_Weapons[1]->GetGameObject().IsActiveSelf());
    EXPECT_EQ(fc->_HandsAnimator.Get(), fc->_Weapons[1]->_WeaponAnimator.Get());
    EXPECT_TRUE(fc->_HandsAnimator->GetBool("startUp")) << "the new weapon is drawn";
    fc->ChangeWeapon();
    EXPECT_EQ(fc->_ActualWeaponIndex, 0) << "from the last weapon back to the first";
    EXPECT_EQ(SavedValues::_FpsWeaponIndex, static_cast<int32_t>(WeaponKind::Sword));
    modes->EscapeFpsMode();
    Run(0.1f);

    Soldier_FPS* legionary = TakeOver("roman_legionary");
    fc = Controller(legionary);
    Run(0.6f);  // drawn
    ASSERT_FALSE(fc->_HandsAnimator->GetBool("startUp"));
    Frame({vx::InputEvent::KeyDown(vx::Key::L)});
    Frame({vx::InputEvent::KeyUp(vx::Key::L)});
    EXPECT_FALSE(fc->_HandsAnimator->GetBool("startUp")) << "L with one weapon does nothing";
    fc->ChangeWeapon();  // the on-screen button
    EXPECT_EQ(fc->_ActualWeaponIndex, 0);
    EXPECT_TRUE(fc->_Weapons[0]->GetGameObject().IsActiveSelf());
    EXPECT_TRUE(fc->_HandsAnimator->GetBool("startUp"));
}

// The melee hit: the first soldier the cast meets takes the unit-level bonus plus twice the
// character's damage and bleeds, if it stands within the weapon's distance of the eye, whichever
// side it is on; farther away the cast may reach it but the blow does not. Whoever stands first
// in the sight shields the one behind, a comrade as much as an enemy or a body just fallen.
TEST_F(Controls, TheMeleeHitReachesNoFartherThanTheWeaponsDistance) {
    Soldier_FPS* c = TakeOver("roman_legionary");
    FpsController* fc = Controller(c);
    Run(0.5f);
    fc->_MeleeDistance = 6.0f;
    fc->_FpsRange = 70.0f;
    const int32_t blow = ModeManager::DamageBonusOfUnitLevel(*c->_Rank) + 2 * c->_Damage;
    using Side = GlobalEnums::Faction;
    enum class Fell { No, ThisFrame, AFrameAgo };  // the first soldier, before the blow
    struct Case {
        const char* what;
        Side side;
        float distance;
        Fell fell;
        bool hurt;
        float enemyBehind;  // > 0: an enemy stands that far, behind the first soldier
    } cases[] = {{"an enemy 7 units away", Side::Enemy, 7.0f, Fell::No, false, 0.0f},
                 {"an enemy 5 units away", Side::Enemy, 5.0f, Fell::No, true, 0.0f},
                 {"a friend in front gets hurt", Side::Ally, 3.0f, Fell::No, true, 0.0f},
                 {"a friend 2 units away shields an enemy at 4", Side::Ally, 2.0f, Fell::No, true, 4.0f},
                 {"an enemy 2 units away shields another at 4", Side::Enemy, 2.0f, Fell::No, true, 4.0f},
                 {"an enemy fallen this frame at 2, another at 4", Side::Enemy, 2.0f, Fell::ThisFrame, false, 4.0f},
                 {"an enemy fallen a frame ago at 2, another at 4", Side::Enemy, 2.0f, Fell::AFrameAgo, false, 4.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Soldier* s = Place("barbarian_champion", k.side, {0.0f, 0.0f, k.distance});
        vx::GameObject& first = s->GetGameObject();
        Soldier* behind = k.enemyBehind > 0.0f ? Place("barbarian_champion", Side::Enemy, {0.0f, 0.0f, k.enemyBehind}) : nullptr;
        Run(0.1f);
        const int32_t health = s->_Health;
        const int32_t behindHealth = behind ? behind->_Health : 0;
        if (k.fell != Fell::No) {
            s->TakeDamage(s->_Health);
            ASSERT_FALSE(s->_IsAlive);
        }
        if (k.fell == Fell::AFrameAgo) {
            Frame();  // the body is no longer a soldier, its parts still stand in the sight
            s = nullptr;
        }
        const int blood = Count(content::kBloodTemplate);
        fc->TakeDamageAnimKey();
        if (k.fell == Fell::No) {
            EXPECT_EQ(s->_Health, k.hurt ? health - blow : health);
        }
        if (behind) {
            EXPECT_EQ(behind->_Health, behindHealth) << "the one behind was struck";
        }
        EXPECT_EQ(Count(content::kBloodTemplate), blood + (k.hurt ? 1 : 0));
        scene->Destroy(&first);
        if (behind) scene->Destroy(&behind->GetGameObject());
        Run(0.05f);
    }
}

// The blood of a blow sprays behind the one struck, away from the eye (as the battle's soldiers'
// blows make it spray), not back over the player's view: the splash faces the striker.
TEST_F(Controls, TheBloodOfABlowSpraysAwayFromTheEye) {
    Soldier_FPS* c = TakeOver("roman_legionary");
    FpsController* fc = Controller(c);
    Run(0.5f);
    for (float yaw : {0.0f, 90.0f, 225.0f}) {
        SCOPED_TRACE(yaw);
        c->GetTransform().SetRotation(vx::Euler(0.0f, yaw, 0.0f));
        const vx::Vec3 forward = fc->_WeaponCamera->GetTransform().GetForward();
        Soldier* foe = Place("barbarian_champion", GlobalEnums::Faction::Enemy,
                             c->GetPosition() + vx::Vec3(forward.x, 0.0f, forward.z) * 2.5f);
        Run(0.1f);
        const int32_t health = foe->_Health;
        std::vector<vx::GameObject*> before;
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName() == content::kBloodTemplate) before.push_back(o);
        fc->TakeDamageAnimKey();
        ASSERT_LT(foe->_Health, health) << "the blow missed";
        vx::GameObject* blood = nullptr;
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName() == content::kBloodTemplate && std::find(before.begin(), before.end(), o) == before.end()) blood = o;
        ASSERT_NE(blood, nullptr);
        // The spray leaves the splash's back: that back points along the sight.
        const vx::Vec3 back = -blood->GetTransform().GetForward();
        EXPECT_GT(vx::Dot(vx::Normalize(vx::Vec3(back.x, 0.0f, back.z)), vx::Normalize(vx::Vec3(forward.x, 0.0f, forward.z))), 0.95f);
        scene->Destroy(&foe->GetGameObject());
        Run(0.05f);
    }
}

// A strike lands when the hands' attack clip reaches its hit frame, not when the button is
// pressed: the sphere cast runs on that frame's event.
TEST_F(Controls, AStrikeLandsOnTheHitFrameOfTheAttackClip) {
    Soldier_FPS* c = TakeOver("roman_legionary");
    FpsController* fc = Controller(c);
    Run(0.6f);  // drawn
    Soldier* foe = Place("barbarian_champion", GlobalEnums::Faction::Enemy, {0.0f, 0.0f, 2.2f});
    Run(0.1f);
    const int32_t health = foe->_Health;
    vx::Animator* hands = fc->_HandsAnimator.Get();
    const vx::AnimatorState& attack = hands->GetController()->GetStates()[size_t(hands->GetController()->FindState("Attack"))];
    float hitTime = -1.0f;
    for (const vx::AnimationEvent& e : attack.clip->GetEvents())
        if (e.operation == "TakeFPSdamageAnimKey") hitTime = e.time;
    ASSERT_GT(hitTime, 0.0f);

    fc->PlayerFiring();
    float clipTime = 0.0f;
    bool struck = false;
    for (int i = 0; i < 60 && !struck; ++i) {
        const bool before = hands->GetCurrentStateName() == "Attack" && !hands->IsInTransition();
        const float timeBefore = before ? hands->GetNormalizedTime() * attack.clip->GetLength() : 0.0f;
        Frame();
        struck = foe->_Health < health;
        if (!struck) {
            EXPECT_LT(timeBefore, hitTime + 1e-4f) << "the clip passed its hit frame without a blow";
        } else {
            clipTime = hands->GetNormalizedTime() * attack.clip->GetLength();
            EXPECT_EQ(hands->GetCurrentStateName(), "Attack");
            EXPECT_LE(timeBefore, hitTime) << "the blow came late";
        }
    }
    ASSERT_TRUE(struck) << "no blow landed";
    EXPECT_GE(clipTime, hitTime) << "the blow came before the hit frame";
    EXPECT_LT(clipTime, hitTime + 2.0f * kDt);
}

}  // namespace
