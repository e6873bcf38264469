/*
 * Keeps CPU meshes and their change counters, and builds basic shapes as indexed triangles. The
 * uid says which mesh this is, the version says when its contents changed, and a separate bounds
 * version plus a process-wide epoch say when bounds may have moved. The builders fill an empty
 * mesh through Revolve, Disc or Grid, which append at the current vertex count, so a cylinder can
 * stack a side and two caps. Each builder calls RecalculateBounds last, since the helpers leave
 * bounds alone.
 */
#include "engine/render/Mesh.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace vx {

namespace {
uint64_t NextMeshUid() {
    // Starts at 1, so the member default of 0 is never handed out. Relaxed order is enough because
    // only the uniqueness of the number matters.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}
std::atomic<uint64_t> g_boundsEpoch{1};
}  // namespace

uint64_t Mesh::BoundsEpoch() { return g_boundsEpoch.load(std::memory_order_relaxed); }

// Bumps both counters together, so a cache can compare the single epoch first and look at
// individual meshes only when it moved.
void Mesh::BoundsChanged() {
    ++boundsVersion_;
    g_boundsEpoch.fetch_add(1, std::memory_order_relaxed);
}

Mesh::Mesh() : uid_(NextMeshUid()) {}

// The counters are not copied: the copy has a new uid, so its versions start again from 0.
Mesh::Mesh(const Mesh& other)
    : vertices(other.vertices), indices(other.indices), bounds_(other.bounds_), uid_(NextMeshUid()) {}

// Keeps this mesh's uid and raises its version instead, so the same identity shows new contents.
// Self-assignment changes nothing, counters included.
Mesh& Mesh::operator=(const Mesh& other) {
    if (this != &other) {
        vertices = other.vertices;
        indices = other.indices;
        bounds_ = other.bounds_;
        ++version_;
        BoundsChanged();
    }
    return *this;
}

// Takes uid and version as a pair, so whatever was keyed to them still matches. The source gets a
// fresh uid, because two live meshes must not share one.
Mesh::Mesh(Mesh&& other) noexcept
    : vertices(std::move(other.vertices)),
      indices(std::move(other.indices)),
      bounds_(other.bounds_),
      version_(other.version_),
      uid_(other.uid_) {
    other.uid_ = NextMeshUid();
}

// The new version must exceed both old ones: a mesh at version 3 that receives one at version 7
// ends at 8.
Mesh& Mesh::operator=(Mesh&& other) noexcept {
    if (this != &other) {
        vertices = std::move(other.vertices);
        indices = std::move(other.indices);
        bounds_ = other.bounds_;
        // Keep this mesh's identity but force a re-upload of the new contents.
        version_ = std::max(version_, other.version_) + 1;
        BoundsChanged();
    }
    return *this;
}

// Touches only the bounds counters. Code that edited vertices by hand must also call MarkChanged,
// or the version stays the same.
void Mesh::RecalculateBounds() {
    BoundsChanged();
    // An empty mesh has no first vertex to start the minimum and maximum from, so it gets default
    // bounds.
    if (vertices.empty()) {
        bounds_ = {};
        return;
    }
    Vec3 mn = vertices[0].position, mx = mn;
    for (const MeshVertex& v : vertices) {
        mn = glm::min(mn, v.position);
        mx = glm::max(mx, v.position);
    }
    bounds_ = Bounds::FromMinMax(mn, mx);
}

void Mesh::RecalculateNormals() {
    std::vector<Vec3> acc(vertices.size(), Vec3(0.0f));
    // The t + 2 test ignores an incomplete triple at the end of the index list.
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
        const uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        // Left unnormalized on purpose: the cross product's length is twice the triangle's area,
        // so large faces weigh more in the sum.
        const Vec3 n = Cross(vertices[b].position - vertices[a].position, vertices[c].position - vertices[a].position);
        acc[a] += n;
        acc[b] += n;
        acc[c] += n;
    }
    for (size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 n = Normalize(acc[i]);
        // A vertex used by no valid triangle, or whose face normals cancel out, has no direction
        // and falls back to Up.
        vertices[i].normal = LengthSq(n) > 0.0f ? n : Vec3s::Up;
    }
    MarkChanged();
}

void Mesh::SetColor(Color c) {
    for (MeshVertex& v : vertices) v.color = c;
    MarkChanged();
}

void Mesh::Append(const Mesh& src, const Mat4& transform, Color tint) {
    // Source indices count from 0, so each is shifted by the number of vertices already here.
    const uint32_t base = uint32_t(vertices.size());
    const glm::mat3 linear(transform);
    // The inverse transpose keeps normals perpendicular under uneven scale: with X scaled by 2, a
    // normal along (1, 1, 0) turns to (0.5, 1, 0) before normalizing.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(linear));
    // A mirroring transform turns the winding inside out; swap two indices to keep it.
    const bool mirrored = glm::determinant(linear) < 0.0f;
    vertices.reserve(vertices.size() + src.vertices.size());
    for (const MeshVertex& v : src.vertices) {
        MeshVertex out = v;
        out.position = Vec3(transform * Vec4(v.position, 1.0f));
        const Vec3 n = Normalize(normalMatrix * v.normal);
        out.normal = LengthSq(n) > 0.0f ? n : v.normal;
        out.color = Color{v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a};
        vertices.push_back(out);
    }
    indices.reserve(indices.size() + src.indices.size());
    for (size_t t = 0; t + 2 < src.indices.size(); t += 3) {
        indices.push_back(base + src.indices[t]);
        // With base 24, triangle 0, 1, 2 becomes 24, 25, 26, or 24, 26, 25 when mirrored.
        indices.push_back(base + src.indices[t + (mirrored ? 2 : 1)]);
        indices.push_back(base + src.indices[t + (mirrored ? 1 : 2)]);
    }
    // Rescans every vertex, so the cost of each append grows with the whole mesh, not just with
    // src.
    RecalculateBounds();
    MarkChanged();
}

namespace MeshBuilder {

namespace {

// One point of a profile revolved around Y: radius, height and the (radial, y) normal.
struct ProfilePoint {
    float radius;
    float y;
    float normalRadial;
    float normalY;
    float v;  // texture coordinate down the profile
};

// Revolves a profile given from top to bottom around the Y axis. Rows whose two rings
// coincide (zero-height seams) add no triangles; rows touching the axis add one triangle per
// segment instead of a degenerate quad.
void Revolve(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments, Color color) {
    const uint32_t base = uint32_t(mesh.vertices.size());
    // One column more than segments: the first and last share a position but need u = 0 and u = 1,
    // or the texture would run backwards across the seam.
    const uint32_t cols = uint32_t(segments + 1);
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j <= segments; ++j) {
            const float theta = 2.0f * kPi * float(j) / float(segments);
            const float c = std::cos(theta), s = std::sin(theta);
            MeshVertex v;
            v.position = Vec3(p.radius * c, p.y, p.radius * s);
            v.normal = Normalize(Vec3(p.normalRadial * c, p.normalY, p.normalRadial * s));
            v.color = color;
            v.uv = Vec2(float(j) / float(segments), p.v);
            mesh.vertices.push_back(v);
        }
    }
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
        const ProfilePoint& a = profile[i];
        const ProfilePoint& b = profile[i + 1];
        // The exact float comparison relies on callers producing identical values for both rings,
        // as Capsule does at its equators.
        if (a.radius == b.radius && a.y == b.y) continue;
        for (uint32_t j = 0; j < uint32_t(segments); ++j) {
            // With base 0 and 16 segments, row 1 and column 2 give i0 = 19, i1 = 20, k0 = 36 and
            // k1 = 37.
            const uint32_t i0 = base + uint32_t(i) * cols + j, i1 = i0 + 1;
            const uint32_t k0 = i0 + cols, k1 = k0 + 1;
            // On the axis i0 and i1 coincide, so this triangle would have no area; the next line
            // does the same for k0 and k1.
            if (a.radius > 0.0f) mesh.indices.insert(mesh.indices.end(), {i0, i1, k1});
            if (b.radius > 0.0f) mesh.indices.insert(mesh.indices.end(), {i0, k1, k0});
        }
    }
}

// A flat disc at height y facing up (+Y) or down.
void Disc(Mesh& mesh, float radius, float y, bool up, int segments, Color color) {
    const uint32_t centre = uint32_t(mesh.vertices.size());
    const Vec3 n = up ? Vec3s::Up : Vec3s::Down;
    mesh.vertices.push_back(MeshVertex{Vec3(0.0f, y, 0.0f), n, color, Vec2(0.5f)});
    for (int j = 0; j < segments; ++j) {
        const float theta = 2.0f * kPi * float(j) / float(segments);
        const float c = std::cos(theta), s = std::sin(theta);
        mesh.vertices.push_back(
            MeshVertex{Vec3(radius * c, y, radius * s), n, color, Vec2(0.5f + 0.5f * c, 0.5f + 0.5f * s)});
    }
    for (uint32_t j = 0; j < uint32_t(segments); ++j) {
        // The rim has no duplicate seam vertex, so the modulo joins the last one to the first:
        // with 16 segments, j = 15 gives b = centre + 1.
        const uint32_t a = centre + 1 + j, b = centre + 1 + (j + 1) % uint32_t(segments);
        // Rim points run from +X towards +Z, so facing up needs b before a.
        if (up) mesh.indices.insert(mesh.indices.end(), {centre, b, a});
        else mesh.indices.insert(mesh.indices.end(), {centre, a, b});
    }
}

// A rows x cols grid of quads: corner(u, v) for u, v in [0, 1]; the u direction crossed with
// the v direction must point out of the front face.
template <class Corner>
void Grid(Mesh& mesh, int cellsU, int cellsV, Vec3 normal, Color color, Corner corner) {
    const uint32_t base = uint32_t(mesh.vertices.size());
    for (int i = 0; i <= cellsV; ++i)
        for (int j = 0; j <= cellsU; ++j) {
            // Both cell counts must be at least 1, or this divides by zero.
            const Vec2 uv(float(j) / float(cellsU), float(i) / float(cellsV));
            mesh.vertices.push_back(MeshVertex{corner(uv.x, uv.y), normal, color, uv});
        }
    const uint32_t cols = uint32_t(cellsU + 1);
    for (uint32_t i = 0; i < uint32_t(cellsV); ++i)
        for (uint32_t j = 0; j < uint32_t(cellsU); ++j) {
            const uint32_t a = base + i * cols + j, b = a + 1, c = a + cols + 1, d = a + cols;
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
}

}  // namespace

Mesh Box(Vec3 size, Color color) {
    Mesh mesh;
    // The absolute value keeps a negative size from turning the faces inside out.
    const Vec3 h = glm::abs(size) * 0.5f;
    const Vec3 normals[6] = {Vec3s::Right, Vec3s::Left, Vec3s::Up, Vec3s::Down, Vec3s::Forward, Vec3s::Back};
    // Up is parallel to the top and bottom normals, so their cross product would be zero; those
    // two faces use Right as u instead.
    for (const Vec3& n : normals) {
        // u across the face, v = n x u, so u x v = n (outward).
        const Vec3 u = std::fabs(n.y) > 0.5f ? Vec3s::Right : Cross(Vec3s::Up, n);
        const Vec3 v = Cross(n, u);
        // For size (2, 4, 6) and the Right face, h = (1, 2, 3), centre = (1, 0, 0), eu = (0, 0,
        // -3) and ev = (0, 2, 0), so s = t = 0 gives corner (1, -2, 3).
        const Vec3 centre = n * h;
        const Vec3 eu = u * h, ev = v * h;
        Grid(mesh, 1, 1, n, color, [&](float s, float t) {
            return centre + eu * (s * 2.0f - 1.0f) + ev * (t * 2.0f - 1.0f);
        });
    }
    mesh.RecalculateBounds();
    return mesh;
}

Mesh Sphere(float radius, int segments, int rings, Color color) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        const float phi = kPi * float(i) / float(rings);
        // Rounding would leave the sine of pi slightly off zero, while Revolve tests the radius
        // against zero to drop pole triangles.
        const float s = i == rings ? 0.0f : std::sin(phi);  // exact zero at both poles
        profile.push_back({radius * s, radius * std::cos(phi), s, std::cos(phi), float(i) / float(rings)});
    }
    Mesh mesh;
    Revolve(mesh, profile, segments, color);
    mesh.RecalculateBounds();
    return mesh;
}

Mesh Cylinder(float radius, float height, int segments, Color color) {
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    Mesh mesh;
    Revolve(mesh, {{radius, h, 1.0f, 0.0f, 0.0f}, {radius, -h, 1.0f, 0.0f, 1.0f}}, segments, color);
    // Caps add their own rim vertices rather than share the side's, which keeps the edge sharply
    // shaded.
    Disc(mesh, radius, h, true, segments, color);
    Disc(mesh, radius, -h, false, segments, color);
    mesh.RecalculateBounds();
    return mesh;
}

Mesh Capsule(float radius, float height, int segments, int rings, Color color) {
    segments = std::max(segments, 3);
    rings = std::max(rings, 1);
    // A height below 2 * radius gives 0 here, so the shape becomes a sphere of the full radius.
    const float half = std::max(height * 0.5f - radius, 0.0f);  // half length of the straight part
    std::vector<ProfilePoint> profile;
    const float total = 2.0f * (half + radius);
    for (int i = 0; i <= rings; ++i) {
        const float phi = 0.5f * kPi * float(i) / float(rings);
        // The cosine is forced to zero here and at the start of the lower half, so without a
        // straight part both equator rings coincide exactly and Revolve skips the seam.
        const float s = std::sin(phi), c = i == rings ? 0.0f : std::cos(phi);
        const float y = half + radius * c;
        // v follows height rather than angle: radius 1 and height 4 give half = 1 and total = 4,
        // so the upper equator at y = 1 has v = 0.25.
        profile.push_back({radius * s, y, s, c, (half + radius - y) / total});
    }
    for (int i = 0; i <= rings; ++i) {
        const float phi = 0.5f * kPi + 0.5f * kPi * float(i) / float(rings);
        const float s = i == rings ? 0.0f : std::sin(phi), c = i == 0 ? 0.0f : std::cos(phi);
        const float y = -half + radius * c;
        profile.push_back({radius * s, y, s, c, (half + radius - y) / total});
    }
    Mesh mesh;
    Revolve(mesh, profile, segments, color);
    mesh.RecalculateBounds();
    return mesh;
}

Mesh Cone(float radius, float height, int segments, Color color) {
    segments = std::max(segments, 3);
    // Height 4 and radius 3 give (0.8, 0.6), which is perpendicular to the side's edge (-3, 4).
    const Vec2 slant = Normalize(Vec2(height, radius));  // (radial, y) normal of the side
    Mesh mesh;
    // The apex is a full ring of radius 0, so each segment has its own normal there.
    Revolve(mesh, {{0.0f, height, slant.x, slant.y, 0.0f}, {radius, 0.0f, slant.x, slant.y, 1.0f}}, segments, color);
    Disc(mesh, radius, 0.0f, false, segments, color);
    mesh.RecalculateBounds();
    return mesh;
}

Mesh Plane(float width, float depth, int cellsX, int cellsZ, Color color) {
    // Grid divides by both counts, so zero or negative values are raised to 1.
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    Mesh mesh;
    // u runs along +X and v along -Z, so u x v = +Y.
    Grid(mesh, cellsX, cellsZ, Vec3s::Up, color, [&](float u, float v) {
        return Vec3((u - 0.5f) * width, 0.0f, (0.5f - v) * depth);
    });
    mesh.RecalculateBounds();
    return mesh;
}

Mesh Quad(float width, float height, Color color) {
    Mesh mesh;
    // u along +X, v along -Y: u x v = -Z, facing a camera that looks along +Z.
    Grid(mesh, 1, 1, Vec3s::Back, color, [&](float u, float v) {
        // The v = 0 row is the top edge, at y = height / 2.
        return Vec3((u - 0.5f) * width, (0.5f - v) * height, 0.0f);
    });
    mesh.RecalculateBounds();
    return mesh;
}

}  // namespace MeshBuilder
}  // namespace vx
