// First person in the skirmish, played as a player plays it: taps on the battlefield, keys,
// the captured mouse and the on-screen buttons, one frame at a time.
#include "tests/game/fps/FpsSceneFixture.h"

#include "content/ui/FpsCanvas.h"
#include "engine/anim/Animator.h"
#include "engine/core/Time.h"
#include "engine/nav/Nav.h"
#include "engine/render/Camera.h"
#include "game/cameras/CameraControls.h"
#include "game/core/Group.h"
#include "game/core/Ranks.h"
#include "game/core/Weapons.h"
#include "game/fps/FpsCanvasScopeController.h"
#include "game/frontend/PauseController.h"

#include <cmath>

namespace {

using GameMode = GlobalEnums::GameMode;

class SkirmishFps : public fpstest::SkirmishFixture {
protected:
    // The live enemy nearest to the character, or nullptr.
    Soldier* NearestEnemy() const {
        const Soldier_FPS* c = Character();
        Soldier* best = nullptr;
        float bestDistance = 1e9f;
        for (const vx::Ref<Soldier>& ref : hub->_Enemy->_FactionSoldiers)
            if (Soldier* e = ref.Get(); e && e->_IsAlive && c) {
                const float d = vx::Distance(e->GetPosition(), c->GetPosition());
                if (d < bestDistance) {
                    bestDistance = d;
                    best = e;
                }
            }
        return best;
    }

    // The captured mouse's movement that turns the view onto `point`.
    vx::InputEvent LookAt(vx::Vec3 point) const {
        const Soldier_FPS* c = Character();
        const FpsController* fc = Controller();
        const vx::Vec3 eye = fc->cameraTransform->GetTransform().GetPosition();
        const vx::Vec3 to = point - eye;
        const float yaw = vx::DeltaAngle(c->GetTransform().GetEulerAngles().y, std::atan2(to.x, to.z) * vx::kRad2Deg);
        const float pitch = std::atan2(to.y, std::hypot(to.x, to.z)) * vx::kRad2Deg - fc->rotation;
        const vx::Camera* eyeCamera = fc->cameraTransform->GetComponent<vx::Camera>();
        const float k = FpsController::kLookDegrees * FpsController::kMouseLook * SavedValues::_LookSensitivity *
                        (eyeCamera->fieldOfView / 60.0f);
        return vx::InputEvent::MouseMotion({vx::Clamp(yaw / k, -300.0f, 300.0f), vx::Clamp(pitch / k, -300.0f, 300.0f)});
    }

    // Fights as a player would for up to `seconds`: picks the nearest enemy and keeps to it until
    // it falls, turns to it, walks up to it (melee) or stands and aims at its chest (missiles),
    // and strikes or shoots with Space. Stops when the character has felled `kills` enemies or
    // is gone.
    void Fight(float seconds, bool melee, int kills = 1) {
        bool walking = false;
        vx::Ref<Soldier> target;
        const int frames = static_cast<int>(seconds * 60.0f);
        for (int i = 0; i < frames && Character() && Character()->GetKills() < kills; ++i) {
            std::vector<vx::InputEvent> events;
            if (!target || !target->_IsAlive) target = NearestEnemy();
            Soldier* foe = target.Get();
            if (foe) {
                const vx::Vec3 chest = foe->GetPosition() + vx::Vec3(0.0f, melee ? 1.6f : 1.3f, 0.0f);
                events.push_back(LookAt(chest));
                const vx::Vec3 to = foe->GetPosition() - Character()->GetPosition();
                const float flat = std::hypot(to.x, to.z);
                const bool approach = melee && flat > 2.0f;
                if (approach != walking) {
                    events.push_back(approach ? vx::InputEvent::KeyDown(vx::Key::W) : vx::InputEvent::KeyUp(vx::Key::W));
                    walking = approach;
                }
                const bool inReach = melee ? flat < 3.2f : flat < 60.0f;
                if (inReach && i % 6 == 0) events.push_back(vx::InputEvent::KeyDown(vx::Key::Space));
            }
            if (i % 6 == 3) events.push_back(vx::InputEvent::KeyUp(vx::Key::Space));
            Frame(events);
        }
        if (walking) Frame({vx::InputEvent::KeyUp(vx::Key::W)});
    }

    // Takes over a soldier by name and steps aside from the arrows already flying at it.
    void TakeOver(const std::string& name) {
        ASSERT_TRUE(DoubleTap(name)) << name << " is not on the screen";
        Run(1.05f);
        ASSERT_EQ(modes->_GameMode, GameMode::Fps);
        ASSERT_NE(Character(), nullptr);
        Hold(vx::Key::D, 0.4f);
    }
};

// A double tap on the first own soldier: the soldier gives way to its first-person character
// of the same unit type and health, which takes the soldier's place on its side; the strategy
// camera's object is switched off, the first-person screen comes up and the mouse is captured.
TEST_F(SkirmishFps, ADoubleTapTakesTheSoldierOver) {
    Start();
    const vx::Ref<Soldier> soldier = hub->_Ally->_FactionSoldiers.front().Get();
    ASSERT_EQ(soldier->GetGameObject().GetName(), "AllySoldier0");
    const Ranks* unit = soldier->_Rank;
    const int32_t health = soldier->_Health;
    const size_t side = hub->_Ally->_FactionSoldiers.size();
    ASSERT_TRUE(DoubleTap("AllySoldier0"));
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy) << "the take-over waits for the camera's flight";
    Run(1.05f);

    ASSERT_EQ(modes->_GameMode, GameMode::Fps);
    Soldier_FPS* character = Character();
    ASSERT_NE(character, nullptr);
    EXPECT_FALSE(soldier) << "the soldier taken over is gone";
    EXPECT_EQ(character->_Rank, unit);
    EXPECT_EQ(character->_Health, health);
    EXPECT_EQ(hub->_Ally->_FactionSoldiers.size(), side) << "the character takes the soldier's place";
    EXPECT_EQ(SavedValues::_FpsSoldierIndex, static_cast<int32_t>(unit->_Rank));
    EXPECT_FALSE(modes->_RtsCamera->GetGameObject().IsActiveInHierarchy());
    EXPECT_EQ(vx::Camera::Main(), character->GetComponent<FpsController>()->cameraTransform->GetComponent<vx::Camera>());
    EXPECT_TRUE(modes->_FpsCanvas->IsActiveInHierarchy());
    EXPECT_FALSE(modes->_RtsCanvas->IsActiveInHierarchy());
    EXPECT_TRUE(vx::Input::cursorCaptured());
    Run(0.2f);
    EXPECT_EQ(SavedValues::_FpsWeaponIndex, static_cast<int32_t>(GlobalEnums::Weapons::Sword));
}

// Walking up to the enemy and striking fells one: a tribesman with his axe.
TEST_F(SkirmishFps, AMeleeSoldierWalksUpAndStrikesDownAnEnemy) {
    Start();
    TakeOver("AllySoldier0");
    // Sturdy enough that the enemy archers' volleys at the front line do not end the fight before
    // the blows do (falling in first person has its own test).
    Character()->_Health = 1000;
    const size_t enemies = hub->_Enemy->_FactionSoldiers.size();
    Fight(20.0f, true);
    ASSERT_NE(Character(), nullptr) << "the character fell before it felled anyone";
    EXPECT_GE(Character()->GetKills(), 1);
    EXPECT_LT(hub->_Enemy->_FactionSoldiers.size(), enemies);
}

// Shooting with the bow fells one: a hunter at the back of the line looses arrows along the
// sight at the nearest enemy.
TEST_F(SkirmishFps, ABowmanShootsDownAnEnemy) {
    Start();
    Soldier* hunter = nullptr;
    for (const vx::Ref<Soldier>& ref : hub->_Ally->_FactionSoldiers)
        if (Soldier* s = ref.Get(); s && s->_Rank && s->_Rank->_Rank == GlobalEnums::Rank::Archer) {
            hunter = s;
            break;
        }
    ASSERT_NE(hunter, nullptr);
    TakeOver(hunter->GetGameObject().GetName());
    ASSERT_EQ(Controller()->CurrentWeapon()->_Weapon, GlobalEnums::Weapons::Rifle);
    Fight(25.0f, false);
    ASSERT_NE(Character(), nullptr) << "the archer fell before he felled anyone";
    EXPECT_GE(Character()->GetKills(), 1);
}

// Escape leaves first person: a soldier of the same unit type, with the character's health and
// the taken-over soldier's name, group and place in it, stands where the character stood; the
// strategy camera is back over it, the battle screen is back and the mouse is free again.
TEST_F(SkirmishFps, EscapePutsTheSoldierBackOnTheField) {
    Start();
    const std::shared_ptr<Group> group = hub->_Ally->_FactionSoldiers.front()->_MyGroup;
    ASSERT_NE(group, nullptr);
    TakeOver("AllySoldier0");
    Soldier_FPS* character = Character();
    character->_Health -= 7;  // a scratch the soldier keeps
    const int32_t health = character->_Health;
    const Ranks* unit = character->_Rank;
    const vx::Vec3 place = character->GetPosition();
    const vx::Vec3 offset = character->_GroupMemberOffset;

    Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_FALSE(modes->_PlayingFpsCharacter);
    vx::GameObject* back = scene->Find("AllySoldier0");
    ASSERT_NE(back, nullptr) << "no soldier named AllySoldier0 on the field";
    Soldier* s = back->GetComponent<Soldier>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(dynamic_cast<Soldier_FPS*>(s), nullptr);
    EXPECT_EQ(s->_Rank, unit);
    EXPECT_EQ(s->_Health, health);
    EXPECT_EQ(s->_MyGroup, group);
    EXPECT_EQ(s->_GroupMemberOffset, offset);
    EXPECT_NEAR(s->GetPosition().x, place.x, 1e-3f);
    EXPECT_NEAR(s->GetPosition().z, place.z, 1e-3f);
    Run(0.3f);
    EXPECT_TRUE(s->_Registered);
    EXPECT_NEAR(s->GetPosition().x, place.x, 1.0f) << "the soldier stands on the ground where the character stood";
    EXPECT_LT(s->GetPosition().y, place.y - 1.5f);
    EXPECT_TRUE(modes->_RtsCamera->GetGameObject().IsActiveInHierarchy());
    EXPECT_NEAR(modes->_RtsCamera->GetTransform().GetPosition().x, place.x, 6.0f) << "the camera travelled along";
    EXPECT_FALSE(modes->_FpsCanvas->IsActiveInHierarchy());
    EXPECT_TRUE(modes->_RtsCanvas->IsActiveInHierarchy());
    EXPECT_FALSE(vx::Input::cursorCaptured());
    EXPECT_TRUE(hub->_CameraControls->_Control);
}

// The pause button in first person: the game stops and the mouse is let go for the pause menu;
// Continue brings the first-person screen back and captures the mouse again. Escape leaves first
// person first; a second Escape pauses.
TEST_F(SkirmishFps, ThePauseFreesTheMouseAndContinueTakesItBack) {
    Start();
    TakeOver("AllySoldier0");
    ASSERT_TRUE(vx::Input::cursorCaptured());
    // Space strikes here, it does not pause; the speed buttons give the unit's status its place.
    Frame({vx::InputEvent::KeyDown(vx::Key::Space)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Space)});
    EXPECT_GT(vx::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(Controller()->_HandsAnimator->GetBool("attack"));
    ASSERT_TRUE(hub->_PauseController);
    vx::GameObject* speeds = hub->_PauseController->_TimeScaleBar.Get();
    ASSERT_NE(speeds, nullptr);
    EXPECT_FALSE(speeds->IsActiveInHierarchy());
    Run(0.5f);
    ASSERT_TRUE(Tap("PauseButton"));
    Frame({});
    EXPECT_EQ(modes->_GameMode, GameMode::Fps);
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(vx::Input::cursorCaptured());
    EXPECT_FALSE(modes->_FpsCanvas->IsActiveInHierarchy());
    const float yaw = Character()->GetTransform().GetEulerAngles().y;
    Frame({vx::InputEvent::MouseMotion({200.0f, 0.0f})});
    EXPECT_NEAR(Character()->GetTransform().GetEulerAngles().y, yaw, 1e-4f) << "no look while paused";

    ASSERT_TRUE(Tap("ContinueGameButton"));
    Frame({});
    EXPECT_GT(vx::Time::TimeScale(), 0.0f);
    EXPECT_TRUE(vx::Input::cursorCaptured());
    EXPECT_TRUE(modes->_FpsCanvas->IsActiveInHierarchy());

    Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_GT(vx::Time::TimeScale(), 0.0f) << "the first Escape only leaves first person";
    Frame();
    EXPECT_TRUE(speeds->IsActiveInHierarchy()) << "the speeds are back with the strategy view";
    Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
    Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
    EXPECT_EQ(vx::Time::TimeScale(), 0.0f);
    EXPECT_FALSE(vx::Input::cursorCaptured());
}

// The on-screen leave button does what Escape does.
TEST_F(SkirmishFps, TheLeaveButtonReturnsToTheStrategyView) {
    Start();
    TakeOver("AllySoldier0");
    ASSERT_TRUE(Tap(content::kLeaveButton));
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    EXPECT_NE(scene->Find("AllySoldier0"), nullptr);
    EXPECT_FALSE(vx::Input::cursorCaptured());
}

// Death in first person: the strategy view comes back, the character lies on the field as one
// corpse of its unit type where it fell, and the controls and the mouse are released.
TEST_F(SkirmishFps, DeathInFirstPersonLeavesACorpseAndTheStrategyView) {
    Start();
    TakeOver("AllySoldier0");
    Soldier_FPS* character = Character();
    const vx::Vec3 place = character->GetPosition();
    character->TakeDamage(character->_Health);  // a mortal blow
    EXPECT_EQ(modes->_GameMode, GameMode::Strategy);
    Run(0.1f);
    EXPECT_FALSE(modes->_PlayingFpsCharacter);
    for (const vx::Ref<Soldier>& ref : hub->_Ally->_FactionSoldiers) {
        const Soldier* s = ref.Get();
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->GetGameObject().GetName(), "AllySoldier0") << "the fallen leave their side";
    }
    int corpses = 0;
    for (vx::GameObject* o : scene->GetAllObjects())
        if (o->GetName() == "AllySoldier0" && !o->IsBeingDestroyed()) {
            ++corpses;
            EXPECT_EQ(o->GetComponent<Soldier>(), nullptr) << "a corpse fights no more";
            EXPECT_NEAR(o->GetTransform().GetPosition().x, place.x, 1.5f);
        }
    EXPECT_EQ(corpses, 1);
    EXPECT_FALSE(vx::Input::cursorCaptured());
    EXPECT_FALSE(modes->_FpsCanvas->IsActiveInHierarchy());
    EXPECT_TRUE(modes->_RtsCamera->GetGameObject().IsActiveInHierarchy());
    EXPECT_TRUE(hub->_CameraControls->_Control);
}

// A hit flashes the wound overlay, which then fades.
TEST_F(SkirmishFps, AHitFlashesTheWoundOverlay) {
    Start();
    TakeOver("AllySoldier0");
    FpsCanvasScopeController* scope = Controller()->_FpsCanvasScopeController.Get();
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(scope->GetWoundOpacity(), 0.0f);
    Character()->TakeDamage(1);
    EXPECT_EQ(scope->GetWoundOpacity(), 1.0f);
    Run(1.0f);
    EXPECT_NEAR(scope->GetWoundOpacity(), 0.85f, 0.01f);
}

// The character's group walks with it: from half a second after the take-over, every 1.5 s,
// each live member is sent to its own place in the group's shape around where the character
// now stands (until the member's own fight takes it elsewhere).
TEST_F(SkirmishFps, TheGroupFollowsTheCharacterInFormation) {
    Start();
    TakeOver("AllySoldier0");
    Soldier_FPS* character = Character();
    ASSERT_NE(character->_MyGroup, nullptr);
    ASSERT_GT(character->_MyGroup->_Members.size(), 3u);
    EXPECT_TRUE(character->IsInvoking("MoveFpsGroup"));
    Hold(vx::Key::A, 0.6f);  // some way to the side
    // The frame in which the next follow order goes out.
    auto sentOut = [&] {
        int n = 0;
        const vx::Vec3 centre = character->GetPosition() + character->_GroupMemberOffset;
        for (const vx::Ref<Soldier>& ref : character->_MyGroup->_Members) {
            Soldier* m = ref.Get();
            if (!m || m == character || !m->_IsAlive) continue;
            const vx::Vec3 goal = centre - m->_GroupMemberOffset;
            const vx::Vec3 dest = m->GetDestination();
            n += std::hypot(dest.x - goal.x, dest.z - goal.z) < 0.75f;
        }
        return n;
    };
    int followers = 0;
    for (int i = 0; i < 100 && followers == 0; ++i) {
        Frame();
        followers = sentOut();
    }
    EXPECT_GE(followers, 3) << "the group's members were not sent to their places around the character";
}

// Once the battle is won, the character may look on but neither moves nor fights; the mouse is
// let go.
TEST_F(SkirmishFps, TheBattlesEndTakesTheControlsAway) {
    Start();
    TakeOver("AllySoldier0");
    for (const vx::Ref<Soldier>& ref : std::vector<vx::Ref<Soldier>>(hub->_Enemy->_FactionSoldiers))
        if (Soldier* e = ref.Get()) scene->Destroy(&e->GetGameObject());
    Run(1.2f);
    ASSERT_TRUE(hub->_GameEnded);
    ASSERT_NE(Character(), nullptr) << "the victor still stands";
    EXPECT_EQ(Controller(), nullptr);
    EXPECT_FALSE(vx::Input::cursorCaptured());
    const vx::Vec3 before = Character()->GetPosition();
    Hold(vx::Key::W, 0.5f);
    EXPECT_NEAR(vx::Distance(Character()->GetPosition(), before), 0.0f, 0.01f);
}

}  // namespace
