// First-person looks: forearms, hands, weapons and engines seen from behind the eyes.
#include "content/looks/FpsLooks.h"
#include "content/looks/MeshKit.h"

#include <map>

namespace content::looks {
namespace {

namespace C = Colors;
using vx::Vec3;

constexpr Vec3 kAlongZ{90.0f, 0.0f, 0.0f};   // turns a shape's Y axis onto +Z
constexpr Vec3 kAcrossX{0.0f, 0.0f, 90.0f};  // turns a shape's Y axis onto X
constexpr Vec3 kFist{0.0f, 0.0f, 0.32f};     // the fist in an arm's frame

// The order must follow the numeric values of Hands, because HandsName and HandsFromName convert
// by position. A new kind of hands needs its name at the matching place; a missing entry at the
// end would be a null pointer.
constexpr const char* kNames[kHandsCount] = {"gladius", "axe",      "longsword", "greataxe", "spear",   "bow",
                                             "crossbow", "sling",   "spyglass",  "drum",     "scorpio", "onager"};

// The cloth of a side's sleeves and the metal and trim of its gear.
struct Palette {
    // PaletteOf fills these by position, so changing their order changes which colour goes where.
    vx::Color cloth, clothDark, metal, trim, wood;
};
// Two-way choice: a side other than Roman gets the tribes' colours.
Palette PaletteOf(Side side) {
    if (side == Side::Roman) return {C::RomanRed, C::RomanDarkRed, C::Steel, C::Gold, C::DarkWood};
    return {C::BarbarianBlue, C::BarbarianDarkBlue, C::DarkSteel, C::Bronze, C::Wood};
}

// ---- arms -------------------------------------------------------------------------------------

// A forearm from the elbow along +Z with its fist; `right` mirrors the thumb.
void Forearm(MeshKit& k, const UnitLook& l, bool right) {
    const Palette p = PaletteOf(l.side);
    // The right fist has its thumb on -X and the left on +X, so both thumbs point inwards. The
    // rest of the arm is symmetrical and needs no mirroring.
    const float thumb = right ? -1.0f : 1.0f;
    if (l.side == Side::Roman) {
        k.Cylinder({0.0f, 0.0f, -0.02f}, 0.058f, 0.12f, p.cloth, kAlongZ, 12);   // tunic sleeve at the elbow
        k.Capsule({0.0f, 0.0f, 0.15f}, 0.043f, 0.34f, C::Skin, kAlongZ, 10);
        // Armour swaps the thin ring for a bracer here, while on the tribes' arm below it adds
        // mail over the sleeve and keeps the cuff.
        if (l.armour) k.Cylinder({0.0f, 0.0f, 0.21f}, 0.049f, 0.13f, C::Leather, kAlongZ, 12);  // bracer
        else k.Cylinder({0.0f, 0.0f, 0.25f}, 0.046f, 0.03f, p.trim, kAlongZ, 12);          // bronze ring
    } else {
        k.Capsule({0.0f, 0.0f, 0.13f}, 0.05f, 0.34f, p.cloth, kAlongZ, 10);           // long sleeve
        k.Cylinder({0.0f, 0.0f, 0.25f}, 0.052f, 0.035f, C::DarkWood, kAlongZ, 12);    // leather cuff
        if (l.armour) k.Cylinder({0.0f, 0.0f, 0.06f}, 0.056f, 0.14f, C::DarkSteel, kAlongZ, 12);  // mail
    }
    k.Box(kFist, {0.085f, 0.075f, 0.09f}, C::Skin);                                  // fist
    k.Box(kFist + Vec3(0.0f, 0.03f, 0.04f), {0.08f, 0.03f, 0.03f}, C::Skin);        // knuckles
    k.Box(kFist + Vec3(0.045f * thumb, 0.01f, 0.0f), {0.025f, 0.03f, 0.06f}, C::Skin);  // thumb
}

// ---- weapons in the right fist ----------------------------------------------------------------

// Shapes of a weapon held in the fist, placed along the weapon's own axis: its +Y runs up the
// grip and the blade (or haft), turned forward from the fist by `tilt` degrees about X.
struct Held {
    // Held by reference, so a Held must not outlive the kit it draws into.
    MeshKit& k;
    float tilt;
    // Turns the offset about the fist and then moves it there. At tilt 0 the weapon stands upright
    // and at 90 it points along +Z. At the gladius's 58 degrees, a point 0.1 up the blade ends up
    // about 0.053 above the fist and 0.085 in front of it.
    Vec3 At(Vec3 local) const { return kFist + vx::Euler(tilt, 0.0f, 0.0f) * local; }
    // The shape gets the same turn as its position; with just one of the two, the pieces of a
    // weapon would come apart when tilted.
    void Box(Vec3 local, Vec3 size, vx::Color c) const { k.Box(At(local), size, c, {tilt, 0.0f, 0.0f}); }
    void Cylinder(Vec3 local, float r, float h, vx::Color c) const { k.Cylinder(At(local), r, h, c, {tilt, 0.0f, 0.0f}, 8); }
    void Sphere(Vec3 local, float r, vx::Color c) const { k.Sphere(At(local), r, c); }
    // Four sides make a pyramid, which the scale can flatten into a blade's point.
    void Cone(Vec3 local, float r, float h, vx::Color c, Vec3 scale) const {
        k.Cone(At(local), r, h, c, {tilt, 0.0f, 0.0f}, 4, scale);
    }
};

// Stacks the parts from the middle of the grip, so the fist stays on the grip whatever the
// lengths. For the gladius (grip 0.12, blade 0.44) the guard is centred at 0.072, the blade runs
// from 0.085 to 0.525 and the point begins where it ends.
void Sword(MeshKit& k, const UnitLook& l, float tilt, float grip, float blade, float width, float guard,
           vx::Color guardColor) {
    const Palette p = PaletteOf(l.side);
    const Held h{k, tilt};
    h.Cylinder({0.0f, 0.0f, 0.0f}, 0.019f, grip, C::Leather);                              // grip
    h.Sphere({0.0f, -grip * 0.5f - 0.02f, 0.0f}, 0.027f, p.trim);                          // pommel
    h.Box({0.0f, grip * 0.5f + 0.012f, 0.0f}, {guard, 0.026f, 0.045f}, guardColor);        // guard
    const float base = grip * 0.5f + 0.025f;
    h.Box({0.0f, base + blade * 0.5f, 0.0f}, {width, blade, 0.012f}, C::Steel);            // blade
    // Stands 0.003 out of the blade on its -Z face, which the tilt turns up towards the eye; flush
    // with the surface, the two faces would flicker.
    h.Box({0.0f, base + blade * 0.48f, -0.007f}, {width * 0.22f, blade * 0.9f, 0.004f}, C::DarkSteel);  // fuller
    // Squeezed to a quarter of its depth to suit the thin blade.
    h.Cone({0.0f, base + blade, 0.0f}, width * 0.5f, 0.07f, C::Steel, {1.0f, 1.0f, 0.25f});  // point
}

void Gladius(MeshKit& k, const UnitLook& l) { Sword(k, l, 58.0f, 0.12f, 0.44f, 0.055f, 0.11f, PaletteOf(l.side).trim); }

// Leans forward less than the gladius, 50 degrees against 58, so the longer blade stands steeper
// in view.
void LongSword(MeshKit& k, const UnitLook& l) { Sword(k, l, 50.0f, 0.16f, 0.74f, 0.056f, 0.2f, C::DarkSteel); }

// The haft is centred 0.14 above the fist and runs from -0.17 to 0.45, which puts the hand near
// its lower end. Head and edge lie on local +Z, which faces forward and a little down after the
// tilt.
void Axe(MeshKit& k, const UnitLook&) {
    const Held h{k, 28.0f};
    h.Cylinder({0.0f, 0.14f, 0.0f}, 0.021f, 0.62f, C::Wood);                  // haft
    h.Box({0.0f, 0.4f, 0.07f}, {0.026f, 0.15f, 0.15f}, C::Steel);             // head
    h.Box({0.0f, 0.4f, 0.155f}, {0.022f, 0.2f, 0.03f}, C::Steel);             // edge
    h.Box({0.0f, 0.4f, -0.02f}, {0.034f, 0.06f, 0.05f}, C::DarkSteel);        // poll
    h.Cylinder({0.0f, 0.34f, 0.0f}, 0.026f, 0.05f, C::Leather);               // lashing
}

void GreatAxe(MeshKit& k, const UnitLook&) {
    const Held h{k, 46.0f};
    h.Cylinder({0.0f, 0.22f, 0.0f}, 0.025f, 1.0f, C::DarkWood);
    // The larger blade and its edge face forward on +Z; the smaller one at -0.1 faces back.
    h.Box({0.0f, 0.64f, 0.11f}, {0.03f, 0.3f, 0.22f}, C::Steel);
    h.Box({0.0f, 0.64f, 0.235f}, {0.026f, 0.38f, 0.04f}, C::Steel);
    h.Box({0.0f, 0.64f, -0.1f}, {0.03f, 0.16f, 0.14f}, C::Steel);
    for (float y : {0.1f, 0.18f, 0.26f}) h.Cylinder({0.0f, y, 0.0f}, 0.029f, 0.02f, C::Leather);
}

void Spear(MeshKit& k, const UnitLook& l) {
    k.Cylinder(kFist + Vec3(0.0f, 0.0f, 0.4f), 0.022f, 2.3f, l.side == Side::Roman ? C::Wood : C::DarkWood, kAlongZ, 8);
    k.Cone(kFist + Vec3(0.0f, 0.0f, 1.53f), 0.05f, 0.3f, C::Steel, kAlongZ, 6, {1.0f, 1.0f, 0.35f});
    k.Cylinder(kFist + Vec3(0.0f, 0.0f, 1.52f), 0.027f, 0.08f, C::DarkSteel, kAlongZ, 8);  // socket
    k.Cylinder(kFist + Vec3(0.0f, 0.0f, -0.72f), 0.025f, 0.06f, C::DarkSteel, kAlongZ, 8);  // butt
}

void DrumStick(MeshKit& k) {
    // The stick runs from 0.02 to 0.38 in front of the fist, and the fur ball at 0.39 covers its
    // tip.
    k.Cylinder(kFist + Vec3(0.0f, 0.0f, 0.2f), 0.013f, 0.36f, C::Wood, kAlongZ, 6);
    k.Sphere(kFist + Vec3(0.0f, 0.0f, 0.39f), 0.03f, C::Fur);
}

void SlingCords(MeshKit& k) {
    // The cords hang straight down to 0.33 below the fist, where the pouch takes over. The stone
    // is a part of its own, so it can be shown or hidden apart from the sling.
    for (float x : {-0.016f, 0.016f}) k.Box(kFist + Vec3(x, -0.17f, 0.0f), {0.007f, 0.32f, 0.007f}, C::Leather);
    k.Box(kFist + Vec3(0.0f, -0.34f, 0.0f), {0.075f, 0.035f, 0.065f}, C::Leather);  // pouch
}

// ---- shields in the left fist ------------------------------------------------------------------

void Scutum(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    // The shield's centre lies to the left of the fist and above it, while the grip bar further
    // down stays at the fist itself.
    const Vec3 c = kFist + Vec3(-0.22f, 0.12f, 0.04f);
    k.Box(c, {0.36f, 1.0f, 0.04f}, p.cloth);
    // The side panels are turned 25 degrees and set back 0.055, so three flat boxes pass for a
    // curved shield.
    k.Box(c + Vec3(0.3f, 0.0f, -0.055f), {0.26f, 1.0f, 0.04f}, p.cloth, {0.0f, 25.0f, 0.0f});
    k.Box(c + Vec3(-0.3f, 0.0f, -0.055f), {0.26f, 1.0f, 0.04f}, p.cloth, {0.0f, -25.0f, 0.0f});
    for (float y : {-0.5f, 0.5f}) k.Box(c + Vec3(0.0f, y, 0.0f), {0.38f, 0.045f, 0.06f}, p.trim);
    // The trim is split like the boards and repeats their offsets and angles; a change to the
    // curve has to be made in both places.
    for (float y : {-0.5f, 0.5f})
        for (float s : {-1.0f, 1.0f})
            k.Box(c + Vec3(0.3f * s, y, -0.055f), {0.27f, 0.045f, 0.06f}, p.trim, {0.0f, 25.0f * s, 0.0f});
    // Placed on the -Z face, the side seen by the one who carries the shield.
    k.Box(c + Vec3(0.0f, 0.0f, -0.03f), {0.05f, 0.9f, 0.012f}, p.clothDark);          // the back's spine
    k.Box(kFist + Vec3(0.0f, 0.0f, 0.03f), {0.2f, 0.035f, 0.03f}, C::Wood);           // grip bar
}

void RoundShield(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    // Radius by kind: 0.42 for Round, 0.33 for SmallRound and 0.5 for the remaining kinds that
    // reach this function.
    const float r = l.shield == Shield::Round ? 0.42f : l.shield == Shield::SmallRound ? 0.33f : 0.5f;
    const Vec3 c = kFist + Vec3(-0.18f, 0.08f, 0.05f);
    k.Cylinder(c, r, 0.045f, C::Wood, kAlongZ, 18);
    k.Cylinder(c, r + 0.018f, 0.03f, C::DarkWood, kAlongZ, 18);                     // rim
    // The board is 0.045 thick, so its faces are at 0.0225 either way. Strips at 0.026 stand
    // slightly proud of both faces, and the cross is seen from front and back.
    for (float z : {-0.026f, 0.026f}) {                                             // the tribe's cross
        k.Box(c + Vec3(0.0f, 0.0f, z), {r * 1.7f, 0.1f, 0.008f}, p.cloth);
        k.Box(c + Vec3(0.0f, 0.0f, z), {0.1f, r * 1.7f, 0.008f}, p.cloth);
    }
    k.Sphere(c + Vec3(0.0f, 0.0f, 0.04f), 0.08f, C::Steel, {1.0f, 1.0f, 0.6f});
    k.Box(kFist + Vec3(0.0f, 0.0f, 0.03f), {0.16f, 0.035f, 0.03f}, C::DarkWood);
}

// ---- separate parts ----------------------------------------------------------------------------

void BowMesh(MeshKit& k, const UnitLook& l) {
    const vx::Color limb = l.side == Side::Roman ? C::DarkWood : C::Wood;
    k.Box({0.0f, 0.0f, 0.0f}, {0.036f, 0.13f, 0.045f}, C::Leather);                      // grip
    // The limbs lean 17 degrees in opposite directions, so both ends bend back towards the archer
    // and meet the horn tips at z = -0.17. The string is not part of this mesh.
    k.Box({0.0f, 0.3f, -0.09f}, {0.026f, 0.54f, 0.03f}, limb, {-17.0f, 0.0f, 0.0f});   // upper limb
    k.Box({0.0f, -0.3f, -0.09f}, {0.026f, 0.54f, 0.03f}, limb, {17.0f, 0.0f, 0.0f});   // lower limb
    for (float s : {-1.0f, 1.0f}) k.Box({0.0f, 0.56f * s, -0.17f}, {0.03f, 0.04f, 0.035f}, C::Horn);  // tips
    k.Box({0.022f, 0.065f, 0.0f}, {0.01f, 0.02f, 0.03f}, C::Feather);                    // arrow rest
}

void HalfString(MeshKit& k, bool top) {
    // The origin is near one end of the string rather than at its middle: the top half hangs down
    // from it and the bottom half rises. Turning a half therefore swings it about that end, as
    // drawing the bow needs.
    k.Box({0.0f, top ? -0.3f : 0.3f, 0.0f}, {0.006f, 0.62f, 0.006f}, C::White);
}

void BoltMesh(MeshKit& k, float length, const UnitLook& l) {
    // Parts are placed from the two ends, so head and vanes keep their size at any length. At 0.6
    // the shaft runs from -0.29 to 0.21 and the head from 0.16 to 0.30. The length must be more
    // than 0.1, or the shaft would have no size.
    const float h = length * 0.5f;
    k.Box({0.0f, 0.0f, -0.04f}, {0.04f, 0.04f, length - 0.1f}, C::Wood);
    k.Cone({0.0f, 0.0f, h - 0.14f}, 0.04f, 0.14f, C::DarkSteel, kAlongZ, 4);
    k.Box({0.0f, 0.0f, -h + 0.08f}, {0.006f, 0.1f, 0.14f}, l.side == Side::Roman ? C::RomanRed : C::Feather);
    k.Box({0.0f, 0.0f, -h + 0.08f}, {0.1f, 0.006f, 0.14f}, C::Feather);
}

// The origin is at the grip, with most of the stock reaching forward to z = 0.64. The string is a
// separate part, so it can move on its own.
void CrossbowMesh(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    k.Box({0.0f, 0.02f, 0.25f}, {0.065f, 0.07f, 0.78f}, C::Wood);                        // stock
    k.Box({0.0f, 0.06f, 0.28f}, {0.02f, 0.012f, 0.7f}, C::DarkWood);                     // groove
    k.Box({0.0f, -0.09f, 0.0f}, {0.045f, 0.15f, 0.055f}, C::Wood, {15.0f, 0.0f, 0.0f});  // grip
    // The sign of s flips both the offset and the angle, which makes the two halves mirror images.
    for (float s : {-1.0f, 1.0f})
        k.Box({0.2f * s, 0.04f, 0.6f}, {0.38f, 0.045f, 0.05f}, p.metal, {0.0f, -14.0f * s, 0.0f});  // prod
    k.Box({0.0f, 0.04f, 0.62f}, {0.1f, 0.1f, 0.09f}, p.trim);                            // prod block
    for (float s : {-1.0f, 1.0f}) k.Cylinder({0.09f * s, 0.04f, 0.52f}, 0.04f, 0.12f, C::Bronze, {0.0f, 0.0f, 0.0f}, 10);
}

// Centred on its origin and straight, so whoever places the part decides where the string sits;
// the crossbow uses a width of 0.62 and the scorpio 1.05.
void StringAcross(MeshKit& k, float width) { k.Box({0.0f, 0.0f, 0.0f}, {width, 0.008f, 0.008f}, C::White); }

void SpyglassMesh(MeshKit& k) {
    k.Cylinder({0.0f, 0.0f, 0.05f}, 0.022f, 0.1f, C::DarkSteel, kAlongZ, 12);   // eyepiece
    k.Cylinder({0.0f, 0.0f, 0.2f}, 0.03f, 0.22f, C::Bronze, kAlongZ, 12);
    k.Cylinder({0.0f, 0.0f, 0.38f}, 0.037f, 0.16f, C::Gold, kAlongZ, 12);
    // The rings sit at the joints near 0.1 and 0.3 and at the front end, where they cover the
    // steps between tubes of different widths.
    for (float z : {0.1f, 0.3f, 0.46f}) k.Cylinder({0.0f, 0.0f, z}, 0.04f, 0.015f, C::DarkSteel, kAlongZ, 12);
}

void DrumMesh(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    k.Cylinder({0.0f, 0.0f, 0.0f}, 0.2f, 0.24f, p.cloth, {0.0f, 0.0f, 0.0f}, 16);
    k.Cylinder({0.0f, 0.125f, 0.0f}, 0.205f, 0.012f, C::Horn, {0.0f, 0.0f, 0.0f}, 16);   // skin
    for (float y : {-0.1f, 0.1f}) k.Cylinder({0.0f, y, 0.0f}, 0.21f, 0.025f, C::Wood, {0.0f, 0.0f, 0.0f}, 16);
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * 60.0f * vx::kDeg2Rad;
        // The same angle places the cord on the rim and turns it to face outwards; the 25 degrees
        // then slant it. Cord 1, at 60 degrees, stands at x = 0.178 and z = 0.103.
        k.Box({0.205f * std::sin(a), 0.0f, 0.205f * std::cos(a)}, {0.01f, 0.2f, 0.01f}, C::Leather,
              {0.0f, float(i) * 60.0f, 25.0f});
    }
}

void ScorpioMesh(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    // The stock runs from z = -0.3 to 1.0, so the handles at -0.3 are at its rear end, next to the
    // gunner.
    k.Box({0.0f, 0.0f, 0.35f}, {0.18f, 0.12f, 1.3f}, C::Wood);                 // stock and track
    k.Box({0.0f, 0.065f, 0.4f}, {0.04f, 0.01f, 1.2f}, C::DarkWood);
    k.Box({0.0f, 0.08f, 0.72f}, {0.74f, 0.3f, 0.12f}, C::Wood);                 // spring frame
    for (float s : {-1.0f, 1.0f}) {
        k.Cylinder({0.14f * s, 0.08f, 0.72f}, 0.075f, 0.36f, C::Bronze, {0.0f, 0.0f, 0.0f}, 12);  // springs
        k.Box({0.42f * s, 0.08f, 0.62f}, {0.5f, 0.05f, 0.05f}, C::DarkSteel, {0.0f, 18.0f * s, 0.0f});  // arms
        k.Box({0.28f * s, -0.1f, -0.3f}, {0.05f, 0.16f, 0.05f}, C::DarkWood);   // handles
    }
    k.Box({0.0f, -0.1f, -0.3f}, {0.6f, 0.04f, 0.04f}, C::DarkWood);
    k.Box({0.0f, 0.2f, 0.8f}, {0.5f, 0.1f, 0.03f}, p.cloth);                   // guard plate
    k.Box({0.0f, 0.2f, 0.818f}, {0.07f, 0.09f, 0.008f}, p.trim);
    k.Cylinder({0.0f, -0.35f, 0.45f}, 0.05f, 0.5f, C::Wood, {0.0f, 0.0f, 0.0f}, 8);  // post
}

// The frame without its throwing arm. The twisted rope runs along X through the origin, so an arm
// placed at that same origin turns about the rope.
void OnagerMesh(MeshKit& k, const UnitLook& l) {
    const Palette p = PaletteOf(l.side);
    for (float s : {-1.0f, 1.0f}) {
        k.Box({0.45f * s, -0.05f, 0.1f}, {0.13f, 0.13f, 1.7f}, C::Wood);          // side beams
        k.Box({0.42f * s, 0.42f, 0.55f}, {0.11f, 0.9f, 0.11f}, C::Wood);          // uprights
        k.Box({0.42f * s, 0.22f, 0.25f}, {0.08f, 0.08f, 0.7f}, C::DarkWood, {-40.0f, 0.0f, 0.0f});  // braces
        k.Cylinder({0.5f * s, 0.0f, 0.0f}, 0.16f, 0.14f, C::DarkWood, kAcrossX, 12);  // rope skein
    }
    // The beam is about 1.02 from the rope's axis, short of the cup at 1.3, so it meets the shaft
    // of the arm and not the cup. The padding is on the -Z side, from which the arm swings up.
    k.Box({0.0f, 0.86f, 0.55f}, {0.95f, 0.11f, 0.11f}, C::Wood);                  // stop beam
    k.Box({0.0f, 0.86f, 0.49f}, {0.7f, 0.12f, 0.03f}, C::Fur);                    // its padding
    k.Cylinder({0.0f, 0.0f, 0.0f}, 0.07f, 0.86f, C::Leather, kAcrossX, 10);       // twisted rope
    k.Cylinder({0.0f, -0.02f, -0.62f}, 0.06f, 1.0f, C::DarkWood, kAcrossX, 10);   // winch
    k.Box({0.42f, 1.1f, 0.55f}, {0.02f, 0.3f, 0.32f}, p.cloth);                    // pennant
    k.Cylinder({0.42f, 1.0f, 0.55f}, 0.015f, 0.5f, C::DarkWood, {0.0f, 0.0f, 0.0f}, 6);
}

void ThrowArmMesh(MeshKit& k) {
    // The foot of the arm is at the origin, just 0.03 of it reaching below, so a turn of the part
    // swings the cup in an arc about the rope.
    k.Box({0.0f, 0.62f, 0.0f}, {0.11f, 1.3f, 0.11f}, C::DarkWood);
    k.Box({0.0f, 1.3f, 0.0f}, {0.3f, 0.06f, 0.3f}, C::Leather);                   // cup
    for (float s : {-1.0f, 1.0f}) k.Box({0.13f * s, 1.36f, 0.0f}, {0.04f, 0.1f, 0.3f}, C::Leather);
}

}  // namespace

// A value past the end of the table gives an empty string instead of reading outside it.
const char* HandsName(Hands hands) {
    const auto i = static_cast<size_t>(hands);
    return i < std::size(kNames) ? kNames[i] : "";
}

// The name must match exactly, including case. When nothing matches, out keeps its old value, so
// callers have to check the result.
bool HandsFromName(std::string_view name, Hands& out) {
    for (size_t i = 0; i < std::size(kNames); ++i)
        if (name == kNames[i]) {
            out = static_cast<Hands>(i);
            return true;
        }
    return false;
}

// The weapon or engine comes first and a commander's extra gear second; the list has one or two
// entries and is not empty for any unit.
std::vector<Hands> HandsOfUnit(std::string_view unitId) {
    const UnitLook l = LookOfUnit(unitId);
    // Machines are decided before the weapon, so whatever weapon the look also names is ignored
    // for them.
    if (l.machine == Machine::Scorpio) return {Hands::Scorpio};
    if (l.machine == Machine::Onager) return {Hands::Onager};
    Hands first = Hands::Gladius;
    switch (l.weapon) {
        case Weapon::Gladius: first = Hands::Gladius; break;
        case Weapon::Spear: first = Hands::Spear; break;
        case Weapon::Bow: first = Hands::Bow; break;
        case Weapon::Crossbow: first = Hands::Crossbow; break;
        case Weapon::Sling: first = Hands::Sling; break;
        case Weapon::Axe: first = Hands::Axe; break;
        case Weapon::LongSword: first = Hands::LongSword; break;
        case Weapon::GreatAxe: first = Hands::GreatAxe; break;
        case Weapon::Stone: first = Hands::Onager; break;
        // An unarmed look still gets hands to show, so the list does not stay empty.
        case Weapon::None: first = Hands::Gladius; break;
    }
    // The commanders carry their view of the field: the legate a spyglass, the chieftain a drum.
    if (unitId == "roman_legatus") return {first, Hands::Spyglass};
    if (unitId == "barbarian_chieftain") return {first, Hands::Drum};
    return {first};
}

// Builds one named part, or hands back the mesh made earlier for the same hands, unit and part.
// The cached pointer is shared by later callers, so changing the mesh would change it for them
// too. The result is null when the part does not belong to those hands, such as "Drum" with the
// bow.
vx::MeshPtr FpsPartMesh(Hands hands, std::string_view unitId, std::string_view part) {
    static std::map<std::string, vx::MeshPtr, std::less<>> cache;
    // An example is "axe/barbarian_chieftain/ArmR". The unit is in the key because sleeve, armour
    // and colours depend on it; parts that look alike for several units are stored once per unit.
    const std::string key = std::string(HandsName(hands)) + "/" + std::string(unitId) + "/" + std::string(part);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    const UnitLook l = LookOfUnit(unitId);
    MeshKit k;
    if (part == "ArmR") {
        Forearm(k, l, true);
        switch (hands) {
            case Hands::Gladius: Gladius(k, l); break;
            case Hands::Axe: Axe(k, l); break;
            case Hands::LongSword: LongSword(k, l); break;
            case Hands::GreatAxe: GreatAxe(k, l); break;
            case Hands::Spear: Spear(k, l); break;
            case Hands::Sling: SlingCords(k); break;
            case Hands::Drum: DrumStick(k); break;
            // The bow, crossbow, spyglass and engines leave the fist empty here, since they are
            // drawn as parts of their own.
            default: break;
        }
    } else if (part == "ArmL") {
        Forearm(k, l, false);
        // The great axe and the shooting weapons are left out, so their left arm stays bare even
        // if the unit's look has a shield.
        const bool shielded = hands == Hands::Gladius || hands == Hands::Axe || hands == Hands::LongSword ||
                              hands == Hands::Spear;
        if (shielded && l.shield == Shield::Scutum) Scutum(k, l);
        else if (shielded && l.shield != Shield::None) RoundShield(k, l);
    } else if (part == "Bow" && hands == Hands::Bow) {
        BowMesh(k, l);
    } else if ((part == "StringTop" || part == "StringBottom") && hands == Hands::Bow) {
        HalfString(k, part == "StringTop");
    } else if (part == "Arrow") {
        // ArrowMesh returns a finished mesh, so this branch stores it directly and leaves the kit
        // unused. Other hands get a bolt, 1.1 long for the scorpio and 0.6 otherwise.
        if (hands == Hands::Bow) return cache[key] = ArrowMesh(0.8f);
        BoltMesh(k, hands == Hands::Scorpio ? 1.1f : 0.6f, l);
    } else if (part == "Stone" && hands == Hands::Sling) {
        k.Sphere({0.0f, 0.0f, 0.0f}, 0.05f, C::Stone, Vec3(1.0f), Vec3(0.0f), 8, 5);
    } else if (part == "Boulder" && hands == Hands::Onager) {
        // Slightly flattened and, at a radius of 0.22, more than four times the size of the
        // sling's stone.
        k.Sphere({0.0f, 0.0f, 0.0f}, 0.22f, C::Stone, Vec3(1.0f, 0.9f, 1.0f), Vec3(0.0f), 10, 6);
    } else if (part == "Crossbow" && hands == Hands::Crossbow) {
        CrossbowMesh(k, l);
    } else if (part == "CrossbowString" && hands == Hands::Crossbow) {
        StringAcross(k, 0.62f);
    } else if (part == "Spyglass" && hands == Hands::Spyglass) {
        SpyglassMesh(k);
    } else if (part == "Drum" && hands == Hands::Drum) {
        DrumMesh(k, l);
    } else if (part == "Scorpio" && hands == Hands::Scorpio) {
        ScorpioMesh(k, l);
    } else if (part == "ScorpioString" && hands == Hands::Scorpio) {
        StringAcross(k, 1.05f);
    } else if (part == "Onager" && hands == Hands::Onager) {
        OnagerMesh(k, l);
    } else if (part == "ThrowArm" && hands == Hands::Onager) {
        ThrowArmMesh(k);
    } else {
        // Leaves before the cache is written, so a wrong combination adds no entry and is worked
        // out again next time.
        return nullptr;
    }
    return cache[key] = k.Build();
}

}  // namespace content::looks
