// Soldiers' looks: body parts dressed per side and unit type, weapons, shields, helmets,
// siege engines and arrows.
//
// Part frames (as the body template places them): Hips and Chest centred on their boxes, Head
// centred on its sphere, arms hanging from the shoulder along -Y with the hand at -0.7, legs
// hanging from the hip joint with the foot at -0.9. +Z is the soldier's front. The animation
// turns the parts about their origins, so gear baked into a part's mesh moves with it.
#include "content/looks/Looks.h"
#include "content/looks/MeshKit.h"

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "engine/core/SceneSystem.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Image.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/TerrainSystem.h"
#include "game/audio/RandomPantsTexture.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace content::looks {
namespace {

namespace C = Colors;
using vx::Vec3;

// Weapon_ and OffHand place their gear as offsets from this point, and Arm puts the hand sphere on
// it, so moving it moves hand and gear together.
constexpr Vec3 kHand{0.0f, -0.7f, 0.0f};  // hand in the arm's frame
// Shapes stand along +Y by default, so a cone turned by this has its tip towards +Z, the soldier's
// front.
constexpr Vec3 kAlongZ{90.0f, 0.0f, 0.0f};  // turns a shape's Y axis onto +Z

struct Palette {
    vx::Color cloth, clothDark, legs, trim, metal;
};

// Any side other than Roman gets the barbarian colours, so a third side would need its own branch
// here.
Palette PaletteOf(Side side) {
    if (side == Side::Roman) return {C::RomanRed, C::RomanDarkRed, C::Skin, C::Gold, C::Steel};
    return {C::BarbarianBlue, C::BarbarianDarkBlue, C::Trousers, C::Wood, C::DarkSteel};
}

// ---- body -------------------------------------------------------------------------------------

void Hips(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    if (l.side == Side::Roman) {
        k.Box({0.0f, -0.06f, 0.0f}, {0.47f, 0.42f, 0.31f}, p.cloth);           // tunic skirt
        k.Box({0.0f, 0.12f, 0.0f}, {0.49f, 0.07f, 0.33f}, C::Leather);         // belt
        // The skirt is 0.31 deep, so its front face lies at z = 0.155. The strips are 0.02 deep
        // and centred at 0.165, so they start exactly on that face and stand out from it.
        for (float x : {-0.15f, -0.05f, 0.05f, 0.15f})                         // apron strips
            k.Box({x, -0.13f, 0.165f}, {0.06f, 0.24f, 0.02f}, C::Leather);
        k.Box({0.0f, 0.12f, 0.168f}, {0.08f, 0.05f, 0.02f}, C::Gold);
    } else {
        k.Box({0.0f, 0.0f, 0.0f}, {0.45f, 0.32f, 0.29f}, p.legs);
        k.Box({0.0f, 0.12f, 0.0f}, {0.47f, 0.07f, 0.31f}, C::DarkWood);
        k.Box({0.0f, 0.12f, 0.158f}, {0.08f, 0.06f, 0.02f}, C::Gold);          // buckle
    }
}

// Takes the unit id besides the look because one detail, the praetorian's gold strip, has no field
// in UnitLook to carry it.
void Chest(MeshKit& k, const UnitLook& l, std::string_view id) {
    const Palette p = PaletteOf(l.side);
    k.Box({0.0f, 0.0f, 0.0f}, {0.5f, 0.6f, 0.3f}, p.cloth);
    // The general is recognised by his helmet. This is tested before armour because his look has
    // armour set too and would otherwise get the plain steel bands.
    const bool general = l.helmet == Helmet::GeneralGalea;
    if (l.side == Side::Roman) {
        if (general) {
            k.Box({0.0f, 0.03f, 0.0f}, {0.54f, 0.5f, 0.34f}, C::Gold);            // cuirass
            k.Box({0.0f, -0.1f, 0.0f}, {0.56f, 0.06f, 0.36f}, C::RomanRed);       // sash
        } else if (l.armour) {
            // The bands are 0.34 deep against the chest's 0.3, so they stand 0.02 proud front and
            // back instead of sharing a face with the cloth, which would flicker.
            for (float y : {-0.17f, -0.02f, 0.13f}) k.Box({0.0f, y, 0.0f}, {0.54f, 0.06f, 0.34f}, C::Steel);
            for (float x : {-0.2f, 0.2f}) k.Box({x, 0.27f, 0.0f}, {0.2f, 0.08f, 0.34f}, C::Steel);
            if (id == "roman_praetorian") k.Box({0.0f, 0.0f, 0.175f}, {0.06f, 0.5f, 0.02f}, C::Gold);
        } else {
            // Leans the opposite way to the barbarian strap below, which uses -35 degrees, so the
            // two sides differ even in this detail.
            k.Box({0.0f, 0.0f, 0.0f}, {0.08f, 0.76f, 0.34f}, C::Leather, {0.0f, 0.0f, 35.0f});  // baldric
        }
    } else {
        if (l.armour) {
            k.Box({0.0f, -0.03f, 0.0f}, {0.54f, 0.6f, 0.34f}, C::DarkSteel);   // mail
            // The tribe's colour over the mail, front and back, so the elite still reads as
            // blue from across the field.
            for (float z : {0.175f, -0.175f}) k.Box({0.0f, -0.05f, z}, {0.32f, 0.56f, 0.02f}, p.cloth);
        }
        else k.Box({0.0f, 0.0f, 0.0f}, {0.08f, 0.76f, 0.34f}, C::Leather, {0.0f, 0.0f, -35.0f});
    }
    if (l.cape) {
        const vx::Color cape = l.side == Side::Roman ? C::RomanRed : C::Fur;
        k.Box({0.0f, -0.18f, -0.21f}, {0.58f, 1.1f, 0.04f}, cape, {-6.0f, 0.0f, 0.0f});
        k.Box({0.0f, 0.3f, -0.02f}, {0.6f, 0.1f, 0.36f}, l.side == Side::Roman ? C::Gold : C::Fur);
    }
    // Sits on the back (-Z). The cylinder leans 20 degrees towards +X, which puts its upper end
    // near (0.22, 0.33), and the feather box is placed there with the same lean so that it fills
    // the mouth.
    if (l.quiver) {
        k.Cylinder({0.12f, 0.05f, -0.22f}, 0.07f, 0.6f, C::Leather, {0.0f, 0.0f, -20.0f});
        k.Box({0.22f, 0.36f, -0.22f}, {0.12f, 0.1f, 0.12f}, C::Feather, {0.0f, 0.0f, -20.0f});
    }
}

// Adds the helmet to the head's own mesh, in the head's frame, so it needs no object of its own
// and turns with the head.
void Helmet_(MeshKit& k, const UnitLook& l) {
    const Vec3 shellAt{0.0f, 0.1f, -0.01f}, shellScale{1.0f, 0.75f, 1.05f};
    // The common base of the four galea cases below: shell, neck guard, cheek pieces and brow
    // band. Each case then adds its own crest, so a change here shows on all four.
    auto galea = [&](vx::Color metal, vx::Color trim) {
        k.Sphere(shellAt, 0.195f, metal, shellScale);
        k.Box({0.0f, -0.03f, -0.17f}, {0.3f, 0.05f, 0.1f}, metal, {20.0f, 0.0f, 0.0f});   // neck guard
        for (float x : {-0.16f, 0.16f}) k.Box({x, -0.04f, 0.06f}, {0.03f, 0.15f, 0.12f}, metal);  // cheeks
        k.Box({0.0f, 0.065f, 0.165f}, {0.3f, 0.03f, 0.05f}, trim);                         // brow
    };
    switch (l.helmet) {
        case Helmet::None: break;
        case Helmet::Galea:
            galea(C::Steel, C::Bronze);
            k.Sphere({0.0f, 0.26f, 0.0f}, 0.035f, C::Bronze);                               // crest knob
            break;
        case Helmet::CrestedGalea:
            galea(C::Steel, C::Gold);
            k.Box({0.0f, 0.33f, -0.02f}, {0.06f, 0.14f, 0.38f}, C::RomanRed);              // crest
            break;
        case Helmet::PlumedGalea:
            galea(C::Steel, C::Bronze);
            // Three plumes side by side with the middle one red. The exact comparison with 0.0f
            // works because x comes straight from the literals in this list, not from a
            // calculation.
            for (float x : {-0.045f, 0.0f, 0.045f})
                k.Box({x, 0.43f, -0.02f}, {0.035f, 0.36f, 0.05f}, x == 0.0f ? C::RomanRed : C::Black);
            break;
        case Helmet::GeneralGalea:
            galea(C::Gold, C::Gold);
            k.Box({0.0f, 0.34f, 0.0f}, {0.46f, 0.15f, 0.07f}, C::Feather);                 // across
            k.Box({0.0f, 0.3f, 0.0f}, {0.4f, 0.08f, 0.08f}, C::RomanRed);
            break;
        case Helmet::Conical:
            k.Cone({0.0f, 0.04f, 0.0f}, 0.19f, 0.3f, C::Steel);
            // Both sides wear this helmet (the roman_sagittarius and the barbarian_champion), and
            // the rim colour is what tells them apart.
            k.Cylinder({0.0f, 0.05f, 0.0f}, 0.195f, 0.04f, l.side == Side::Roman ? C::Bronze : C::DarkSteel);
            k.Box({0.0f, -0.02f, 0.18f}, {0.03f, 0.12f, 0.02f}, C::Steel);                 // nasal
            break;
        case Helmet::LeatherCap:
            k.Sphere({0.0f, 0.08f, -0.01f}, 0.19f, C::Leather, {1.0f, 0.62f, 1.05f});
            break;
        case Helmet::Hood:
            // Set back by 0.045 so that the face still shows: the hood's front reaches z = 0.155,
            // while the head sphere of radius 0.17 and the eyes come out a little further.
            k.Sphere({0.0f, 0.05f, -0.045f}, 0.2f, C::DarkWood, {1.0f, 1.05f, 1.0f});
            k.Cone({0.0f, -0.05f, -0.2f}, 0.08f, 0.25f, C::DarkWood, {150.0f, 0.0f, 0.0f});
            break;
        case Helmet::Horned:
            k.Sphere({0.0f, 0.1f, 0.0f}, 0.195f, C::Steel, {1.0f, 0.7f, 1.05f});
            k.Cone({0.17f, 0.12f, 0.0f}, 0.05f, 0.28f, C::Horn, {0.0f, 0.0f, -55.0f});
            k.Cone({-0.17f, 0.12f, 0.0f}, 0.05f, 0.28f, C::Horn, {0.0f, 0.0f, 55.0f});
            break;
        case Helmet::Headband:
            k.Cylinder({0.0f, 0.06f, 0.0f}, 0.178f, 0.045f, C::BarbarianBlue);
            break;
        case Helmet::FurCap:
            k.Cylinder({0.0f, 0.12f, 0.0f}, 0.185f, 0.13f, C::Fur);
            k.Sphere({0.0f, 0.18f, 0.0f}, 0.16f, C::Fur, {1.0f, 0.5f, 1.0f});
            break;
    }
}

void Head(MeshKit& k, const UnitLook& l) {
    k.Sphere({0.0f, 0.0f, 0.0f}, 0.17f, C::Skin);
    k.Cylinder({0.0f, -0.17f, 0.0f}, 0.075f, 0.12f, C::Skin);
    for (float x : {-0.06f, 0.06f}) k.Box({x, 0.02f, 0.152f}, {0.04f, 0.03f, 0.03f}, C::Black);
    k.Box({0.0f, -0.025f, 0.17f}, {0.04f, 0.06f, 0.05f}, C::Skin);
    if (l.side == Side::Barbarian) {
        // These three already cover the crown, so the hair sphere is left out under them. Bare
        // heads, headbands, leather caps and conical helmets keep it.
        const bool capped = l.helmet == Helmet::Horned || l.helmet == Helmet::FurCap || l.helmet == Helmet::Hood;
        if (!capped) k.Sphere({0.0f, 0.05f, -0.05f}, 0.18f, C::Hair, {1.0f, 0.95f, 1.0f});
        k.Box({0.0f, -0.1f, -0.12f}, {0.3f, 0.26f, 0.1f}, C::Hair);                          // long hair
        // The units with a headband or a hood, the slinger and the hunter, stay beardless.
        if (l.helmet != Helmet::Headband && l.helmet != Helmet::Hood)
            k.Box({0.0f, -0.11f, 0.12f}, {0.2f, 0.13f, 0.1f}, C::Hair);                      // beard
    }
    Helmet_(k, l);
}

// Builds a bare arm that serves for left and right alike. PartMesh then adds Weapon_ to the right
// arm and OffHand to the left one.
void Arm(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    if (l.side == Side::Roman) {
        k.Capsule({0.0f, -0.08f, 0.0f}, 0.095f, 0.22f, p.cloth);    // sleeve
        k.Capsule({0.0f, -0.36f, 0.0f}, 0.075f, 0.66f, C::Skin);
        if (l.armour) k.Cylinder({0.0f, -0.56f, 0.0f}, 0.085f, 0.14f, C::Leather);  // bracer
    } else {
        k.Capsule({0.0f, -0.32f, 0.0f}, 0.085f, 0.62f, p.cloth);
        if (l.armour) k.Capsule({0.0f, -0.1f, 0.0f}, 0.095f, 0.24f, C::DarkSteel);  // mail sleeve
    }
    k.Sphere(kHand, 0.075f, C::Skin);
}

// Gear of the right hand. Most weapons lie along +Z, at a right angle to the hanging arm, so they
// point forward when the arm is down and upward when it is raised to the front.
void Weapon_(MeshKit& k, const UnitLook& l) {
    const Vec3 h = kHand;
    switch (l.weapon) {
        case Weapon::Gladius:
            k.Cylinder(h + Vec3(0.0f, 0.0f, 0.02f), 0.025f, 0.12f, C::Leather, kAlongZ);
            k.Box(h + Vec3(0.0f, 0.0f, 0.09f), {0.14f, 0.04f, 0.03f}, C::Gold);
            // Centred 0.4 ahead of the hand and 0.6 long, so the blade runs from 0.1 to 0.7 and
            // its root is buried in the guard, which ends at 0.105.
            k.Box(h + Vec3(0.0f, 0.0f, 0.4f), {0.065f, 0.015f, 0.6f}, C::Steel);
            k.Sphere(h + Vec3(0.0f, 0.0f, -0.05f), 0.035f, C::Gold);
            break;
        case Weapon::LongSword:
            k.Cylinder(h + Vec3(0.0f, 0.0f, 0.02f), 0.025f, 0.16f, C::Leather, kAlongZ);
            k.Box(h + Vec3(0.0f, 0.0f, 0.11f), {0.22f, 0.04f, 0.03f}, C::DarkSteel);
            // Runs from 0.125 to 1.075 ahead of the hand and so starts exactly where the guard
            // ends. A change of length needs the centre moved by half as much to keep them joined.
            k.Box(h + Vec3(0.0f, 0.0f, 0.6f), {0.065f, 0.015f, 0.95f}, C::Steel);
            break;
        case Weapon::Spear:
            // The shaft reaches from 0.9 behind the hand to 1.7 ahead of it. A cone is placed by
            // its base, so the head below starts at 1.7 and ends at 2.0.
            k.Cylinder(h + Vec3(0.0f, 0.0f, 0.4f), 0.026f, 2.6f, C::Wood, kAlongZ);
            k.Cone(h + Vec3(0.0f, 0.0f, 1.7f), 0.055f, 0.3f, C::Steel, kAlongZ);
            break;
        case Weapon::Axe:
            k.Cylinder(h + Vec3(0.0f, 0.0f, 0.25f), 0.026f, 0.75f, C::Wood, kAlongZ);
            // Shifted 0.07 off the shaft so the blade sticks out on one side. The great axe's
            // blade is centred on its shaft and so cuts both ways.
            k.Box(h + Vec3(0.0f, 0.07f, 0.56f), {0.03f, 0.22f, 0.14f}, C::Steel);
            break;
        case Weapon::GreatAxe:
            k.Cylinder(h + Vec3(0.0f, 0.0f, 0.45f), 0.03f, 1.4f, C::DarkWood, kAlongZ);
            k.Box(h + Vec3(0.0f, 0.0f, 1.02f), {0.03f, 0.52f, 0.2f}, C::Steel);
            k.Cone(h + Vec3(0.0f, 0.0f, 1.12f), 0.03f, 0.15f, C::Steel, kAlongZ);
            break;
        case Weapon::Sling:
            // Hangs straight down from the hand instead of pointing forward: the cord is 0.44 long
            // and the pouch sits at its lower end.
            k.Cylinder(h + Vec3(0.0f, -0.22f, 0.0f), 0.012f, 0.44f, C::Leather);
            k.Sphere(h + Vec3(0.0f, -0.45f, 0.0f), 0.05f, C::Leather);
            break;
        case Weapon::Stone:
            k.Sphere(h + Vec3(0.0f, 0.0f, 0.12f), 0.17f, C::Stone, vx::Vec3(1.0f), vx::Vec3(0.0f), 8, 5);
            break;
        // Nothing is drawn in the right hand for these. OffHand puts the bow or crossbow into the
        // left hand.
        case Weapon::Bow:
        case Weapon::Crossbow:
        case Weapon::None:
            break;
    }
}

void OffHand(MeshKit& k, const UnitLook& l) {
    const Vec3 h = kHand;
    const Palette p = PaletteOf(l.side);
    // Bow and crossbow are tested before the shield and return at once, so a unit with either of
    // them shows no shield even if its look names one.
    if (l.weapon == Weapon::Bow) {
        k.Box(h, {0.045f, 0.05f, 0.11f}, C::Leather);
        // The bow lies along Z while the arm hangs and stands upright, string towards the archer,
        // once the arm is raised to the front. Each limb is tilted by 18 degrees, which lifts its
        // tip from 0.07 to about 0.166, close to the string at 0.17.
        k.Box(h + Vec3(0.0f, 0.07f, 0.31f), {0.03f, 0.035f, 0.62f}, l.side == Side::Roman ? C::DarkWood : C::Wood,
              {-18.0f, 0.0f, 0.0f});
        k.Box(h + Vec3(0.0f, 0.07f, -0.31f), {0.03f, 0.035f, 0.62f}, l.side == Side::Roman ? C::DarkWood : C::Wood,
              {18.0f, 0.0f, 0.0f});
        k.Box(h + Vec3(0.0f, 0.17f, 0.0f), {0.01f, 0.01f, 1.16f}, C::White);
        return;
    }
    if (l.weapon == Weapon::Crossbow) {
        // The stock lies along the arm, from 0.1 above the hand to 0.5 beyond it, so the crossbow
        // aims wherever the arm points. The bow across it is at 0.45 and the string at 0.36,
        // nearer the hand.
        k.Box(h + Vec3(0.0f, -0.2f, 0.0f), {0.07f, 0.6f, 0.07f}, C::Wood);
        k.Box(h + Vec3(0.0f, -0.45f, 0.0f), {0.75f, 0.045f, 0.06f}, C::DarkSteel);
        k.Box(h + Vec3(0.0f, -0.36f, 0.0f), {0.7f, 0.012f, 0.012f}, C::White);
        return;
    }
    switch (l.shield) {
        case Shield::None: break;
        case Shield::Scutum: {
            // The middle of the shield. Its panels, trim and boss are offsets from this point, so
            // the shield can be moved by changing it alone.
            const Vec3 c{0.12f, -0.42f, 0.25f};
            k.Box(c, {0.36f, 1.0f, 0.05f}, p.cloth);
            // The two side panels, turned by 25 degrees and set back by 0.055, give the shield its
            // curve. The inner edge lands at about x = 0.182, z = 0, right at the edge of the
            // middle panel, whose half width is 0.18. Angle, setback and width have to change
            // together or a gap opens.
            k.Box(c + Vec3(0.3f, 0.0f, -0.055f), {0.26f, 1.0f, 0.05f}, p.cloth, {0.0f, 25.0f, 0.0f});
            k.Box(c + Vec3(-0.3f, 0.0f, -0.055f), {0.26f, 1.0f, 0.05f}, p.cloth, {0.0f, -25.0f, 0.0f});
            for (float y : {-0.5f, 0.5f}) k.Box(c + Vec3(0.0f, y, 0.0f), {0.38f, 0.05f, 0.07f}, C::Gold);
            k.Box(c + Vec3(0.0f, 0.0f, 0.03f), {0.05f, 0.92f, 0.012f}, C::Gold);
            k.Box(c + Vec3(0.0f, 0.0f, 0.03f), {0.34f, 0.05f, 0.012f}, C::Gold);
            for (float x : {-0.27f, 0.27f})
                k.Box(c + Vec3(x, 0.0f, -0.02f), {0.04f, 0.9f, 0.012f}, C::Gold, {0.0f, x > 0 ? 25.0f : -25.0f, 0.0f});
            k.Sphere(c + Vec3(0.0f, 0.0f, 0.04f), 0.085f, C::Gold, {1.0f, 1.0f, 0.6f});
            break;
        }
        case Shield::Round:
        case Shield::SmallRound:
        case Shield::LargeRound: {
            // The three round shields share one drawing and differ in this radius. The planks and
            // the cross scale with it, while the boss and all thicknesses stay the same.
            const float r = l.shield == Shield::Round ? 0.42f : l.shield == Shield::SmallRound ? 0.32f : 0.52f;
            const Vec3 c{0.1f, -0.45f, 0.23f};
            k.Cylinder(c, r, 0.05f, C::DarkWood, kAlongZ, 14);
            // The layers are stacked so that none share a front face: the rim ends at 0.025, the
            // planks at 0.032 and the painted cross at 0.04.
            k.Cylinder(c + Vec3(0.0f, 0.0f, 0.012f), r * 0.82f, 0.04f, C::Wood, kAlongZ, 14);
            // painted cross of the tribe
            k.Box(c + Vec3(0.0f, 0.0f, 0.034f), {r * 1.5f, 0.11f, 0.012f}, p.cloth);
            k.Box(c + Vec3(0.0f, 0.0f, 0.034f), {0.11f, r * 1.5f, 0.012f}, p.cloth);
            k.Sphere(c + Vec3(0.0f, 0.0f, 0.045f), 0.075f, C::Steel, {1.0f, 1.0f, 0.6f});
            break;
        }
    }
}

void Leg(MeshKit& k, const UnitLook& l) {
    if (l.side == Side::Roman) {
        k.Capsule({0.0f, -0.43f, 0.0f}, 0.09f, 0.84f, C::Skin);
        // Greaves go to armoured Romans whose helmet is not the plain galea: triarius, praetorian
        // and legatus. The common legionary and the scorpio's crew have armour but wear that
        // galea, so they go without.
        if (l.armour && l.helmet != Helmet::Galea) k.Cylinder({0.0f, -0.62f, 0.0f}, 0.1f, 0.3f, C::Bronze);  // greaves
        k.Box({0.0f, -0.72f, 0.0f}, {0.12f, 0.04f, 0.12f}, C::Leather);
        k.Box({0.0f, -0.86f, 0.05f}, {0.13f, 0.09f, 0.27f}, C::Leather);
    } else {
        k.Capsule({0.0f, -0.42f, 0.0f}, 0.1f, 0.84f, C::Trousers);
        for (float y : {-0.55f, -0.68f}) k.Cylinder({0.0f, y, 0.0f}, 0.105f, 0.05f, C::DarkWood);
        k.Box({0.0f, -0.86f, 0.05f}, {0.14f, 0.1f, 0.28f}, C::DarkWood);
    }
}

// ---- engines ----------------------------------------------------------------------------------

vx::MeshPtr MachineMesh(Machine m) {
    // One mesh for each kind of engine, built on first use and shared by all its users, so it must
    // not be altered for a single one. Machine::None would store an empty mesh, and both callers
    // rule it out first.
    static std::map<Machine, vx::MeshPtr> cache;
    if (auto it = cache.find(m); it != cache.end()) return it->second;
    MeshKit k;
    if (m == Machine::Scorpio) {
        k.Cylinder({0.0f, 0.5f, 0.28f}, 0.035f, 1.05f, C::Wood, {-15.0f, 0.0f, 0.0f});
        k.Cylinder({0.25f, 0.5f, -0.14f}, 0.035f, 1.05f, C::Wood, {13.0f, 0.0f, -14.0f});
        k.Cylinder({-0.25f, 0.5f, -0.14f}, 0.035f, 1.05f, C::Wood, {13.0f, 0.0f, 14.0f});
        k.Box({0.0f, 1.05f, 0.1f}, {0.16f, 0.14f, 1.2f}, C::Wood);                       // stock
        // s mirrors the springs and bow arms. It also flips the sign of the turn, so both arms
        // sweep their outer ends forward.
        for (float s : {-1.0f, 1.0f}) {
            k.Cylinder({0.11f * s, 1.1f, 0.45f}, 0.06f, 0.32f, C::Bronze);              // springs
            k.Box({0.36f * s, 1.1f, 0.38f}, {0.5f, 0.06f, 0.06f}, C::DarkSteel, {0.0f, -15.0f * s, 0.0f});
        }
        k.Box({0.0f, 1.16f, 0.3f}, {0.035f, 0.035f, 1.0f}, C::Wood);                     // bolt
        k.Cone({0.0f, 1.16f, 0.8f}, 0.045f, 0.16f, C::Steel, kAlongZ);
        k.Box({0.0f, 1.34f, 0.52f}, {0.56f, 0.36f, 0.04f}, C::RomanRed);                // guard plate
        // 0.01 deep and centred at 0.545, so it rests exactly on the plate's front face at 0.54.
        k.Box({0.0f, 1.34f, 0.545f}, {0.08f, 0.3f, 0.01f}, C::Gold);
    } else if (m == Machine::Onager) {
        for (float s : {-1.0f, 1.0f}) {
            k.Box({0.35f * s, 0.3f, 0.0f}, {0.12f, 0.12f, 1.5f}, C::Wood);
            k.Box({0.3f * s, 0.75f, 0.15f}, {0.09f, 0.85f, 0.09f}, C::Wood);
            // Turned by 90 degrees about Z so that the axle runs along X. The radius equals the
            // height of the centre, 0.26, so the wheels touch the ground at y = 0.
            for (float z : {-0.55f, 0.55f}) k.Cylinder({0.47f * s, 0.26f, z}, 0.26f, 0.08f, C::DarkWood, {0.0f, 0.0f, 90.0f}, 12);
        }
        for (float z : {-0.65f, 0.65f}) k.Box({0.0f, 0.3f, z}, {0.8f, 0.1f, 0.1f}, C::Wood);
        k.Box({0.0f, 1.15f, 0.15f}, {0.72f, 0.1f, 0.1f}, C::Wood);
        k.Box({0.0f, 0.72f, -0.25f}, {0.09f, 0.09f, 1.25f}, C::DarkWood, {-38.0f, 0.0f, 0.0f});  // arm
        k.Sphere({0.0f, 1.12f, -0.72f}, 0.16f, C::Stone, vx::Vec3(1.0f), vx::Vec3(0.0f), 8, 5);
        k.Box({0.38f, 1.45f, 0.15f}, {0.02f, 0.32f, 0.3f}, C::BarbarianBlue);             // pennant
        k.Cylinder({0.38f, 1.3f, 0.0f}, 0.015f, 0.6f, C::DarkWood);
    }
    return cache[m] = k.Build();
}

// Searches depth first from the root itself and returns the first exact match, or null if there is
// none. If two objects share a name, the one met first wins.
vx::GameObject* FindPart(vx::GameObject& root, std::string_view name) {
    if (root.GetName() == name) return &root;
    for (vx::Transform* c : root.GetTransform().GetChildren())
        if (vx::GameObject* found = FindPart(c->GetGameObject(), name)) return found;
    return nullptr;
}

// The body parts that carry meshes. The names have to match both the objects under a soldier's
// root and the branches of PartMesh; a name PartMesh doesn't know yields null.
constexpr const char* kParts[] = {"Hips", "Chest", "Head", "ArmL", "ArmR", "LegL", "LegR"};

}  // namespace

// Starts from the side's common outfit and lets each known id change what differs. An id that
// isn't listed is not an error: it keeps the common outfit of its side.
UnitLook LookOfUnit(std::string_view id) {
    UnitLook l;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. Everything that doesn't begin with "roman", an empty id included, counts as barbarian.
    l.side = id.rfind("roman", 0) == 0 ? Side::Roman : Side::Barbarian;
    if (l.side == Side::Roman) {
        l.helmet = Helmet::Galea;
        l.weapon = Weapon::Gladius;
        l.shield = Shield::Scutum;
        l.armour = true;
        // Keeps the scutum and the armour from the defaults above; only helmet and weapon change.
        if (id == "roman_triarius") {
            l.helmet = Helmet::PlumedGalea;
            l.weapon = Weapon::Spear;
        } else if (id == "roman_sagittarius") {
            l.helmet = Helmet::Conical, l.weapon = Weapon::Bow, l.shield = Shield::None;
            l.armour = false, l.quiver = true;
        } else if (id == "roman_praetorian") {
            l.helmet = Helmet::CrestedGalea;
        } else if (id == "roman_manuballistarius") {
            l.helmet = Helmet::LeatherCap, l.weapon = Weapon::Crossbow, l.shield = Shield::None;
            l.armour = false, l.quiver = true;
        } else if (id == "roman_legatus") {
            // Keeps the gladius and the armour. The helmet also decides the gold cuirass, because
            // Chest looks for it.
            l.helmet = Helmet::GeneralGalea, l.shield = Shield::None, l.cape = true;
        } else if (id == "roman_scorpio") {
            // The crewman goes empty-handed but keeps the galea and armour. The engine is not part
            // of his body meshes; DressSoldier and FigureMesh add it separately.
            l.weapon = Weapon::None, l.shield = Shield::None, l.machine = Machine::Scorpio;
        }
    } else {
        l.helmet = Helmet::None;
        l.weapon = Weapon::Axe;
        l.shield = Shield::Round;
        if (id == "barbarian_spearman") {
            l.helmet = Helmet::LeatherCap, l.weapon = Weapon::Spear, l.shield = Shield::SmallRound;
        } else if (id == "barbarian_hunter") {
            l.helmet = Helmet::Hood, l.weapon = Weapon::Bow, l.shield = Shield::None, l.quiver = true;
        } else if (id == "barbarian_champion") {
            l.helmet = Helmet::Conical, l.weapon = Weapon::LongSword, l.shield = Shield::LargeRound;
            l.armour = true;
        } else if (id == "barbarian_slinger") {
            l.helmet = Helmet::Headband, l.weapon = Weapon::Sling, l.shield = Shield::None;
        } else if (id == "barbarian_chieftain") {
            l.helmet = Helmet::Horned, l.weapon = Weapon::GreatAxe, l.shield = Shield::None, l.cape = true;
        } else if (id == "barbarian_stonethrower") {
            // The stone is held in the right hand, while the onager stands beside the thrower as a
            // separate model.
            l.helmet = Helmet::FurCap, l.weapon = Weapon::Stone, l.shield = Shield::None, l.machine = Machine::Onager;
        }
    }
    return l;
}

// Builds the mesh for one body part of a unit type, with its gear and colours baked in. Soldiers
// of the same type share the result, so changing it for one would change it for all.
vx::MeshPtr PartMesh(std::string_view unitId, std::string_view part) {
    // std::less<> lets the map compare keys with other string types without first making a
    // std::string.
    static std::map<std::string, vx::MeshPtr, std::less<>> cache;
    std::string key = std::string(unitId) + "/" + std::string(part);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    // The look is worked out only on a miss. An unknown part name returns null further down before
    // anything is stored, so it takes this path again on the next call.
    const UnitLook l = LookOfUnit(unitId);
    MeshKit k;
    if (part == "Hips") Hips(k, l);
    else if (part == "Chest") Chest(k, l, unitId);
    else if (part == "Head") Head(k, l);
    else if (part == "ArmR") Arm(k, l), Weapon_(k, l);
    else if (part == "ArmL") Arm(k, l), OffHand(k, l);
    else if (part == "LegL" || part == "LegR") Leg(k, l);
    else return nullptr;
    return cache[key] = k.Build();
}

// The arrow is centred on its origin with the tip towards +Z, as ArrowFlight needs to point it
// along its velocity. With length 0.8 the shaft runs from -0.4 to 0.32 and the head from 0.28 to
// 0.4, overlapping so that no gap shows.
vx::MeshPtr ArrowMesh(float length) {
    // The key is the exact float, so lengths that differ even slightly get separate meshes. This
    // suits a few fixed lengths, not values that vary from shot to shot.
    static std::map<float, vx::MeshPtr> cache;
    if (auto it = cache.find(length); it != cache.end()) return it->second;
    const float h = length * 0.5f;
    MeshKit k;
    k.Box({0.0f, 0.0f, -0.04f}, {0.03f, 0.03f, length - 0.08f}, C::Wood);
    k.Cone({0.0f, 0.0f, h - 0.12f}, 0.035f, 0.12f, C::DarkSteel, kAlongZ, 6);
    // Two thin blades crossed at right angles, so the feathers can be seen from the side as well
    // as from above.
    k.Box({0.0f, 0.0f, -h + 0.1f}, {0.006f, 0.09f, 0.16f}, C::Feather);
    k.Box({0.0f, 0.0f, -h + 0.1f}, {0.09f, 0.006f, 0.16f}, C::RomanRed);
    return cache[length] = k.Build();
}

// The origin is not at the foot of the marker: the arrow's tip is at y = -1.9 and the ring at
// -1.95, so the object has to stand about 2 units above the spot it marks.
vx::MeshPtr OrderMarkerMesh(bool attack) {
    static vx::MeshPtr cache[2];
    vx::MeshPtr& m = cache[attack ? 1 : 0];
    if (m) return m;
    const vx::Color c = attack ? vx::Color{0.95f, 0.18f, 0.12f, 1.0f} : vx::Color{0.35f, 0.95f, 0.3f, 1.0f};
    MeshKit k;
    // A cone is placed by its base, here at -0.7. Turned by 180 degrees it points down and ends
    // 1.2 lower, at -1.9.
    k.Cone({0.0f, -0.7f, 0.0f}, 0.55f, 1.2f, c, {180.0f, 0.0f, 0.0f}, 12);  // apex at the point
    k.Box({0.0f, -0.15f, 0.0f}, {0.3f, 1.1f, 0.3f}, c);                       // shaft above it
    for (int i = 0; i < 12; ++i) {                                           // ring on the ground
        const float a = float(i) * 30.0f;
        const float r = 1.3f;
        k.Box({r * std::sin(a * vx::kDeg2Rad), -1.95f, r * std::cos(a * vx::kDeg2Rad)}, {0.7f, 0.06f, 0.16f}, c,
              {0.0f, a + 90.0f, 0.0f});
    }
    return m = k.Build();
}

namespace {

// The streak an arrow leaves in the air: a thin pale cone from its tail backwards, 1 unit long
// (scaled along Z by the arrow's speed). Unlit, so it reads against grass and sky alike.
vx::MeshPtr ArrowTrailMesh() {
    static vx::MeshPtr mesh;
    if (mesh) return mesh;
    MeshKit k;
    // The base is at the origin and the turn by -90 degrees sends the tip to -Z. Scaling along Z
    // therefore lengthens the streak backwards and leaves its front end at the arrow's tail.
    k.Cone({0.0f, 0.0f, 0.0f}, 0.035f, 1.0f, vx::Color{0.96f, 0.94f, 0.86f, 1.0f}, {-90.0f, 0.0f, 0.0f}, 5);
    return mesh = k.Build();
}

// How an arrow is drawn in flight: thicker than it is, so it stays visible from the strategy
// camera, with a streak behind it as long as 0.05 s of its flight (at most 3 units).
constexpr float kFlightThickness = 2.2f;
constexpr float kTrailSeconds = 0.05f;
// The limit is reached at a speed of 60. At 40 the streak is 40 * 0.05 = 2 units long.
constexpr float kTrailMax = 3.0f;

// Turns the arrow's model along its velocity while it flies and stretches its streak; once the
// arrow has stuck (its body is gone or stopped for good) the model takes its true size, the
// streak goes and the behaviour removes itself.
class ArrowFlight : public vx::Behaviour {
public:
    vx::Ref<vx::Rigidbody> body;
    vx::ObjectRef model;
    vx::ObjectRef trail;
    // Counts slow frames in a row; a single fast frame sets it back to zero.
    int stillFrames = 0;

    void LateUpdate() override {
        vx::Rigidbody* rb = body.Get();
        vx::GameObject* m = model.Get();
        // Without a model there is nothing to turn, and without a body no velocity to follow, so
        // both cases end the flight at once.
        if (!m || !rb || rb->IsBeingDestroyed()) {
            Land();
            return;
        }
        const vx::Vec3 v = rb->GetVelocity();
        const float speed = vx::Length(v);
        // The limit also keeps a zero or tiny velocity away from LookRotation, which needs a
        // direction. The model keeps the last rotation it had in flight.
        if (speed < 1.0f) {
            // Not launched yet, or stopped: an arrow that stays still has stuck.
            ShowFlight(false, 0.0f);
            // Lands on the 31st slow frame in a row, about half a second at 60 frames per second.
            // Waiting for launch counts as well, so the arrow should be launched soon after
            // AddArrowModel.
            if (++stillFrames > 30) Land();
            return;
        }
        stillFrames = 0;
        m->GetTransform().SetRotation(vx::LookRotation(v));
        ShowFlight(true, std::min(speed * kTrailSeconds, kTrailMax));
    }

private:
    // Sets model and streak together. The thickening applies across the arrow only; Z stays at 1,
    // so its length and the position of the tail remain true.
    void ShowFlight(bool flying, float trailLength) {
        if (vx::GameObject* m = model.Get())
            m->GetTransform().SetLocalScale(flying ? vx::Vec3(kFlightThickness, kFlightThickness, 1.0f) : vx::Vec3(1.0f));
        if (vx::GameObject* t = trail.Get()) {
            auto* r = t->GetComponent<vx::MeshRenderer>();
            // The streak is a child of the model, so its cross scale of 1/2.2 cancels the model's
            // 2.2. Its length is kept at 0.01 or more, so the scale never becomes zero even while
            // it is hidden.
            if (r) r->visible = flying && trailLength > 0.05f;
            // The model's thickening would widen the streak too: undo it across.
            t->GetTransform().SetLocalScale(vx::Vec3(1.0f / kFlightThickness, 1.0f / kFlightThickness, std::max(trailLength, 0.01f)));
        }
    }
    // Restores the true size before removing the behaviour, since nothing would do it afterwards.
    // Only this behaviour is destroyed; the model stays as the stuck arrow.
    void Land() {
        ShowFlight(false, 0.0f);
        GetScene().Destroy(this);
    }
};

}  // namespace

// Builds the chain arrow, model, streak. The arrow needs its Rigidbody beforehand, because it is
// looked up once here and ArrowFlight gives up when it finds none.
void AddArrowModel(vx::GameObject& arrow, float length) {
    vx::GameObject* model = arrow.GetScene().CreateObject("ArrowModel", &arrow);
    model->SetLayer(arrow.GetLayer());
    model->AddComponent<vx::MeshRenderer>(ArrowMesh(length));
    vx::GameObject* trail = arrow.GetScene().CreateObject("ArrowTrail", model);
    trail->SetLayer(arrow.GetLayer());
    // The arrow's tail in the model's frame: -0.4 for a length of 0.8.
    trail->GetTransform().SetLocalPosition({0.0f, 0.0f, -length * 0.5f});
    auto* streak = trail->AddComponent<vx::MeshRenderer>(ArrowTrailMesh());
    streak->unlit = true;
    streak->castShadows = false;
    streak->receiveShadows = false;
    // Stays hidden until ArrowFlight sees the arrow moving, so an arrow that hasn't been launched
    // shows no streak.
    streak->visible = false;
    auto* flight = arrow.AddComponent<ArrowFlight>();
    flight->body = arrow.GetComponent<vx::Rigidbody>();
    flight->model = model->GetRef();
    flight->trail = trail->GetRef();
}

namespace {

// Dark pools spreading on the ground under the fallen. Soldiers register their chest when they
// are dressed; a few times a second the system looks for soldiers whose animator has been
// switched off (the soldier died and fell) and, once the body has settled for a moment, lays a
// pool on the ground under it that spreads over a few seconds. Only while the scene is drawn
// in a window: headless battles make no pools.
class FallenMarks : public vx::SceneSystem {
public:
    static constexpr float kPeriod = 0.25f;     // seconds between looks
    static constexpr float kSettle = 0.75f;     // from the fall to the first of the pool
    static constexpr float kSpread = 3.0f;      // seconds to full size

    // A fellAt of -1 means the soldier is still standing. With a null animator no fall is ever
    // noticed, and the entry stays until the chest is gone.
    void Add(vx::GameObject& chest, vx::Animator* animator) { entries_.push_back({chest.GetRef(), animator, {}, -1.0f}); }

    void PostUpdate(float dt) override {
        // The clock advances before the early return below, so it counts frames on which nothing
        // is checked too.
        clock_ += dt;
        if ((sinceLook_ += dt) < kPeriod) return;
        sinceLook_ = 0.0f;
        vx::Renderer* renderer = GetScene().GetSystem<vx::Renderer>();
        const bool drawn = renderer && renderer->GetSurface();
        // Finished entries are removed in place: survivors move forward to index keep, which never
        // runs ahead of the entry being read, so no unread entry is overwritten.
        size_t keep = 0;
        for (Entry& e : entries_) {
            vx::GameObject* chest = e.chest.Get();
            // A pool already laid goes on growing after the body is removed. If the body goes
            // before its pool appears, the entry is dropped and no pool is made.
            if (!chest && !e.pool.Get()) continue;  // gone, and no pool to grow
            // A soldier's animator is switched off when it falls (as a ragdoll or whole).
            const vx::Animator* animator = e.animator.Get();
            // Set once, at the first look after the fall, so it can lag by about a quarter of a
            // second. It is noted without a window too, which lets entries expire in headless
            // battles.
            if (chest && e.fellAt < 0.0f && animator && !animator->IsEnabled()) e.fellAt = clock_;
            if (e.fellAt >= 0.0f && drawn) Grow(e, chest);
            // True 3.75 seconds after the fall. Grow has run just before with its progress clamped
            // to 1, so a drawn pool has reached full size when the entry is dropped. The pool
            // object itself stays in the scene.
            const bool done = e.fellAt >= 0.0f && clock_ - e.fellAt > kSettle + kSpread;
            // Copied after Grow, so a pool reference set in this pass is carried along.
            if (!done) entries_[keep++] = e;
        }
        entries_.resize(keep);
    }

private:
    struct Entry {
        vx::ObjectRef chest;  // the body part
        vx::Ref<vx::Animator> animator;
        vx::ObjectRef pool;
        float fellAt;
    };

    void Grow(Entry& e, vx::GameObject* chest) {
        // Negative until the body has had kSettle seconds to come to rest; the pool's position is
        // taken only then and not updated later.
        const float age = clock_ - e.fellAt - kSettle;
        if (age < 0.0f) return;
        vx::GameObject* pool = e.pool.Get();
        if (!pool) {
            if (!chest) return;
            const vx::Vec3 at = chest->GetTransform().GetPosition();
            // The guess used when there is no terrain system: a little below the middle of the
            // chest.
            float ground = at.y - 0.2f;
            if (vx::TerrainSystem* terrains = GetScene().GetSystem<vx::TerrainSystem>())
                ground = terrains->GroundHeightAt(at, ground);
            pool = GetScene().CreateObject("BloodPool");
            // Lifted by 0.03 so that the flat mesh doesn't flicker against the ground.
            pool->GetTransform().SetPosition({at.x, ground + 0.03f, at.z});
            // Turn and shape come from the position, so no random numbers are drawn and the same
            // spot gives the same pool. At x = 1.5, z = 1 the sum is 14.05, so pick is 140: turned
            // by 140 degrees, shape 2. fabs matters because converting a negative float to
            // unsigned is undefined.
            const uint32_t pick = uint32_t(std::fabs(at.x * 7.3f + at.z * 3.1f) * 10.0f);
            pool->GetTransform().SetRotation(vx::Euler(0.0f, float(pick % 360u), 0.0f));
            auto* r = pool->AddComponent<vx::MeshRenderer>(PoolMesh(pick % 3u));
            r->castShadows = false;
            e.pool = pool->GetRef();
        }
        const float k = vx::Clamp01(age / kSpread);
        // Spreads fast at first and then slows: scale 0.3 at the start, 0.825 at half time and 1
        // at the end.
        pool->GetTransform().SetLocalScale(vx::Vec3(0.3f + 0.7f * (1.0f - (1.0f - k) * (1.0f - k))));
    }

    // A flat, uneven pool about 1.6 units across, in one of three shapes.
    static vx::MeshPtr PoolMesh(uint32_t shape) {
        // Built on first use and shared by all pools of the same shape; size and turn are set on
        // the pool objects instead.
        static vx::MeshPtr meshes[3];
        vx::MeshPtr& m = meshes[shape % 3u];
        if (m) return m;
        const vx::Color blood{0.32f, 0.03f, 0.03f, 1.0f}, dark{0.22f, 0.02f, 0.02f, 1.0f};
        MeshKit k;
        k.Cylinder({0.0f, 0.0f, 0.0f}, 0.55f, 0.01f, blood, {0.0f, 0.0f, 0.0f}, 12, {1.0f, 1.0f, 0.8f});
        for (int i = 0; i < 4; ++i) {
            const float a = (float(i) * 90.0f + float(shape) * 37.0f) * vx::kDeg2Rad;
            // The distance steps through 0.35, 0.45 and 0.55, starting at a different one for each
            // shape, which makes the outline uneven.
            const float d = 0.35f + 0.1f * float((i + shape) % 3);
            // Each lobe lies 0.002 higher than the one before, so overlapping discs don't flicker
            // against each other.
            k.Cylinder({std::sin(a) * d, 0.002f * float(i + 1), std::cos(a) * d}, 0.22f + 0.05f * float(i % 2), 0.01f,
                       i % 2 ? dark : blood, {0.0f, 0.0f, 0.0f}, 9);
        }
        return m = k.Build();
    }

    std::vector<Entry> entries_;
    float clock_ = 0.0f, sinceLook_ = 0.0f;
};

}  // namespace

// Joins a whole soldier into one still mesh, with parts only moved to their origins and not
// turned. Names outside kParts are ignored, and a part missing from the list is simply left out.
vx::MeshPtr FigureMesh(std::string_view unitId, const std::vector<std::pair<std::string, vx::Vec3>>& partOrigins) {
    vx::Mesh figure;
    for (const char* name : kParts)
        for (const auto& [part, at] : partOrigins)
            if (part == name)
                if (vx::MeshPtr mesh = PartMesh(unitId, name))
                    figure.Append(*mesh, vx::TRS(at, vx::IdentityQuat(), vx::Vec3(1.0f)));
    const UnitLook look = LookOfUnit(unitId);
    // DressSoldier places the engine at the same offset, so a change has to be made in both
    // places.
    if (look.machine != Machine::None)
        figure.Append(*MachineMesh(look.machine), vx::TRS({0.45f, 0.0f, 1.1f}, vx::IdentityQuat(), vx::Vec3(1.0f)));
    return vx::MakeMesh(std::move(figure));
}

// Replaces the meshes of an existing body. Parts that are missing or have no renderer are skipped,
// so an incomplete body is dressed as far as it goes.
void DressSoldier(vx::GameObject& root, std::string_view unitId) {
    for (const char* name : kParts) {
        vx::GameObject* part = FindPart(root, name);
        vx::MeshRenderer* r = part ? part->GetComponent<vx::MeshRenderer>() : nullptr;
        if (!r) continue;
        r->mesh = PartMesh(unitId, name);
        // Clears the tint set on the body part, because the unit's colours are already in the
        // mesh.
        r->color = vx::Color{};
    }
    if (vx::GameObject* drawn = FindPart(root, "DrawingArrow"))
        if (vx::MeshRenderer* r = drawn->GetComponent<vx::MeshRenderer>()) {
            r->mesh = ArrowMesh(0.8f);
            r->color = vx::Color{};
        }
    // The first soldier dressed in a scene creates the system. The animator is looked for on the
    // root itself, not on its children.
    if (vx::GameObject* chest = FindPart(root, "Chest"))
        root.GetScene().GetOrCreateSystem<FallenMarks>().Add(*chest, root.GetComponent<vx::Animator>());
    const UnitLook look = LookOfUnit(unitId);
    // The check by name keeps a second call from adding another engine. It hangs from the root,
    // not from a body part, so the limbs' movements don't turn it.
    if (look.machine != Machine::None && !FindPart(root, "Engine")) {
        vx::GameObject* engine = root.GetScene().CreateObject("Engine", &root);
        engine->GetTransform().SetLocalPosition({0.45f, 0.0f, 1.1f});
        engine->AddComponent<vx::MeshRenderer>(MachineMesh(look.machine));
    }
}

// ---- clothing variety ----------------------------------------------------------------------

namespace {

// A cloth: 32 x 32 texels, each the product of a weave and two bands of darker thread.
vx::TextureHandle Cloth(vx::Color dye, int stripeEvery, int checkEvery, float threadShade, float weave) {
    constexpr int kSize = 32;
    vx::Image image(kSize, kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            // Darkens every other texel in a chessboard pattern; a weave of 0 leaves the cloth
            // smooth.
            float shade = 1.0f - weave * float((x + y) % 2);
            // With stripeEvery at 4, columns 0 to 3 stay light and 4 to 7 turn dark, and so on.
            // Zero switches the stripes off and also avoids a division by zero. Where a stripe
            // crosses a check band both factors apply: 0.78 * 0.78 is about 0.61.
            if (stripeEvery > 0 && (x / stripeEvery) % 2 == 1) shade *= threadShade;
            if (checkEvery > 0 && (y / checkEvery) % 2 == 1) shade *= threadShade;
            // Clamped before the conversion so the byte can't wrap, and rounded by the added half:
            // 0.72 gives 183.6 and becomes 184.
            const auto c = [shade](float f) { return uint8_t(std::clamp(f * shade, 0.0f, 1.0f) * 255.0f + 0.5f); };
            image.Set(x, y, {c(dye.r), c(dye.g), c(dye.b), 255});
        }
    vx::TextureDef def;
    def.repeat = true;
    return vx::Renderer::CreateTexture(image, def);
}

}  // namespace

// Made once for each side on the first call. The returned reference points to a static vector and
// stays valid afterwards.
const std::vector<vx::TextureHandle>& ClothTextures(Side side) {
    static std::vector<vx::TextureHandle> cloths[2];
    std::vector<vx::TextureHandle>& out = cloths[side == Side::Roman ? 0 : 1];
    if (!out.empty()) return out;
    // The dyes are all close to white, so these textures carry shade and wear but not the colour
    // of a side.
    const vx::Color plain{1.0f, 1.0f, 1.0f, 1.0f}, faded{1.0f, 0.95f, 0.86f, 1.0f}, dark{0.78f, 0.78f, 0.8f, 1.0f};
    out.push_back(Cloth(plain, 0, 0, 1.0f, 0.0f));
    out.push_back(Cloth(faded, 0, 0, 1.0f, 0.0f));
    out.push_back(Cloth(dark, 0, 0, 1.0f, 0.0f));
    out.push_back(Cloth(plain, 0, 0, 1.0f, 0.1f));  // a fine weave
    // Barbarians end up with six cloths and Romans with four.
    if (side == Side::Barbarian) {
        out.push_back(Cloth(plain, 4, 0, 0.72f, 0.0f));  // stripes down the leg
        out.push_back(Cloth(faded, 5, 5, 0.78f, 0.0f));  // checks
    }
    return out;
}

void AddClothingVariety(vx::GameObject& root, std::string_view unitId) {
    const Side side = LookOfUnit(unitId).side;
    auto* variety = root.AddComponent<RandomPantsTexture>();
    const std::vector<const char*> parts =
        side == Side::Roman ? std::vector<const char*>{"Hips"} : std::vector<const char*>{"Hips", "LegL", "LegR"};
    for (const char* name : parts)
        if (vx::GameObject* part = FindPart(root, name))
            if (vx::MeshRenderer* r = part->GetComponent<vx::MeshRenderer>()) variety->_PantsRenderers.push_back(r);
    variety->_PantsTextures = ClothTextures(side);
}

}  // namespace content::looks
