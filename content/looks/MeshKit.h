#pragma once
// MeshKit: assembles one low-poly mesh from primitive shapes placed, turned and scaled in the
// mesh's own frame, each with its own colour (baked into the vertex colours). Used by the
// soldier, weapon and scenery looks; the result is shared by every object of a kind, so the
// renderer draws them as one instanced batch.

#include "engine/math/Math.h"
#include "engine/render/Mesh.h"

namespace content::looks {

class MeshKit {
public:
    // Shapes are centred on `at` unless said otherwise; `euler` turns them (degrees) about
    // their centre, `scale` stretches them before turning.
    MeshKit& Box(vx::Vec3 at, vx::Vec3 size, vx::Color color, vx::Vec3 euler = vx::Vec3(0.0f));
    MeshKit& Sphere(vx::Vec3 at, float radius, vx::Color color, vx::Vec3 scale = vx::Vec3(1.0f),
                    vx::Vec3 euler = vx::Vec3(0.0f), int segments = 10, int rings = 6);
    // Cylinder along its local Y.
    MeshKit& Cylinder(vx::Vec3 at, float radius, float height, vx::Color color, vx::Vec3 euler = vx::Vec3(0.0f),
                      int segments = 10, vx::Vec3 scale = vx::Vec3(1.0f));
    // Cone with its base disc at `at` and its apex `height` along its local Y.
    MeshKit& Cone(vx::Vec3 at, float radius, float height, vx::Color color, vx::Vec3 euler = vx::Vec3(0.0f),
                  int segments = 10, vx::Vec3 scale = vx::Vec3(1.0f));
    // Capsule along its local Y.
    MeshKit& Capsule(vx::Vec3 at, float radius, float height, vx::Color color, vx::Vec3 euler = vx::Vec3(0.0f),
                     int segments = 8);
    // Another kit's shapes, placed as one.
    MeshKit& Add(const vx::Mesh& mesh, vx::Vec3 at, vx::Vec3 euler = vx::Vec3(0.0f), vx::Vec3 scale = vx::Vec3(1.0f));

    const vx::Mesh& Get() const { return mesh_; }
    // The finished mesh, shared.
    vx::MeshPtr Build() const { return vx::MakeMesh(mesh_); }

private:
    vx::Mesh mesh_;
};

// Translation, then rotation by Euler degrees, then scale.
vx::Mat4 Placement(vx::Vec3 at, vx::Vec3 euler, vx::Vec3 scale);

// Colours of the two sides and of common materials.
namespace Colors {
inline constexpr vx::Color RomanRed{0.72f, 0.07f, 0.06f, 1.0f};
inline constexpr vx::Color RomanDarkRed{0.45f, 0.04f, 0.04f, 1.0f};
inline constexpr vx::Color Gold{0.95f, 0.74f, 0.18f, 1.0f};
inline constexpr vx::Color Bronze{0.78f, 0.52f, 0.22f, 1.0f};
inline constexpr vx::Color Steel{0.74f, 0.76f, 0.80f, 1.0f};
inline constexpr vx::Color DarkSteel{0.42f, 0.44f, 0.48f, 1.0f};
inline constexpr vx::Color Leather{0.40f, 0.24f, 0.12f, 1.0f};
inline constexpr vx::Color Skin{0.88f, 0.68f, 0.52f, 1.0f};
inline constexpr vx::Color White{0.95f, 0.94f, 0.90f, 1.0f};
inline constexpr vx::Color Black{0.08f, 0.07f, 0.07f, 1.0f};
inline constexpr vx::Color BarbarianBlue{0.12f, 0.28f, 0.72f, 1.0f};
inline constexpr vx::Color BarbarianDarkBlue{0.08f, 0.16f, 0.42f, 1.0f};
inline constexpr vx::Color Trousers{0.46f, 0.30f, 0.15f, 1.0f};
inline constexpr vx::Color Wood{0.55f, 0.37f, 0.19f, 1.0f};
inline constexpr vx::Color DarkWood{0.33f, 0.21f, 0.11f, 1.0f};
inline constexpr vx::Color Fur{0.52f, 0.43f, 0.33f, 1.0f};
inline constexpr vx::Color Hair{0.78f, 0.56f, 0.24f, 1.0f};
inline constexpr vx::Color Horn{0.93f, 0.90f, 0.78f, 1.0f};
inline constexpr vx::Color Stone{0.55f, 0.54f, 0.52f, 1.0f};
inline constexpr vx::Color Feather{0.90f, 0.90f, 0.86f, 1.0f};
}  // namespace Colors

}  // namespace content::looks
