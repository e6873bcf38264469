/*
 * Builds meshes and checks their geometry numerically. A table of shapes drives one parameterised
 * test, which takes each entry's factory and compares the result with expected counts and bounds,
 * then walks the vertices and triangles. The other tests use small meshes of their own to cover
 * clamping, appending, normal recalculation and identity. Winding is judged by the cross product
 * of two edges, so a flipped face fails even when counts and bounds are right.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace vx {
namespace {

struct ShapeCase {
    // Becomes the test name suffix, so it must be unique in the table and made of characters
    // GoogleTest accepts in a test name.
    std::string name;
    std::function<Mesh()> build;
    size_t vertices;
    size_t triangles;
    Vec3 boundsMin;
    Vec3 boundsMax;
    Vec3 interior;  // a point inside a convex shape: every face points away from it
};

// GoogleTest finds this by argument-dependent lookup; without it a failure would print the raw
// bytes of the struct.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class MeshBuilders : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(MeshBuilders, CountsBoundsAndOutwardUnitNormals) {
    const ShapeCase& c = GetParam();
    Mesh m = c.build();
    EXPECT_EQ(m.vertices.size(), c.vertices);
    EXPECT_EQ(m.TriangleCount(), c.triangles);
    // Fatal, because the triangle loop reads three indices at a time and a remainder would run
    // past the end.
    ASSERT_EQ(m.indices.size() % 3, 0u);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(m.GetBounds().Min()[k], c.boundsMin[k], 1e-4f) << "axis " << k;
        EXPECT_NEAR(m.GetBounds().Max()[k], c.boundsMax[k], 1e-4f) << "axis " << k;
    }
    for (const MeshVertex& v : m.vertices) {
        EXPECT_NEAR(Length(v.normal), 1.0f, 1e-4f);
        EXPECT_GE(v.uv.x, 0.0f);
        EXPECT_LE(v.uv.x, 1.0f);
        EXPECT_GE(v.uv.y, 0.0f);
        EXPECT_LE(v.uv.y, 1.0f);
    }
    for (size_t t = 0; t < m.indices.size(); t += 3) {
        const uint32_t a = m.indices[t], b = m.indices[t + 1], d = m.indices[t + 2];
        // Checked before the positions are read, since these indices subscript the vertex array.
        ASSERT_LT(std::max({a, b, d}), m.vertices.size());
        const Vec3 p0 = m.vertices[a].position, p1 = m.vertices[b].position, p2 = m.vertices[d].position;
        // The length is twice the triangle's area. A zero-area triangle has no direction, so it is
        // rejected before the sign tests below.
        const Vec3 face = Cross(p1 - p0, p2 - p0);
        ASSERT_GT(Length(face), 1e-7f) << "degenerate triangle " << t / 3;
        // Clockwise from outside: the geometric normal agrees with the vertex normals...
        const Vec3 vn = m.vertices[a].normal + m.vertices[b].normal + m.vertices[d].normal;
        EXPECT_GT(Dot(face, vn), 0.0f) << "triangle " << t / 3;
        // ...and points away from the inside.
        EXPECT_GT(Dot(face, (p0 + p1 + p2) / 3.0f - c.interior), 0.0f) << "triangle " << t / 3;
    }
}

const Color kWhite{};

// Grid shapes repeat the seam column: the sphere has (8 + 1) * (6 + 1) = 63 vertices. Its pole
// rows give one triangle per segment instead of two, hence 8 * 5 * 2 = 80. CapsuleNoSide is as
// high as two radii, so its straight band has no area and its 16 triangles are left out: 80
// instead of 96.
INSTANTIATE_TEST_SUITE_P(
    Shapes, MeshBuilders,
    ::testing::Values(
        ShapeCase{"Box", [] { return MeshBuilder::Box({2, 4, 6}); }, 24, 12, {-1, -2, -3}, {1, 2, 3}, {0, 0, 0}},
        ShapeCase{"Sphere", [] { return MeshBuilder::Sphere(2.0f, 8, 6); }, 9 * 7, 8 * 5 * 2, {-2, -2, -2}, {2, 2, 2}, {0, 0, 0}},
        ShapeCase{"Cylinder", [] { return MeshBuilder::Cylinder(1.0f, 3.0f, 12); }, 13 * 2 + 13 * 2, 12 * 4, {-1, -1.5f, -1}, {1, 1.5f, 1}, {0, 0, 0}},
        ShapeCase{"Capsule", [] { return MeshBuilder::Capsule(0.5f, 2.0f, 8, 3); }, 9 * 8, 8 * 12, {-0.5f, -1, -0.5f}, {0.5f, 1, 0.5f}, {0, 0, 0}},
        ShapeCase{"CapsuleNoSide", [] { return MeshBuilder::Capsule(0.5f, 1.0f, 8, 3); }, 9 * 8, 8 * 10, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, {0, 0, 0}},
        ShapeCase{"Cone", [] { return MeshBuilder::Cone(1.0f, 2.0f, 12); }, 13 * 2 + 13, 24, {-1, 0, -1}, {1, 2, 1}, {0, 0.5f, 0}},
        ShapeCase{"Plane", [] { return MeshBuilder::Plane(4.0f, 2.0f, 4, 2); }, 5 * 3, 16, {-2, 0, -1}, {2, 0, 1}, {0, -1, 0}},
        ShapeCase{"Quad", [] { return MeshBuilder::Quad(2.0f, 1.0f); }, 4, 2, {-1, -0.5f, 0}, {1, 0.5f, 0}, {0, 0, 1}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(Mesh, SegmentCountsAreClamped) {
    Mesh m = MeshBuilder::Sphere(1.0f, 0, 0);
    EXPECT_EQ(m.TriangleCount(), 3u * 1u * 2u);  // 3 segments, 2 rings
}

TEST(Mesh, AppendTransformsPointsNormalsAndTint) {
    Mesh merged;
    Mesh box = MeshBuilder::Box({1, 1, 1}, Color{1, 0.5f, 1, 1});
    merged.Append(box, TRS({10, 0, 0}, Euler(0, 90, 0), {2, 1, 1}), Color{0.5f, 1, 1, 1});
    merged.Append(box);
    EXPECT_EQ(merged.vertices.size(), 48u);
    EXPECT_EQ(merged.TriangleCount(), 24u);
    // The first box fills indices 0 to 35 and vertices 0 to 23, so index 36 opens the second copy.
    EXPECT_EQ(merged.indices[36], 24u);  // second copy's indices are rebased
    // A positive yaw turns +Z toward +X, so the box's local X (scaled to 2) lies along world Z.
    EXPECT_NEAR(merged.GetBounds().Min().z, -1.0f, 1e-4f);
    EXPECT_NEAR(merged.GetBounds().Max().x, 10.5f, 1e-4f);
    // The tint multiplies the box's own colour: red 1 * 0.5, green 0.5 * 1.
    EXPECT_FLOAT_EQ(merged.vertices[0].color.r, 0.5f);
    EXPECT_FLOAT_EQ(merged.vertices[0].color.g, 0.5f);
    for (const MeshVertex& v : merged.vertices) EXPECT_NEAR(Length(v.normal), 1.0f, 1e-4f);
}

TEST(Mesh, AppendWithMirrorKeepsFacesOutward) {
    Mesh mirrored;
    // A negative scale on one axis reverses winding, so the index order has to be swapped for
    // faces to stay outward.
    mirrored.Append(MeshBuilder::Box({1, 1, 1}), TRS({0, 0, 0}, IdentityQuat(), {-1, 1, 1}));
    for (size_t t = 0; t < mirrored.indices.size(); t += 3) {
        const Vec3 p0 = mirrored.vertices[mirrored.indices[t]].position;
        const Vec3 p1 = mirrored.vertices[mirrored.indices[t + 1]].position;
        const Vec3 p2 = mirrored.vertices[mirrored.indices[t + 2]].position;
        EXPECT_GT(Dot(Cross(p1 - p0, p2 - p0), (p0 + p1 + p2) / 3.0f), 0.0f);
        EXPECT_GT(Dot(Cross(p1 - p0, p2 - p0), mirrored.vertices[mirrored.indices[t]].normal), 0.0f);
    }
}

TEST(Mesh, RecalculateNormalsOfAFlatGridPointsUp) {
    Mesh m = MeshBuilder::Plane(2, 2, 2, 2);
    // Starts from the opposite direction, so normals left untouched would fail.
    for (MeshVertex& v : m.vertices) v.normal = Vec3s::Down;
    m.RecalculateNormals();
    for (const MeshVertex& v : m.vertices) EXPECT_NEAR(v.normal.y, 1.0f, 1e-5f);
}

TEST(Mesh, CopiesHaveTheirOwnIdentityAndEditsBumpTheVersion) {
    Mesh a = MeshBuilder::Box({1, 1, 1});
    Mesh b = a;
    EXPECT_NE(a.Uid(), b.Uid());
    const uint64_t uid = a.Uid();
    Mesh c = std::move(a);
    // A move carries the identity along, whereas the copy above received a new one.
    EXPECT_EQ(c.Uid(), uid);
    const uint32_t before = c.Version();
    c.SetColor(Color{1, 0, 0, 1});
    EXPECT_GT(c.Version(), before);
}

}  // namespace
}  // namespace vx
