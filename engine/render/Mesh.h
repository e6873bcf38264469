#pragma once
// CPU meshes and procedural shape builders. No GL here: meshes are built and inspected
// headless; the renderer uploads them on first draw and again after MarkChanged().
//
// Winding: triangles are clockwise when seen from their front (outside), so for a triangle
// (p0, p1, p2) Cross(p1 - p0, p2 - p0) points out of the surface in our left-handed frame.

#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

struct MeshVertex {
    Vec3 position{0.0f};
    Vec3 normal{0.0f, 1.0f, 0.0f};  // unit length
    Color color{};                  // multiplied with the renderer's tint
    Vec2 uv{0.0f};
};

// ============================================================================================
// Mesh: indexed triangles (three indices per triangle) with local-space bounds.
// ============================================================================================
class Mesh {
public:
    Mesh();
    // Copies get their own Uid (they are uploaded separately); moves keep it.
    Mesh(const Mesh& other);
    Mesh& operator=(const Mesh& other);
    Mesh(Mesh&& other) noexcept;
    Mesh& operator=(Mesh&& other) noexcept;

    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;

    size_t TriangleCount() const { return indices.size() / 3; }
    bool Empty() const { return indices.empty(); }

    // Local bounds, as of the last RecalculateBounds() (builders call it).
    const Bounds& GetBounds() const { return bounds_; }
    void RecalculateBounds();
    // Smooth vertex normals from the area-weighted face normals of shared vertices.
    void RecalculateNormals();
    // Sets every vertex colour.
    void SetColor(Color c);

    // Appends `src` transformed by `transform` (positions as points, normals by the inverse
    // transpose) with its vertex colours multiplied by `tint`. Bounds are updated.
    void Append(const Mesh& src, const Mat4& transform = Mat4(1.0f), Color tint = {});

    // Call after editing vertices or indices of a mesh that was drawn: re-uploads it.
    void MarkChanged() { ++version_; }
    uint32_t Version() const { return version_; }
    // Unique for the life of the process; keys the renderer's GPU copy.
    uint64_t Uid() const { return uid_; }
    // Changes whenever this mesh's bounds may have (RecalculateBounds, assignment), and
    // BoundsEpoch whenever any mesh's may have: caches of bounds check them.
    uint32_t BoundsVersion() const { return boundsVersion_; }
    static uint64_t BoundsEpoch();

private:
    void BoundsChanged();
    Bounds bounds_;
    uint32_t boundsVersion_ = 0;
    uint32_t version_ = 0;
    uint64_t uid_ = 0;
};

// ============================================================================================
// Builders. Every shape is centred on the origin unless said otherwise, with the given vertex
// colour, outward unit normals and uvs in [0, 1]. Segment counts are clamped to sane minimums.
// ============================================================================================
namespace MeshBuilder {

// Axis-aligned box of the given full size: 24 vertices (4 per face, flat normals), 12 triangles.
Mesh Box(Vec3 size, Color color = {});
// UV sphere: (segments + 1) * (rings + 1) vertices, segments * (rings - 1) * 2 triangles
// (the pole rows have one triangle per segment; segments >= 3, rings >= 2).
Mesh Sphere(float radius, int segments = 16, int rings = 8, Color color = {});
// Cylinder along Y from -height/2 to +height/2 with caps: side (segments + 1) * 2 vertices,
// each cap segments + 1; segments * 4 triangles.
Mesh Cylinder(float radius, float height, int segments = 16, Color color = {});
// Capsule along Y with total height `height` (at least 2 * radius): two hemispheres joined
// by a cylinder side. rings is per hemisphere (>= 1): segments * (4 * rings) triangles
// (segments * (4 * rings - 2) when the height is exactly 2 * radius: no side).
Mesh Capsule(float radius, float height, int segments = 16, int rings = 4, Color color = {});
// Cone with its base disc at y = 0 and its apex at y = height: segments * 2 triangles.
Mesh Cone(float radius, float height, int segments = 16, Color color = {});
// Plane in XZ facing +Y, width along X and depth along Z, divided into cellsX * cellsZ quads.
Mesh Plane(float width, float depth, int cellsX = 1, int cellsZ = 1, Color color = {});
// One camera-facing unit quad in XY facing -Z (towards a camera looking along +Z).
Mesh Quad(float width, float height, Color color = {});

}  // namespace MeshBuilder

using MeshPtr = std::shared_ptr<Mesh>;
// Shares a built mesh: MakeMesh(MeshBuilder::Box({1, 1, 1})).
inline MeshPtr MakeMesh(Mesh mesh) { return std::make_shared<Mesh>(std::move(mesh)); }

}  // namespace vx
