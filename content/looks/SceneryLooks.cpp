// Battlefield scenery: trees, bushes, rocks, fences, palisades, stakes, huts, tents, a
// watchtower, the two sides' banners, siege works, a boat and a waypoint flag, as templates
// with a mesh and a collider, and their placement around a battlefield.
#include "content/looks/Looks.h"
#include "content/looks/MeshKit.h"

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>

namespace content::looks {
namespace {

namespace C = Colors;
using vx::Vec3;

constexpr vx::Color kLeaf{0.22f, 0.45f, 0.16f, 1.0f};
constexpr vx::Color kLeafLight{0.33f, 0.55f, 0.2f, 1.0f};
constexpr vx::Color kNeedle{0.12f, 0.32f, 0.17f, 1.0f};
constexpr vx::Color kBark{0.36f, 0.25f, 0.15f, 1.0f};
constexpr vx::Color kThatch{0.78f, 0.66f, 0.36f, 1.0f};
constexpr vx::Color kWattle{0.62f, 0.5f, 0.34f, 1.0f};
constexpr vx::Color kCanvas{0.9f, 0.86f, 0.74f, 1.0f};
constexpr vx::Color kMoss{0.42f, 0.47f, 0.36f, 1.0f};

// What a builder below hands to RegisterKind. The collider box is given in the object's own frame
// at scale 1 and is set by hand, so a change to the shapes needs a matching change to the box.
struct SceneryKind {
    vx::Mesh mesh;
    Vec3 colliderSize{1.0f};
    Vec3 colliderCenter{0.0f};
};

// The box covers the trunk alone, from the ground to 4 units up, so the wide crown blocks nothing.
// The slanted branch leans towards +X to carry the lighter ball of leaves there.
SceneryKind Oak() {
    MeshKit k;
    k.Cylinder({0.0f, 2.0f, 0.0f}, 0.35f, 4.0f, kBark, {}, 8);
    k.Cylinder({0.5f, 3.6f, 0.0f}, 0.15f, 1.6f, kBark, {0.0f, 0.0f, -40.0f}, 6);
    k.Sphere({0.0f, 5.6f, 0.0f}, 2.4f, kLeaf, {1.0f, 0.85f, 1.0f}, {}, 9, 6);
    k.Sphere({1.5f, 4.9f, 0.6f}, 1.7f, kLeafLight, {1.0f, 0.85f, 1.0f}, {}, 8, 5);
    k.Sphere({-1.3f, 5.0f, -0.7f}, 1.8f, kLeaf, {1.0f, 0.85f, 1.0f}, {}, 8, 5);
    k.Sphere({0.2f, 6.7f, -0.3f}, 1.5f, kLeafLight, {1.0f, 0.85f, 1.0f}, {}, 8, 5);
    return {k.Get(), {0.8f, 4.0f, 0.8f}, {0.0f, 2.0f, 0.0f}};
}

SceneryKind Pine() {
    MeshKit k;
    k.Cylinder({0.0f, 1.5f, 0.0f}, 0.28f, 3.0f, kBark, {}, 7);
    // A cone's position is its base, so the three tiers span 1.6 to 4.8, 3.4 to 6.2 and 5.0 to
    // 7.6. The overlaps hide the flat bases and leave no gap in the tree.
    k.Cone({0.0f, 1.6f, 0.0f}, 2.2f, 3.2f, kNeedle, {}, 9);
    k.Cone({0.0f, 3.4f, 0.0f}, 1.7f, 2.8f, kNeedle, {}, 9);
    k.Cone({0.0f, 5.0f, 0.0f}, 1.1f, 2.6f, kNeedle, {}, 9);
    return {k.Get(), {0.7f, 3.0f, 0.7f}, {0.0f, 1.5f, 0.0f}};
}

SceneryKind Rock() {
    MeshKit k;
    // The stones are centred lower than their half height, so their undersides sink into the
    // ground and no gap shows on a slope. The few segments give them hard facets.
    k.Sphere({0.0f, 0.4f, 0.0f}, 1.3f, C::Stone, {1.3f, 0.7f, 1.0f}, {0.0f, 20.0f, 8.0f}, 6, 4);
    k.Sphere({0.9f, 0.3f, 0.5f}, 0.8f, kMoss, {1.0f, 0.8f, 1.2f}, {10.0f, -30.0f, 0.0f}, 5, 4);
    k.Sphere({-0.8f, 0.2f, -0.4f}, 0.6f, C::Stone, {1.1f, 0.8f, 1.0f}, {0.0f, 45.0f, 12.0f}, 5, 3);
    return {k.Get(), {3.2f, 1.6f, 2.4f}, {0.0f, 0.5f, 0.0f}};
}

SceneryKind Fence() {
    MeshKit k;
    for (float x : {-3.0f, -1.5f, 0.0f, 1.5f, 3.0f}) k.Cylinder({x, 0.6f, 0.0f}, 0.09f, 1.2f, C::DarkWood, {}, 6);
    // The rails are 6.3 long, a little past the outer posts at -3 and 3. PlaceBattlefieldScenery
    // steps its fence panels by this same 6.3 so that they join; change both together.
    for (float y : {0.45f, 0.95f}) k.Box({0.0f, y, 0.0f}, {6.3f, 0.1f, 0.07f}, C::Wood);
    return {k.Get(), {6.3f, 1.2f, 0.25f}, {0.0f, 0.6f, 0.0f}};
}

SceneryKind Hut() {
    MeshKit k;
    k.Cylinder({0.0f, 1.1f, 0.0f}, 2.6f, 2.2f, kWattle, {}, 12);
    // The roof starts at 2.1, just below the wall's top at 2.2, so no slit shows between them. Its
    // radius of 3.2 overhangs the wall and is the hut's footprint radius in the placement.
    k.Cone({0.0f, 2.1f, 0.0f}, 3.2f, 2.8f, kThatch, {}, 12);
    k.Box({0.0f, 0.8f, 2.55f}, {0.9f, 1.6f, 0.2f}, C::DarkWood);
    k.Cylinder({0.0f, 5.0f, 0.0f}, 0.06f, 0.5f, C::DarkWood, {}, 5);
    return {k.Get(), {5.2f, 3.5f, 5.2f}, {0.0f, 1.75f, 0.0f}};
}

SceneryKind Tent() {
    MeshKit k;
    // The two canvas sheets tilt in opposite directions and lean together at the ridge. Half a
    // sheet is 1.2 long, which at 50 degrees rises about 0.92 from the centre at 1.0, close under
    // the ridge beam at 1.9. The ridge runs along X.
    k.Box({0.0f, 1.0f, -0.9f}, {2.6f, 0.06f, 2.4f}, kCanvas, {-50.0f, 0.0f, 0.0f});
    k.Box({0.0f, 1.0f, 0.9f}, {2.6f, 0.06f, 2.4f}, kCanvas, {50.0f, 0.0f, 0.0f});
    k.Box({0.0f, 1.9f, 0.0f}, {2.7f, 0.1f, 0.12f}, C::RomanRed);
    k.Box({0.0f, 0.08f, 0.0f}, {2.7f, 0.16f, 3.2f}, C::RomanDarkRed);
    return {k.Get(), {2.7f, 2.0f, 3.2f}, {0.0f, 1.0f, 0.0f}};
}

SceneryKind Banner(Side side) {
    MeshKit k;
    k.Cylinder({0.0f, 2.5f, 0.0f}, 0.07f, 5.0f, C::DarkWood, {}, 6);
    k.Box({0.0f, 4.4f, 0.0f}, {1.6f, 0.08f, 0.08f}, C::DarkWood);
    if (side == Side::Roman) {
        // The cloth hangs on the +Z side of the pole, which is why the placement turns banners by
        // 180 degrees to face a camera at -Z. The layers step forward from 0.05 to 0.08 to 0.09,
        // so the smaller red panel leaves a gold border 0.1 wide and no two faces fight for the
        // same depth.
        k.Box({0.0f, 3.6f, 0.05f}, {1.4f, 1.5f, 0.04f}, C::RomanRed);
        k.Box({0.0f, 3.6f, 0.08f}, {1.2f, 1.3f, 0.01f}, C::Gold);
        k.Box({0.0f, 3.6f, 0.09f}, {1.0f, 1.1f, 0.01f}, C::RomanRed);
        for (float x : {-0.55f, -0.2f, 0.2f, 0.55f}) k.Box({x, 2.75f, 0.05f}, {0.08f, 0.25f, 0.03f}, C::Gold);
        k.Sphere({0.0f, 5.2f, 0.0f}, 0.18f, C::Gold);                           // eagle
        k.Box({0.0f, 5.3f, 0.0f}, {0.9f, 0.12f, 0.05f}, C::Gold, {0.0f, 0.0f, 0.0f});
        k.Box({0.3f, 5.45f, 0.0f}, {0.45f, 0.1f, 0.05f}, C::Gold, {0.0f, 0.0f, 30.0f});
        k.Box({-0.3f, 5.45f, 0.0f}, {0.45f, 0.1f, 0.05f}, C::Gold, {0.0f, 0.0f, -30.0f});
    } else {
        k.Box({0.0f, 3.5f, 0.05f}, {1.4f, 1.7f, 0.04f}, C::BarbarianBlue);
        // The two bars of the cross lie at the same depth, which does not show because they share
        // one colour.
        k.Box({0.0f, 3.5f, 0.08f}, {0.25f, 1.5f, 0.01f}, C::Trousers);
        k.Box({0.0f, 3.5f, 0.08f}, {1.2f, 0.25f, 0.01f}, C::Trousers);
        for (float x : {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f}) k.Box({x, 2.55f, 0.05f}, {0.07f, 0.3f, 0.03f}, C::Fur);
        k.Sphere({0.0f, 5.1f, 0.0f}, 0.2f, C::Horn);                            // skull and horns
        k.Cone({0.15f, 5.15f, 0.0f}, 0.06f, 0.45f, C::Horn, {0.0f, 0.0f, -50.0f});
        k.Cone({-0.15f, 5.15f, 0.0f}, 0.06f, 0.45f, C::Horn, {0.0f, 0.0f, 50.0f});
    }
    // The box follows the pole only; the cloth and crossbar are not solid.
    return {k.Get(), {0.3f, 5.0f, 0.3f}, {0.0f, 2.5f, 0.0f}};
}

SceneryKind Bush() {
    MeshKit k;
    k.Sphere({0.0f, 0.55f, 0.0f}, 0.85f, kLeaf, {1.1f, 0.75f, 1.0f}, {}, 8, 5);
    k.Sphere({0.6f, 0.45f, 0.3f}, 0.6f, kLeafLight, {1.0f, 0.8f, 1.0f}, {}, 7, 4);
    k.Sphere({-0.5f, 0.4f, -0.35f}, 0.55f, kLeaf, {1.0f, 0.8f, 1.1f}, {}, 7, 4);
    k.Sphere({0.1f, 0.95f, -0.1f}, 0.45f, kLeafLight, {1.0f, 0.8f, 1.0f}, {}, 7, 4);
    return {k.Get(), {1.9f, 1.2f, 1.7f}, {0.0f, 0.6f, 0.0f}};
}

// A wall of sharpened logs with a binding beam behind.
SceneryKind Palisade() {
    MeshKit k;
    for (int i = 0; i < 9; ++i) {
        const float x = -3.2f + 0.8f * float(i);
        // The sine varies the log heights between 2.45 and 2.95 without a random source, so the
        // mesh comes out the same each time. Log 0 is 2.7 high and log 1 about 2.89.
        const float h = 2.7f + 0.25f * std::sin(float(i) * 2.3f);
        // A cylinder is placed by its centre, so half the height puts the foot at the ground,
        // while the cone is placed by its base and so starts exactly at the log's top.
        k.Cylinder({x, h * 0.5f, 0.0f}, 0.19f, h, i % 2 ? C::Wood : C::DarkWood, {}, 7);
        k.Cone({x, h, 0.0f}, 0.19f, 0.45f, C::Wood, {}, 7);
    }
    k.Box({0.0f, 1.9f, -0.24f}, {7.0f, 0.16f, 0.12f}, C::DarkWood);
    k.Box({0.0f, 0.7f, -0.24f}, {7.0f, 0.16f, 0.12f}, C::DarkWood);
    // One box spans the whole wall, so the gaps between the logs are closed to physics.
    return {k.Get(), {7.0f, 2.9f, 0.5f}, {0.0f, 1.45f, 0.0f}};
}

// Crossed sharpened stakes on a log, against horsemen.
SceneryKind Stakes() {
    MeshKit k;
    k.Cylinder({0.0f, 0.55f, 0.0f}, 0.16f, 4.2f, C::DarkWood, {0.0f, 0.0f, 90.0f}, 8);
    for (int i = 0; i < 5; ++i) {
        const float x = -1.8f + 0.9f * float(i);
        k.Cylinder({x, 0.55f, 0.0f}, 0.07f, 2.0f, C::Wood, {40.0f, 0.0f, 0.0f}, 6);
        // The second stake of a pair is shifted by 0.2, more than the stakes' thickness of 0.14,
        // so the two cross side by side instead of running through each other.
        k.Cylinder({x + 0.2f, 0.55f, 0.0f}, 0.07f, 2.0f, C::Wood, {-40.0f, 0.0f, 0.0f}, 6);
    }
    return {k.Get(), {4.2f, 1.3f, 1.6f}, {0.0f, 0.65f, 0.0f}};
}

// A lookout on four posts with a railed platform and a thatched roof.
SceneryKind Watchtower() {
    MeshKit k;
    for (float x : {-1.1f, 1.1f})
        for (float z : {-1.1f, 1.1f}) k.Cylinder({x, 3.2f, z}, 0.14f, 6.4f, C::DarkWood, {}, 6);
    k.Box({0.0f, 4.6f, 0.0f}, {2.8f, 0.18f, 2.8f}, C::Wood);
    for (float z : {-1.35f, 1.35f}) k.Box({0.0f, 5.15f, z}, {2.8f, 0.1f, 0.08f}, C::DarkWood);
    for (float x : {-1.35f, 1.35f}) k.Box({x, 5.15f, 0.0f}, {0.08f, 0.1f, 2.8f}, C::DarkWood);
    k.Cone({0.0f, 6.3f, 0.0f}, 2.2f, 1.8f, kThatch, {}, 10);
    // The ladder stands on the -Z side. Its seven rungs go from 0.4 to 4.0 in steps of 0.6, below
    // the platform at 4.6.
    for (int i = 0; i < 7; ++i) k.Box({0.0f, 0.4f + 0.6f * float(i), -1.55f}, {0.7f, 0.07f, 0.07f}, C::Wood);
    k.Box({-0.33f, 2.2f, -1.55f}, {0.07f, 4.4f, 0.07f}, C::DarkWood);
    k.Box({0.33f, 2.2f, -1.55f}, {0.07f, 4.4f, 0.07f}, C::DarkWood);
    // The box fills the space between the posts as well, so nothing can pass beneath the platform.
    // The roof above 6.4 lies outside it.
    return {k.Get(), {2.6f, 6.4f, 2.6f}, {0.0f, 3.2f, 0.0f}};
}

// A wheeled siege tower clad in hides, with its drawbridge raised.
SceneryKind SiegeTower() {
    MeshKit k;
    const vx::Color hide{0.62f, 0.45f, 0.30f, 1.0f};
    k.Box({0.0f, 4.3f, 0.0f}, {3.2f, 7.8f, 3.2f}, C::Wood);
    // The hides cover the front and both sides and leave the back bare. Their outer face is at
    // 1.65, while the dark bands below reach 1.675 and so stay visible over them.
    k.Box({0.0f, 4.3f, 1.62f}, {3.0f, 7.2f, 0.06f}, hide);
    k.Box({1.62f, 4.3f, 0.0f}, {0.06f, 7.2f, 3.0f}, hide);
    k.Box({-1.62f, 4.3f, 0.0f}, {0.06f, 7.2f, 3.0f}, hide);
    for (float y : {1.8f, 4.3f, 6.8f}) k.Box({0.0f, y, 0.0f}, {3.35f, 0.16f, 3.35f}, C::DarkWood);
    for (int i = 0; i < 4; ++i) {
        const float a = -1.3f + 0.87f * float(i);
        k.Box({a, 8.55f, 1.5f}, {0.45f, 0.5f, 0.2f}, C::DarkWood);
        k.Box({a, 8.55f, -1.5f}, {0.45f, 0.5f, 0.2f}, C::DarkWood);
    }
    k.Box({0.0f, 7.2f, 1.85f}, {2.2f, 2.4f, 0.12f}, C::DarkWood, {-12.0f, 0.0f, 0.0f});
    // The wheels' centres sit as high as their radius, so they touch the ground, and the turn of
    // 90 degrees about Z lays their axles along X.
    for (float x : {-1.75f, 1.75f})
        for (float z : {-1.0f, 1.0f}) k.Cylinder({x, 0.55f, z}, 0.55f, 0.2f, C::DarkWood, {0.0f, 0.0f, 90.0f}, 10);
    return {k.Get(), {3.4f, 8.8f, 3.4f}, {0.0f, 4.4f, 0.0f}};
}

// A battering ram under a roofed shed on wheels, pointing along +Z.
SceneryKind Ram() {
    MeshKit k;
    const vx::Color hide{0.55f, 0.40f, 0.26f, 1.0f};
    k.Box({-0.75f, 1.35f, 0.0f}, {0.12f, 1.9f, 4.6f}, hide, {0.0f, 0.0f, -28.0f});
    k.Box({0.75f, 1.35f, 0.0f}, {0.12f, 1.9f, 4.6f}, hide, {0.0f, 0.0f, 28.0f});
    k.Box({0.0f, 2.2f, 0.0f}, {0.25f, 0.14f, 4.7f}, C::DarkWood);
    for (float z : {-2.1f, 0.0f, 2.1f}) k.Box({0.0f, 0.6f, z}, {1.9f, 0.14f, 0.16f}, C::DarkWood);
    // Cylinders stand along Y, so a quarter turn about X lays the log along Z. Centred at 0.4 and
    // 5 long, it runs from -2.1 to 2.9, where the bronze head covers its end.
    k.Cylinder({0.0f, 1.0f, 0.4f}, 0.22f, 5.0f, C::Wood, {90.0f, 0.0f, 0.0f}, 9);
    k.Sphere({0.0f, 1.0f, 2.95f}, 0.3f, C::Bronze, {1.0f, 1.0f, 1.3f}, {}, 8, 5);
    for (float x : {-0.95f, 0.95f})
        for (float z : {-1.6f, 1.6f}) k.Cylinder({x, 0.42f, z}, 0.42f, 0.16f, C::DarkWood, {0.0f, 0.0f, 90.0f}, 10);
    return {k.Get(), {2.2f, 2.3f, 5.0f}, {0.0f, 1.15f, 0.0f}};
}

// A small sailing boat along +Z that rides on the water, its hull half under the surface.
SceneryKind Boat() {
    MeshKit k;
    // Stretching the unit ball makes a hull 2.6 wide, 1.1 high and 8 long that reaches 0.3 below
    // the object's origin.
    k.Sphere({0.0f, 0.25f, 0.0f}, 1.0f, C::DarkWood, {1.3f, 0.55f, 4.0f}, {}, 12, 6);
    k.Box({0.0f, 0.62f, 0.0f}, {2.1f, 0.1f, 6.2f}, C::Wood);
    k.Box({0.0f, 0.75f, 0.0f}, {2.4f, 0.16f, 0.16f}, C::DarkWood);
    k.Cylinder({0.0f, 3.2f, 0.4f}, 0.1f, 5.2f, C::DarkWood, {}, 6);
    k.Box({0.0f, 3.4f, 0.5f}, {2.6f, 2.8f, 0.05f}, C::White);
    k.Box({0.0f, 3.4f, 0.53f}, {2.6f, 0.5f, 0.02f}, C::RomanRed);
    k.Box({0.0f, 4.9f, 0.45f}, {2.9f, 0.1f, 0.1f}, C::DarkWood);
    for (int i = 0; i < 4; ++i) {
        const float z = -1.8f + 1.2f * float(i);
        k.Box({-1.6f, 0.55f, z}, {1.4f, 0.05f, 0.1f}, C::Wood, {0.0f, 0.0f, -15.0f});
        k.Box({1.6f, 0.55f, z}, {1.4f, 0.05f, 0.1f}, C::Wood, {0.0f, 0.0f, 15.0f});
    }
    // The box holds the hull alone; mast and sail rise out of it.
    return {k.Get(), {2.8f, 1.2f, 8.0f}, {0.0f, 0.5f, 0.0f}};
}

// A waypoint: a pole with a golden pennant on a ring of stones.
SceneryKind Waypoint() {
    MeshKit k;
    k.Cylinder({0.0f, 1.6f, 0.0f}, 0.06f, 3.2f, C::DarkWood, {}, 6);
    k.Box({0.45f, 2.8f, 0.0f}, {0.9f, 0.55f, 0.03f}, C::Gold);
    // Four segments and a depth of a tenth flatten the cone to a thin point, and the turn about Z
    // aims it along +X, away from the pole.
    k.Cone({1.05f, 2.8f, 0.0f}, 0.28f, 0.35f, C::Gold, {0.0f, 0.0f, -90.0f}, 4, {1.0f, 1.0f, 0.1f});
    k.Sphere({0.0f, 3.25f, 0.0f}, 0.1f, C::Gold);
    for (int i = 0; i < 8; ++i) {
        // The step is an eighth of a full turn in radians, so the eight stones close the ring:
        // stone 2 lies at a quarter turn, at about x 0, z 0.75.
        const float a = float(i) * 0.785398f;
        k.Sphere({0.75f * std::cos(a), 0.08f, 0.75f * std::sin(a)}, 0.16f, C::Stone, {1.2f, 0.7f, 1.0f}, {}, 6, 4);
    }
    return {k.Get(), {1.6f, 3.2f, 1.6f}, {0.0f, 1.6f, 0.0f}};
}

// The transparent comparison lets ShapeOfScenery search with a string_view without building a
// string. The separate list keeps the order of registration, which the sorted map would lose.
struct Registered {
    std::map<std::string, SceneryShape, std::less<>> shapes;
    std::vector<std::string> names;
};

// Made on the first call, so it exists whenever registration or a lookup needs it, whatever the
// start-up order of other statics.
Registered& Store() {
    static Registered r;
    return r;
}

// Records the shape for lookups and registers the factory that builds the object. It appends the
// name without checking for duplicates, so it must run once per name; the flag in
// RegisterSceneryTemplates sees to that.
void RegisterKind(const char* name, SceneryKind kind) {
    vx::MeshPtr mesh = vx::MakeMesh(std::move(kind.mesh));
    Store().shapes[name] = SceneryShape{mesh, kind.colliderSize, kind.colliderCenter};
    Store().names.emplace_back(name);
    const std::string n = name;
    const Vec3 size = kind.colliderSize, center = kind.colliderCenter;
    // The factory runs long after this call has returned, so it captures copies. The copied mesh
    // pointer makes all objects of the kind share one mesh.
    vx::TemplateRegistry::Register(n, [n, mesh, size, center](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject(n);
        o->SetTag("Scenery");
        o->AddComponent<vx::MeshRenderer>(mesh);
        auto* box = o->AddComponent<vx::BoxCollider>();
        box->SetSize(size);
        box->SetCenter(center);
        return o;
    });
}

}  // namespace

// A new kind of scenery needs a line here to be found by ShapeOfScenery, SceneryTemplateNames and
// the template registry. The lookups below call this first, so callers need not register anything
// themselves.
void RegisterSceneryTemplates() {
    static bool done = false;
    if (done) return;
    done = true;
    RegisterKind(kOakTemplate, Oak());
    RegisterKind(kPineTemplate, Pine());
    RegisterKind(kRockTemplate, Rock());
    RegisterKind(kFenceTemplate, Fence());
    RegisterKind(kHutTemplate, Hut());
    RegisterKind(kTentTemplate, Tent());
    RegisterKind(kRomanBannerTemplate, Banner(Side::Roman));
    RegisterKind(kBarbarianBannerTemplate, Banner(Side::Barbarian));
    RegisterKind(kBushTemplate, Bush());
    RegisterKind(kPalisadeTemplate, Palisade());
    RegisterKind(kStakesTemplate, Stakes());
    RegisterKind(kWatchtowerTemplate, Watchtower());
    RegisterKind(kSiegeTowerTemplate, SiegeTower());
    RegisterKind(kRamTemplate, Ram());
    RegisterKind(kBoatTemplate, Boat());
    RegisterKind(kWaypointTemplate, Waypoint());
}

// An unknown name also gets the default box, one unit in size, so callers must test the mesh and
// not the box.
SceneryShape ShapeOfScenery(std::string_view templateName) {
    RegisterSceneryTemplates();
    const auto it = Store().shapes.find(templateName);
    return it == Store().shapes.end() ? SceneryShape{} : it->second;
}

vx::MeshPtr GhostMesh(const vx::MeshPtr& mesh) {
    static std::map<const vx::Mesh*, vx::MeshPtr> ghosts;
    if (!mesh) return nullptr;
    // The reference points into the map, so the assignment below stores the new ghost for later
    // calls. Null was turned away above and never becomes a key.
    vx::MeshPtr& ghost = ghosts[mesh.get()];
    if (!ghost) {
        // The colour is set on a copy because the source mesh is shared with the objects that draw
        // it.
        vx::Mesh copy = *mesh;
        copy.SetColor(vx::Color{1.0f, 1.0f, 1.0f, 1.0f});
        ghost = vx::MakeMesh(std::move(copy));
    }
    return ghost;
}

std::vector<std::string> SceneryTemplateNames() {
    RegisterSceneryTemplates();
    return Store().names;
}

std::vector<vx::GameObject*> PlaceBattlefieldScenery(vx::Scene& scene, const SceneryLayout& layout) {
    // The placement instantiates by name, so the templates must be registered before the first
    // object is made.
    RegisterSceneryTemplates();
    std::vector<vx::GameObject*> made;
    // A private generator: the layout does not disturb the run's random sequence.
    std::mt19937 rng(layout.seed);
    // All random choices draw from the one generator in sequence, so adding, removing or
    // reordering a draw moves everything placed after it.
    auto uniform = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    // The height is asked at the mirrored world position, not at the planned one.
    auto ground = [&](float x, float z) { return layout.groundHeight ? layout.groundHeight(x, z) : 0.0f; };
    // The layout is planned with Romans at -X and the camera at -Z, then mirrored into the
    // world as the layout asks. `radius` is the footprint that keep-clear areas must not touch.
    const float sx = layout.westSide == Side::Roman ? 1.0f : -1.0f;
    const float sz = layout.cameraOnPlusZ ? -1.0f : 1.0f;
    // Takes planned coordinates, a yaw in degrees and the unscaled radius, which it scales itself.
    // Callers have made their draws before the call, so an object dropped for a keep-clear area
    // does not shift the others.
    auto place = [&](const char* name, float x, float z, float yaw, float scale, float radius) {
        const float wx = sx * x, wz = sz * z;
        for (const GroundArea& area : layout.keepClear)
            if (area.Overlaps(wx, wz, radius * scale)) return;
        // Mirroring in X negates the yaw. A facing of 40 degrees becomes -40.
        if (sx < 0.0f) yaw = -yaw;
        // Mirroring in Z swaps front and back: a banner planned at 180 degrees gets 0 and so faces
        // a camera at +Z. With both mirrors, 40 becomes -40 and then 220.
        if (sz < 0.0f) yaw = 180.0f - yaw;
        vx::GameObject* o = vx::Instantiate(scene, vx::Template(name), Vec3(wx, ground(wx, wz), wz), vx::Euler(0.0f, yaw, 0.0f));
        if (!o) return;
        o->GetTransform().SetLocalScale(Vec3(scale));
        made.push_back(o);
    };
    // Footprint radii of the kinds at scale 1, world units.
    constexpr float kTreeRadius = 2.4f, kRockRadius = 1.6f, kHutRadius = 3.2f, kTentRadius = 1.8f,
                    kFenceRadius = 3.2f, kBannerRadius = 0.8f;
    // Keeps object centres 4 units inside the field, at 116 for the default half size of 120. The
    // random ranges run from -edge to edge, so the half size must not be below 4.
    const float edge = layout.halfSize - 4.0f;
    // Works in planned coordinates, before mirroring. Leaving the clearing along one axis is
    // enough: with the defaults (80, 0) and (0, 40) pass, (60, 20) does not, and (80, -31) fails
    // for lying beyond the near edge.
    auto outsideClearing = [&](float x, float z) {
        if (z < layout.nearEdgeZ) return false;  // the strategy camera's side stays open
        return std::fabs(x) > layout.clearHalfX || std::fabs(z) > layout.clearHalfZ;
    };
    // Random spots outside the clearing; false when none was found in a fair number of tries
    // (a layout whose clearing covers the whole field).
    auto spot = [&](float& x, float& z) {
        for (int tries = 0; tries < 64; ++tries) {
            x = uniform(-edge, edge);
            z = uniform(-edge, edge);
            if (outsideClearing(x, z)) return true;
        }
        // The coordinates still hold the last rejected try here, so callers must stop instead of
        // using them.
        return false;
    };
    // The camp and the village at the back, planned first so that no tree or rock hides them.
    const float backX = std::min(layout.clearHalfX * 0.7f, edge - 8.0f);
    // With the defaults both back distances come to 49. The upper bounds pull the camp and village
    // inwards on a small field.
    const float backZ = std::min(layout.clearHalfZ + 14.0f, edge - 6.0f);
    // These rectangles surround the fixed pieces placed further down, so moving or adding a hut,
    // tent or fence there means checking them too. With the defaults the village spans x 37 to 62
    // and z 40 to 59.
    const GroundArea village{backX - 12.0f, backZ - 9.0f, backX + 13.0f, backZ + 10.0f};
    const GroundArea camp{-backX - 10.0f, backZ - 9.0f, -backX + 9.0f, backZ + 9.0f};
    // Asked for the random trees and rocks alone. The camp pieces skip it, as they stand inside
    // these very areas.
    auto offCamps = [&](float x, float z, float radius) {
        return !village.Overlaps(x, z, radius) && !camp.Overlaps(x, z, radius);
    };

    // Woods: clumps of oaks and pines beyond the fighting ground, denser towards the edges.
    const float treeLo = std::min(layout.treeScaleMin, layout.treeScaleMax);
    // Sorting the two scales lets a layout give them in either order; the random range needs its
    // lower end first.
    const float treeHi = std::max(layout.treeScaleMin, layout.treeScaleMax);
    for (int c = 0; c < layout.treeClumps; ++c) {
        float cx = 0.0f, cz = 0.0f;
        if (!spot(cx, cz)) break;
        // The fraction is cut off, so a draw of 0.9 gives three trees and 4.9 gives seven.
        const int trees = 3 + int(uniform(0.0f, 5.0f));
        for (int t = 0; t < trees; ++t) {
            const float x = vx::Clamp(cx + uniform(-9.0f, 9.0f), -edge, edge);
            const float z = vx::Clamp(cz + uniform(-9.0f, 9.0f), -edge, edge);
            // The clump's centre is outside the clearing, but a tree up to 9 units away on each
            // axis may fall back into it. Such trees are dropped, so a clump can end up smaller
            // than drawn.
            if (!outsideClearing(x, z)) continue;
            const char* kind = uniform(0.0f, 1.0f) < layout.oakShare ? kOakTemplate : kPineTemplate;
            const float yaw = uniform(0.0f, 360.0f);
            const float scale = uniform(treeLo, treeHi);
            // The radius goes scaled to offCamps but unscaled to place, which multiplies by the
            // scale itself. A tree at scale 1.35 is tested with 3.24 in both.
            if (offCamps(x, z, kTreeRadius * scale)) place(kind, x, z, yaw, scale, kTreeRadius);
        }
    }
    // Rocks, some near the edge of the fighting ground.
    const float rockLo = std::min(layout.rockScaleMin, layout.rockScaleMax);
    const float rockHi = std::max(layout.rockScaleMin, layout.rockScaleMax);
    for (int r = 0; r < layout.rocks; ++r) {
        float x = 0.0f, z = 0.0f;
        if (!spot(x, z)) break;
        const float yaw = uniform(0.0f, 360.0f);
        const float scale = uniform(rockLo, rockHi);
        // Kind, turn and size are settled before this test, so a rock dropped here leaves the
        // later rocks where they were.
        if (offCamps(x, z, kRockRadius * scale)) place(kRockTemplate, x, z, yaw, scale, kRockRadius);
    }
    // A barbarian village on the +X side and a Roman camp on the -X side, at the back.
    place(kHutTemplate, backX, backZ, 0.0f, 1.0f, kHutRadius);
    place(kHutTemplate, backX + 8.0f, backZ + 5.0f, 40.0f, 0.9f, kHutRadius);
    // Three panels stepped by their own length form one unbroken fence on the village's near side,
    // centred at x 41, 47.3 and 53.6 with the defaults.
    for (int f = 0; f < 3; ++f) place(kFenceTemplate, backX - 8.0f + 6.3f * f, backZ - 5.0f, 0.0f, 1.0f, kFenceRadius);
    // Remainder and quotient by two lay the four tents out in two columns and two rows, 4 units
    // apart: tent 3 goes one column out and one row back.
    for (int t = 0; t < 4; ++t)
        place(kTentTemplate, -backX - 4.0f * float(t % 2), backZ + 4.0f * float(t / 2), 90.0f, 1.0f, kTentRadius);
    // Turned by 90 degrees, the two panels run along Z and close the camp's side towards the
    // middle of the field.
    for (int f = 0; f < 2; ++f) place(kFenceTemplate, -backX + 5.0f, backZ - 4.0f + 6.3f * f, 90.0f, 1.0f, kFenceRadius);
    // Each side's banners behind its line, their cloth turned to the camera's side.
    const float bannerX = layout.clearHalfX * 0.5f, bannerZ = layout.clearHalfZ * 0.6f;
    // The banners stand inside the clearing, at x 35 and z 21 from the middle with the defaults.
    // That works because place tests the keep-clear areas but not the clearing.
    place(kRomanBannerTemplate, -bannerX, bannerZ, 180.0f, 1.3f, kBannerRadius);
    place(kRomanBannerTemplate, -bannerX - 8.0f, bannerZ - 6.0f, 180.0f, 1.1f, kBannerRadius);
    place(kBarbarianBannerTemplate, bannerX, bannerZ, 180.0f, 1.3f, kBannerRadius);
    place(kBarbarianBannerTemplate, bannerX + 8.0f, bannerZ - 6.0f, 180.0f, 1.1f, kBannerRadius);
    return made;
}

// Covers the kinds that make up the camp, the village and the banners above. Palisades, stakes,
// towers and the other pieces do not count.
bool IsCampTemplate(std::string_view name) {
    return name == kHutTemplate || name == kTentTemplate || name == kFenceTemplate || name == kRomanBannerTemplate ||
           name == kBarbarianBannerTemplate;
}

}  // namespace content::looks
