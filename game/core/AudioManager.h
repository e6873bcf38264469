#pragma once
// AudioManager: the sound table of a battle scene, reached as _AudioManager of the hub. Each
// field names an authored sound object that plays its clip as soon as it exists and removes
// itself afterwards; playing a one-shot sound means creating a copy of it at a place.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

class AudioManager : public vx::Behaviour {
    VX_OPERATIONS(AudioManager, vx::Behaviour, VX_OP(CreateDeleteSoldierSound), VX_OP(CreateChangeChapterSound))

    vx::Template _HitBulletAndDyingScream;
    vx::Template _Pop;                // a soldier placed on a deployment slot
    vx::Template _FallBodyOnTheGrass; // a soldier dying while in first person
    vx::Template _March;
    vx::Template _Walking;            // first-person footsteps loop
    vx::Template _CommandFire;
    vx::Template _Paper;
    vx::Template _Click;              // button presses, orders, mode changes, menus
    vx::Template _StartBattle;        // start of a battle
    vx::Template _ChangeChapter;
    vx::Template _DeleteSoldier;
    vx::Template _Explosion;
    vx::Template _CannonWheels;
    vx::Template _HitBulletMetal;
    vx::Template _Drum;               // first-person drum loop
    vx::Template _Step;               // a soldier's footstep
    vx::Template _Whoosh;             // melee swings
    vx::Template _DrawArrow;
    vx::Template _ArrowRelease;
    vx::Template _ArrowHit;
    vx::Template _HitSound;           // hit on a soldier without leather armour
    vx::Template _LeatherHitSound;    // hit on a soldier with leather armour

    // The _DeleteSoldier sound at the world origin, unrotated.
    void CreateDeleteSoldierSound();
    // The _ChangeChapter sound at the world origin, unrotated.
    void CreateChangeChapterSound();

    // Creates a copy of a sound object in the current scene at a place. An unset or unknown
    // sound plays nothing and returns nullptr. The copy lives until it removes itself.
    static vx::GameObject* PlayAt(const vx::Template& sound, vx::Vec3 position,
                                  vx::Quat rotation = vx::IdentityQuat());
};
