#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/Parallel.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/RenderSurface.h"
#include "engine/render/internal/GlDevice.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainSystem.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vx {

using detail::FrameDesc;
using detail::InstanceData;
using detail::MeshBatch;
using detail::SpriteVertex;
using detail::ViewDesc;

void ReleaseGpuResources() { detail::GlDevice::Release(); }

namespace {

uint64_t NextFrameSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

template <class T>
void AddUnique(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RemoveItem(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it != list.end()) list.erase(it);
}

// Six planes of a view-projection matrix (normal pointing inside, xyz normalised).
struct Frustum {
    Vec4 planes[6];
    explicit Frustum(const Mat4& m) {
        const Vec4 r0(m[0][0], m[1][0], m[2][0], m[3][0]);
        const Vec4 r1(m[0][1], m[1][1], m[2][1], m[3][1]);
        const Vec4 r2(m[0][2], m[1][2], m[2][2], m[3][2]);
        const Vec4 r3(m[0][3], m[1][3], m[2][3], m[3][3]);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
        for (Vec4& p : planes) p /= std::max(Length(Vec3(p)), 1e-8f);
        for (int i = 0; i < 8; ++i) {
            const Vec4 p = i < 6 ? planes[i] : Vec4(0.0f, 0.0f, 0.0f, std::numeric_limits<float>::max());
            px[i] = p.x, py[i] = p.y, pz[i] = p.z, pw[i] = p.w;
        }
    }
    // Outside when beyond any plane by more than r: Dot(plane normal, c) + plane w < -r, four
    // planes at a time with the same operations in the same order (the last two lanes pass).
    bool SphereVisible(Vec3 c, float r) const {
#if defined(__SSE2__)
        const __m128 x = _mm_set1_ps(c.x), y = _mm_set1_ps(c.y), z = _mm_set1_ps(c.z), limit = _mm_set1_ps(-r);
        __m128 out = _mm_setzero_ps();
        for (int h = 0; h < 8; h += 4) {
            __m128 d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(px + h), x), _mm_mul_ps(_mm_load_ps(py + h), y));
            d = _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(_mm_load_ps(pz + h), z)), _mm_load_ps(pw + h));
            out = _mm_or_ps(out, _mm_cmplt_ps(d, limit));
        }
        return _mm_movemask_ps(out) == 0;
#else
        for (const Vec4& p : planes)
            if (Dot(Vec3(p), c) + p.w < -r) return false;
        return true;
#endif
    }
    // 0 outside (as SphereVisible), 2 inside every plane by at least r, 1 across.
    int Classify(Vec3 c, float r) const {
#if defined(__SSE2__)
        const __m128 x = _mm_set1_ps(c.x), y = _mm_set1_ps(c.y), z = _mm_set1_ps(c.z);
        const __m128 below = _mm_set1_ps(-r), above = _mm_set1_ps(r);
        __m128 out = _mm_setzero_ps(), across = _mm_setzero_ps();
        for (int h = 0; h < 8; h += 4) {
            __m128 d = _mm_add_ps(_mm_mul_ps(_mm_load_ps(px + h), x), _mm_mul_ps(_mm_load_ps(py + h), y));
            d = _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(_mm_load_ps(pz + h), z)), _mm_load_ps(pw + h));
            out = _mm_or_ps(out, _mm_cmplt_ps(d, below));
            across = _mm_or_ps(across, _mm_cmplt_ps(d, above));
        }
        if (_mm_movemask_ps(out)) return 0;
        return _mm_movemask_ps(across) ? 1 : 2;
#else
        int result = 2;
        for (const Vec4& p : planes) {
            const float d = Dot(Vec3(p), c) + p.w;
            if (d < -r) return 0;
            if (d < r) result = 1;
        }
        return result;
#endif
    }
    alignas(16) float px[8], py[8], pz[8], pw[8];
};

// a * b as glm multiplies them (each column the sum of a's columns times b's, left to right),
// so the same bits, four lanes at a time. `out` is neither a nor b.
inline void Multiply(const Mat4& a, const Mat4& b, Mat4& out) {
#if defined(__SSE2__)
    const float* pa = &a[0][0];
    const float* pb = &b[0][0];
    float* po = &out[0][0];
    const __m128 a0 = _mm_loadu_ps(pa), a1 = _mm_loadu_ps(pa + 4), a2 = _mm_loadu_ps(pa + 8), a3 = _mm_loadu_ps(pa + 12);
    for (int j = 0; j < 16; j += 4) {
        __m128 col = _mm_add_ps(_mm_mul_ps(a0, _mm_set1_ps(pb[j])), _mm_mul_ps(a1, _mm_set1_ps(pb[j + 1])));
        col = _mm_add_ps(col, _mm_mul_ps(a2, _mm_set1_ps(pb[j + 2])));
        col = _mm_add_ps(col, _mm_mul_ps(a3, _mm_set1_ps(pb[j + 3])));
        _mm_storeu_ps(po + j, col);
    }
#else
    out = a * b;
#endif
}

uint32_t Pack(Color c) {
    auto b = [](float f) { return uint32_t(Clamp01(f) * 255.0f + 0.5f); };
    return b(c.r) | (b(c.g) << 8) | (b(c.b) << 16) | (b(c.a) << 24);
}

void FillInstance(InstanceData& d, const Mat4& model, Color color, Vec2 uvScale, Vec2 uvOffset, bool unlit, bool receive) {
    std::memcpy(d.model, &model[0][0], sizeof d.model);
    d.color[0] = color.r;
    d.color[1] = color.g;
    d.color[2] = color.b;
    d.color[3] = color.a;
    d.uvTransform[0] = uvScale.x;
    d.uvTransform[1] = uvScale.y;
    d.uvTransform[2] = uvOffset.x;
    d.uvTransform[3] = uvOffset.y;
    d.flags[0] = unlit ? 1.0f : 0.0f;
    d.flags[1] = receive ? 1.0f : 0.0f;
    d.flags[2] = d.flags[3] = 0.0f;
}

// Copies an instance record into a frame's list with streaming stores: the lists are written
// once and read by the upload, so they need not pass through the cache (and not be read first).
inline void CopyInstance(InstanceData& to, const InstanceData& from) {
#if defined(__SSE2__)
    static_assert(sizeof(InstanceData) % 16 == 0);
    if ((reinterpret_cast<uintptr_t>(&to) & 15) == 0) {
        const float* src = &from.model[0];
        float* dst = &to.model[0];
        for (size_t i = 0; i < sizeof(InstanceData) / sizeof(float); i += 4) _mm_stream_ps(dst + i, _mm_loadu_ps(src + i));
        return;
    }
#endif
    to = from;
}

// One drawable instance of this frame, before culling per view.
struct Drawable {
    const Mesh* mesh;
    TextureHandle texture;
    bool mirrored;
    bool castShadows;
    uint32_t layerBit;
    Vec3 center;
    float radius;
    InstanceData data;
};

}  // namespace

namespace detail {
// The key a batch is drawn under: mesh, texture and winding.
struct BatchKey {
    const Mesh* mesh = nullptr;
    TextureHandle texture;
    bool mirrored = false;
};

// A drawable after culling: the passes (bit 0 the first) that draw it and its batch. Its
// instance record sits at the same index of its block's `data`.
struct CulledItem {
    uint64_t passes = 0;
    int key = -1;  // into PrepareScratch::keys; -1 until looked up (the batch is in `fresh`)
    const MeshRenderer* renderer = nullptr;  // null for trees and grass
};

struct CullBlock {
    std::vector<CulledItem> items;
    std::vector<std::pair<uint32_t, BatchKey>> fresh;  // items whose key is still to be found
    std::vector<InstanceData> data;
    std::vector<uint32_t> next;  // key x pass: this block's first instance, then its next one
};

// The renderer's copy of its mesh renderers between frames, kept by hierarchy: the renderers
// under one root transform (a soldier and its parts) form a group. A group keeps the local
// matrix of every transform between its root and its renderers and a sphere around all its
// meshes in the root's frame, so a frame only reads the roots that moved, culls whole groups
// with one sphere, and reads the renderers and computes world matrices of the groups in view.
// The transforms report their changes through a change slot of the scene per group (the root
// raises kMoved, the others kShape, re-parenting and layers kChangeStructure); a replaced mesh
// reports through its renderer's transform; joining or leaving renderers rebuild their group.
struct CacheNode {
    const Transform* transform = nullptr;
    int parent = -1;  // an earlier node; -1 for the root (node 0)
    Mat4 local{1.0f};  // TRS of the transform's local values
};
struct CacheMember {
    MeshRenderer* renderer = nullptr;
    int node = 0;
    uint32_t layerBit = 0;
    const Mesh* mesh = nullptr;  // as when the group's sphere was made
    uint32_t boundsVersion = 0;
};
struct RenderGroup {
    const Transform* root = nullptr;  // a key: never read before the group's changes are taken
    uint32_t slot = 0;                // the scene's change slot
    bool live = false;
    bool dissolve = false;  // a member left: rebuilt from those left
    bool fresh = false;     // local matrices and sphere still to be made
    uint8_t changes = 0;    // the bits taken this frame
    uint32_t layerBits = 0; // every member's layer
    Vec3 center{0.0f};      // around every member's mesh bounds, in the root's frame
    float radius = 0.0f;
    Mat4 rootWorld{1.0f};   // the root's matrix (node 0's local one)
    // Its runs of PrepareScratch::nodes and ::members (parents before their children).
    uint32_t firstNode = 0, nodeCount = 0;
    uint32_t firstMember = 0, memberCount = 0;
};

struct PrepareScratch {
    static constexpr uint8_t kMoved = 1, kShape = 2;

    std::vector<CullBlock> blocks;
    std::vector<BatchKey> keys;     // every batch key seen lately; renderers remember theirs
    std::vector<uint32_t> counts;   // key x pass
    std::vector<int> sortedKeys;
    std::vector<RenderGroup> groups;
    // Every group's nodes and members, group after group as they were made, so that a frame
    // walks them in order; runs of taken-apart groups are dropped when they outweigh the rest.
    std::vector<CacheNode> nodes;
    std::vector<CacheMember> members;
    size_t deadNodes = 0, deadMembers = 0;
    std::vector<int> freeGroups;
    std::vector<int> groupOfSlot;       // change slot -> group, -1 for none
    std::vector<MeshRenderer*> waiting;  // registered, not yet in a group
    std::vector<int> left;               // groups some renderer left since the last frame
    std::vector<uint8_t> slotChanges;    // this frame's bits of every change slot
    uint64_t boundsEpoch = 0;            // Mesh::BoundsEpoch() at the last frame
    bool checkBounds = false;            // some mesh's bounds may have changed since
    // Instance lists of drawn frames, kept at their size for the next frames: no allocation
    // and no clearing of what will be written anyway.
    std::vector<std::vector<InstanceData>> spareInstances;

    void TakeSpare(std::vector<InstanceData>& list) {
        if (spareInstances.empty()) return;
        list.swap(spareInstances.back());
        spareInstances.pop_back();
    }
    void KeepLists(FrameDesc& f) {
        spareInstances.push_back(std::move(f.shadowInstances));
        for (ViewDesc& v : f.views) spareInstances.push_back(std::move(v.instances));
        if (spareInstances.size() > 8) spareInstances.resize(8);
    }

    static int& KeyOf(const MeshRenderer& r) { return r.batchKey_; }
    std::span<CacheNode> Nodes(const RenderGroup& g) { return {nodes.data() + g.firstNode, g.nodeCount}; }
    std::span<CacheMember> Members(const RenderGroup& g) { return {members.data() + g.firstMember, g.memberCount}; }
    void Compact();

    void Join(MeshRenderer* r) {
        if (r->cacheGroup_ != -1) return;
        r->cacheGroup_ = -2;
        r->cacheIndex_ = int(waiting.size());
        waiting.push_back(r);
    }
    void Leave(MeshRenderer* r) {
        if (r->cacheGroup_ == -2) {
            const size_t i = size_t(r->cacheIndex_);
            waiting[i] = waiting.back();
            waiting[i]->cacheIndex_ = int(i);
            waiting.pop_back();
        } else if (r->cacheGroup_ >= 0) {
            RenderGroup& g = groups[size_t(r->cacheGroup_)];
            std::span<CacheMember> list = Members(g);
            const size_t i = size_t(r->cacheIndex_);
            list[i] = list.back();
            list[i].renderer->cacheIndex_ = int(i);
            --g.memberCount;
            ++deadMembers;
            if (!g.dissolve) left.push_back(r->cacheGroup_);
            g.dissolve = true;  // its nodes may name transforms about to go
        }
        r->cacheGroup_ = r->cacheIndex_ = -1;
    }
    // Takes every group's changes and brings the groups up to date with the hierarchy, on the
    // calling thread. Local matrices and spheres are made by the cull pass.
    void Sync(Scene& scene);
    void Dissolve(Scene& scene, int gi);
};

void PrepareScratch::Dissolve(Scene& scene, int gi) {
    RenderGroup& g = groups[size_t(gi)];
    for (const CacheMember& m : Members(g)) {
        m.renderer->cacheGroup_ = -1;
        Join(m.renderer);
    }
    deadNodes += g.nodeCount;
    deadMembers += g.memberCount;
    g.nodeCount = g.memberCount = 0;
    g.live = false;
    g.root = nullptr;
    groupOfSlot[g.slot] = -1;
    scene.FreeChangeSlot(g.slot);
    freeGroups.push_back(gi);
}

void PrepareScratch::Sync(Scene& scene) {
    // Only the groups whose transforms changed or that lost a renderer are visited.
    scene.TakeAllChanges(slotChanges);
    for (size_t slot = 0; slot < slotChanges.size() && slot < groupOfSlot.size(); ++slot) {
        const uint8_t changes = slotChanges[slot];
        const int gi = groupOfSlot[slot];
        if (!changes || gi < 0) continue;
        RenderGroup& g = groups[size_t(gi)];
        g.changes = changes;
        if (changes & Transform::kChangeStructure) Dissolve(scene, gi);
    }
    for (const int gi : left)
        if (groups[size_t(gi)].live) Dissolve(scene, gi);
    left.clear();
    const uint64_t epoch = Mesh::BoundsEpoch();
    checkBounds = epoch != boundsEpoch;
    boundsEpoch = epoch;
    if (waiting.empty()) {
        Compact();
        return;
    }

    // The waiting renderers by root, roots in the order first seen. A root that has a group
    // already takes it apart: the group is made again with the newcomers.
    std::vector<const Transform*> roots;
    std::vector<std::vector<MeshRenderer*>> byRoot;
    std::unordered_map<const Transform*, size_t> rootIndex;
    for (size_t w = 0; w < waiting.size(); ++w) {
        MeshRenderer* r = waiting[w];
        const Transform* root = &r->GetGameObject().GetTransform();
        while (root->GetParent()) root = root->GetParent();
        if (root->WatchedBits() == kMoved && root->WatchSlot() < groupOfSlot.size()) {
            const int h = groupOfSlot[root->WatchSlot()];
            if (h >= 0 && groups[size_t(h)].live && groups[size_t(h)].root == root) Dissolve(scene, h);  // joins `waiting`
        }
        auto [it, added] = rootIndex.try_emplace(root, roots.size());
        if (added) {
            roots.push_back(root);
            byRoot.emplace_back();
        }
        byRoot[it->second].push_back(r);
    }
    waiting.clear();

    std::unordered_map<const Transform*, int> nodeOf;
    std::vector<const Transform*> chain;
    for (size_t k = 0; k < roots.size(); ++k) {
        int gi;
        if (!freeGroups.empty()) {
            gi = freeGroups.back();
            freeGroups.pop_back();
        } else {
            gi = int(groups.size());
            groups.emplace_back();
        }
        RenderGroup& g = groups[size_t(gi)];
        g.root = roots[k];
        g.slot = scene.NewChangeSlot();
        if (groupOfSlot.size() <= g.slot) groupOfSlot.resize(size_t(g.slot) + 1, -1);
        groupOfSlot[g.slot] = gi;
        g.live = true;
        g.dissolve = false;
        g.fresh = true;
        g.changes = 0;
        g.layerBits = 0;
        g.firstNode = uint32_t(nodes.size());
        g.firstMember = uint32_t(members.size());
        nodeOf.clear();
        nodes.push_back(CacheNode{g.root, -1, Mat4(1.0f)});
        nodeOf.emplace(g.root, 0);
        const_cast<Transform*>(g.root)->WatchChanges(g.slot, kMoved);
        for (MeshRenderer* r : byRoot[k]) {
            // The renderer's transform and its ancestors below the root, root side first.
            chain.clear();
            const Transform* t = &r->GetGameObject().GetTransform();
            for (; !nodeOf.count(t); t = t->GetParent()) chain.push_back(t);
            int parent = nodeOf[t];
            for (auto c = chain.rbegin(); c != chain.rend(); ++c) {
                const int node = int(nodes.size() - g.firstNode);
                nodes.push_back(CacheNode{*c, parent, Mat4(1.0f)});
                nodeOf.emplace(*c, node);
                const_cast<Transform*>(*c)->WatchChanges(g.slot, kShape);
                parent = node;
            }
            const uint32_t layerBit = 1u << uint32_t(r->GetGameObject().GetLayer() & 31);
            r->cacheGroup_ = gi;
            r->cacheIndex_ = int(members.size() - g.firstMember);
            members.push_back(CacheMember{r, parent, layerBit, nullptr, 0});
            g.layerBits |= layerBit;
        }
        g.nodeCount = uint32_t(nodes.size() - g.firstNode);
        g.memberCount = uint32_t(members.size() - g.firstMember);
    }
    Compact();
}

void PrepareScratch::Compact() {
    if (deadNodes + deadMembers < 4096 || deadNodes + deadMembers < (nodes.size() + members.size()) / 2) return;
    std::vector<CacheNode> keptNodes;
    std::vector<CacheMember> keptMembers;
    keptNodes.reserve(nodes.size() - deadNodes);
    keptMembers.reserve(members.size() - deadMembers);
    for (RenderGroup& g : groups) {
        if (!g.live) continue;
        const std::span<CacheNode> n = Nodes(g);
        const std::span<CacheMember> m = Members(g);
        g.firstNode = uint32_t(keptNodes.size());
        g.firstMember = uint32_t(keptMembers.size());
        keptNodes.insert(keptNodes.end(), n.begin(), n.end());
        keptMembers.insert(keptMembers.end(), m.begin(), m.end());
    }
    nodes.swap(keptNodes);
    members.swap(keptMembers);
    deadNodes = deadMembers = 0;
}
}  // namespace detail

namespace {
using detail::BatchKey;
using detail::CullBlock;
using detail::CulledItem;
using detail::CacheMember;
using detail::CacheNode;
using detail::PrepareScratch;
using detail::RenderGroup;

// A pass of the frame's drawing: the shadow map or a view, with what it culls against.
struct DrawPass {
    Frustum frustum;
    uint32_t layerMask;  // of the view; the shadow map takes every layer
    bool shadow;         // only shadow casters
    std::vector<MeshBatch>* batches;
    std::vector<InstanceData>* instances;
};

bool SameKey(const BatchKey& a, const BatchKey& b) {
    return a.mesh == b.mesh && a.texture == b.texture && a.mirrored == b.mirrored;
}

// A tree: brown trunk and a green cone crown, 1 unit wide and 1 unit high at scale 1... scaled
// to a typical 6 m tree; instances scale it by their width and height.
const Mesh& TreeMesh() {
    static const Mesh mesh = [] {
        Mesh m;
        m.Append(MeshBuilder::Cylinder(0.18f, 2.0f, 8, Color{0.36f, 0.25f, 0.14f, 1.0f}), TRS({0, 1.0f, 0}, IdentityQuat(), Vec3(1.0f)));
        m.Append(MeshBuilder::Cone(1.4f, 4.5f, 10, Color{0.16f, 0.38f, 0.14f, 1.0f}), TRS({0, 1.6f, 0}, IdentityQuat(), Vec3(1.0f)));
        return m;
    }();
    return mesh;
}

// Grass of a terrain's detail layers, in the terrain's local frame: tufts of three tapered
// blades, dark at the root and light at the tip, coloured between the prototype's healthy and
// dry colours. Blades are two-sided (each triangle is listed in both windings) and lit like
// the ground under them. The field is cut into square chunks so that the renderer culls the
// grass out of view or beyond the terrain's detail distance chunk by chunk.
// Chunks per side: about 16 detail cells each, at most 8.
int GrassChunksPerSide(int detailResolution) { return std::clamp(detailResolution / 16, 1, 8); }

struct GrassCache {
    uint64_t revision = 0;
    uint64_t heightsRevision = 0;
    uint64_t detailsRevision = 0;
    uint64_t otherRevision = 0;  // revision less the height, paint and density changes: prototypes, size
    const void* data = nullptr;
    int budget = 0;
    float density = -1.0f;
    float keep = 0.0f;           // share of the tufts drawn
    long total = 0;              // tufts of every cell (before thinning), the sum of chunkTufts
    long keptFor = 0;            // the total `keep` was chosen for
    std::vector<std::shared_ptr<Mesh>> chunks;  // row by row, some empty
    std::vector<long> chunkTufts;
};

std::unordered_map<uint64_t, GrassCache>& GrassCaches() {
    static std::unordered_map<uint64_t, GrassCache> caches;
    return caches;
}

void AppendTuft(Mesh& m, Vec3 p, float width, float height, Color color, const std::function<float()>& rand01) {
    const Color root = Color{color.r * 0.6f, color.g * 0.64f, color.b * 0.6f, 1.0f};
    const Color tip = color;
    const float turn = rand01() * 6.2831853f;
    for (int b = 0; b < 3; ++b) {
        const float a = turn + float(b) * 2.0943951f + (rand01() - 0.5f) * 0.8f;
        const Vec3 out(std::cos(a), 0.0f, std::sin(a));
        const Vec3 side(-out.z, 0.0f, out.x);
        const float h = height * (0.7f + 0.3f * rand01());
        const float w = width * 0.16f;
        const Vec3 base = p + out * (width * 0.12f);
        const Vec3 top = p + out * (width * (0.25f + 0.3f * rand01())) + Vec3(0.0f, h, 0.0f);
        const uint32_t i0 = uint32_t(m.vertices.size());
        m.vertices.push_back({base - side * w, Vec3s::Up, root, {0.0f, 0.0f}});
        m.vertices.push_back({base + side * w, Vec3s::Up, root, {1.0f, 0.0f}});
        m.vertices.push_back({top, Vec3s::Up, tip, {0.5f, 1.0f}});
        m.indices.insert(m.indices.end(), {i0, i0 + 2, i0 + 1, i0, i0 + 1, i0 + 2});
    }
}

// The detail cells [first, last) of chunk c along one side.
void ChunkCells(int c, int per, int res, int& first, int& last) {
    first = (c * res + per - 1) / per;
    last = c == per - 1 ? res : ((c + 1) * res + per - 1) / per;
}

// The tufts of one chunk. Each chunk draws from its own random stream, so one chunk can be
// rebuilt alone and come out as it would in a whole rebuild.
std::shared_ptr<Mesh> BuildGrassChunk(const TerrainData& data, int cx, int cz, int per, float keep, long& tufts) {
    auto mesh = std::make_shared<Mesh>();
    tufts = 0;
    const int res = data.GetDetailResolution();
    int x0, x1, z0, z1;
    ChunkCells(cx, per, res, x0, x1);
    ChunkCells(cz, per, res, z0, z1);
    const Vec3 size = data.GetSize();
    const auto& protos = data.GetDetailPrototypes();
    for (int l = 0; l < data.GetDetailLayerCount(); ++l) {
        const std::vector<int> layer = data.GetDetailLayer(x0, z0, x1 - x0, z1 - z0, l);
        uint32_t rng = 0x2545f491u ^ (uint32_t(cz * per + cx) * 0x9E3779B9u) ^ (uint32_t(l) * 0x85EBCA6Bu);
        if (rng == 0) rng = 1;
        const std::function<float()> rand01 = [&rng] {
            rng ^= rng << 13;
            rng ^= rng >> 17;
            rng ^= rng << 5;
            return float(rng >> 8) * (1.0f / 16777216.0f);
        };
        const DetailPrototype proto = size_t(l) < protos.size() ? protos[size_t(l)] : DetailPrototype{};
        for (int z = z0; z < z1; ++z)
            for (int x = x0; x < x1; ++x) {
                const int n = layer[size_t(z - z0) * size_t(x1 - x0) + size_t(x - x0)];
                tufts += std::max(n, 0);
                for (int k = 0; k < n; ++k) {
                    if (rand01() >= keep) continue;
                    const float nx = (float(x) + rand01()) / float(res), nz = (float(z) + rand01()) / float(res);
                    const Vec3 p(nx * size.x, data.GetInterpolatedHeight(nx, nz) - 0.02f, nz * size.z);
                    const float w = LerpUnclamped(proto.minWidth, proto.maxWidth, rand01()) * 0.5f;
                    const float h = LerpUnclamped(proto.minHeight, proto.maxHeight, rand01()) * 0.5f;
                    const Color c = Color::Lerp(proto.healthyColor, proto.dryColor, rand01());
                    AppendTuft(*mesh, p, w, h, c, rand01);
                }
            }
    }
    mesh->RecalculateBounds();
    return mesh;
}

const std::vector<std::shared_ptr<Mesh>>* GrassChunks(const Terrain& terrain, int budget) {
    const TerrainData* data = terrain.GetTerrainData();
    if (!data || data->GetDetailLayerCount() == 0) return nullptr;
    const Id id = terrain.GetId();
    GrassCache& cache = GrassCaches()[(uint64_t(id.generation) << 32) | id.index];
    const float density = Clamp01(terrain.detailObjectDensity);
    const uint64_t other =
        data->GetRevision() - data->GetHeightsRevision() - data->GetAlphamapRevision() - data->GetDetailsRevision();
    const int res = data->GetDetailResolution();
    const int per = GrassChunksPerSide(res);
    const bool same = !cache.chunks.empty() && cache.data == data && cache.budget == budget && cache.density == density &&
                      cache.otherRevision == other;
    if (same && cache.heightsRevision == data->GetHeightsRevision() && cache.detailsRevision == data->GetDetailsRevision()) {
        cache.revision = data->GetRevision();  // paint alone moves no tuft
        return &cache.chunks;
    }
    // Only heights or densities changed: the chunks over the changed blocks are built again
    // (the ground's samples move the tufts of the cells around them; a density moves its own).
    GridBlock heights, details;
    if (same && data->HeightsChangedSince(cache.heightsRevision, heights) &&
        data->DetailsChangedSince(cache.detailsRevision, details)) {
        const int hres = data->GetHeightmapResolution();
        auto chunkOfSample = [&](int sample) {
            const float n = Clamp01(float(sample) / float(hres - 1));
            return std::clamp(int(n * float(per)), 0, per - 1);
        };
        auto chunkOfCell = [&](int cell) { return std::clamp(cell * per / std::max(res, 1), 0, per - 1); };
        auto rebuild = [&](int cx0, int cx1, int cz0, int cz1) {
            for (int cz = cz0; cz <= cz1; ++cz)
                for (int cx = cx0; cx <= cx1; ++cx) {
                    const size_t c = size_t(cz * per + cx);
                    cache.total -= cache.chunkTufts[c];
                    cache.chunks[c] = BuildGrassChunk(*data, cx, cz, per, cache.keep, cache.chunkTufts[c]);
                    cache.total += cache.chunkTufts[c];
                }
        };
        if (!heights.Empty())
            rebuild(std::max(chunkOfSample(heights.x0 - 1) - 1, 0), std::min(chunkOfSample(heights.x1) + 1, per - 1),
                    std::max(chunkOfSample(heights.z0 - 1) - 1, 0), std::min(chunkOfSample(heights.z1) + 1, per - 1));
        if (!details.Empty())
            rebuild(chunkOfCell(details.x0), chunkOfCell(details.x1 - 1), chunkOfCell(details.z0), chunkOfCell(details.z1 - 1));
        cache.heightsRevision = data->GetHeightsRevision();
        cache.detailsRevision = data->GetDetailsRevision();
        cache.revision = data->GetRevision();
        // Grass planted or taken away far beyond the thinning's count: thin it all anew, so the
        // grass keeps to its budget.
        if (2 * cache.total < cache.keptFor || 2 * cache.keptFor < cache.total) cache.chunks.clear();
        if (!cache.chunks.empty()) return &cache.chunks;
    }
    cache.data = data;
    cache.revision = data->GetRevision();
    cache.heightsRevision = data->GetHeightsRevision();
    cache.detailsRevision = data->GetDetailsRevision();
    cache.otherRevision = other;
    cache.budget = budget;
    cache.density = density;
    // Count tufts first so the density can be thinned to the budget evenly.
    long total = 0;
    for (int l = 0; l < data->GetDetailLayerCount(); ++l)
        for (int v : data->GetDetailLayer(0, 0, res, res, l)) total += std::max(v, 0);
    cache.keep = total > 0 ? std::min(1.0f, float(budget) / float(total)) * density : 0.0f;
    cache.total = cache.keptFor = total;
    cache.chunks.assign(size_t(per * per), nullptr);
    cache.chunkTufts.assign(size_t(per * per), 0);
    for (int cz = 0; cz < per; ++cz)
        for (int cx = 0; cx < per; ++cx) {
            const size_t c = size_t(cz * per + cx);
            cache.chunks[c] = BuildGrassChunk(*data, cx, cz, per, cache.keep, cache.chunkTufts[c]);
        }
    return &cache.chunks;
}

}  // namespace

void FitShadowVolume(const Camera& camera, float aspect, const std::vector<Terrain*>& terrains, float distance,
                     Vec3& focus, float& radius) {
    // The part of the view worth shadowing is where things stand: the slab from the lowest
    // ground up to a man's height above the highest, within `distance` of the camera (taller
    // casters over that ground fall inside the map's light-space box anyway). A strategy
    // camera high above the field sees the ground from far off, so a sphere in front of the
    // lens would waste the map on empty air and miss the armies.
    constexpr float kStandingHeight = 3.0f;
    float low = 0.0f, high = 0.0f;
    bool any = false;
    for (const Terrain* t : terrains) {
        const TerrainData* data = t->GetTerrainData();
        if (!data) continue;
        const float y0 = t->GetPosition().y, y1 = y0 + data->GetSize().y;
        low = any ? std::min(low, y0) : y0;
        high = any ? std::max(high, y1) : y1;
        any = true;
    }
    low -= 1.0f;
    high += kStandingHeight;
    const Transform& ct = camera.GetTransform();
    const Vec3 eye = ct.GetPosition();
    const Mat4 invViewProj = glm::inverse(camera.GetProjectionMatrix(aspect) * camera.GetViewMatrix());
    const float nearPlane = std::max(camera.nearClipPlane, 0.01f);
    std::vector<Vec3> points;
    points.reserve(64);
    // A grid of rays over the view, finer across the rows (where the slab's far end lies);
    // each contributes the stretch of it inside the slab.
    constexpr int kColumns = 5, kRows = 12;
    for (int iy = 0; iy < kRows; ++iy)
        for (int ix = 0; ix < kColumns; ++ix) {
            const Vec2 ndc(-1.0f + 2.0f * float(ix) / float(kColumns - 1), -1.0f + 2.0f * float(iy) / float(kRows - 1));
            const Vec4 farPoint = invViewProj * Vec4(ndc.x, ndc.y, 1.0f, 1.0f);
            const Vec3 dir = Normalize(Vec3(farPoint) / farPoint.w - eye);
            float t0 = nearPlane, t1 = distance;
            if (std::fabs(dir.y) > 1e-5f) {
                float a = (low - eye.y) / dir.y, b = (high - eye.y) / dir.y;
                if (a > b) std::swap(a, b);
                t0 = std::max(t0, a);
                t1 = std::min(t1, b);
            } else if (eye.y < low || eye.y > high) {
                continue;
            }
            if (t1 <= t0) continue;
            points.push_back(eye + dir * t0);
            points.push_back(eye + dir * t1);
        }
    if (points.empty()) {
        // Nothing of the slab in view (looking at the sky): a sphere in front of the lens.
        radius = distance * 0.5f;
        focus = eye + ct.GetForward() * radius;
        return;
    }
    // A near-minimal sphere around the points (Ritter): span the two points farthest apart,
    // then grow to take in any point left outside.
    auto farthest = [&points](Vec3 from) {
        Vec3 best = from;
        float bestD = -1.0f;
        for (const Vec3& p : points)
            if (const float d = LengthSq(p - from); d > bestD) bestD = d, best = p;
        return best;
    };
    const Vec3 a = farthest(points.front());
    const Vec3 b = farthest(a);
    focus = (a + b) * 0.5f;
    float r = Distance(a, b) * 0.5f;
    for (const Vec3& p : points) {
        const float d = Distance(p, focus);
        if (d <= r) continue;
        const float grown = (r + d) * 0.5f;
        focus += (p - focus) * ((grown - r) / d);
        r = grown;
    }
    // Whole units, so that the map's scale does not change with every small camera move.
    radius = std::max(std::ceil(r), 4.0f);
}

namespace {

// Registered renderers are enabled on active objects (they leave when either changes).
bool Drawn(const MeshRenderer* r) { return r->visible && r->mesh && !r->mesh->Empty() && r->IsEnabled(); }

// The longest axis of a matrix: the root of the largest square (the same as the largest root).
float MaxAxisScale(const glm::mat3& lin) {
    return std::sqrt(std::max({Dot(lin[0], lin[0]), Dot(lin[1], lin[1]), Dot(lin[2], lin[2])}));
}

// The local matrices of a group's transforms and the sphere around its meshes (drawn or not:
// a hidden part may show without the group being told) in the root's frame.
void MakeShape(RenderGroup& g, std::span<CacheNode> nodes, std::span<CacheMember> members, std::vector<Mat4>& rel) {
    rel.resize(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        CacheNode& n = nodes[i];
        const Transform& t = *n.transform;
        n.local = TRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
        rel[i] = i == 0 ? Mat4(1.0f) : rel[size_t(n.parent)] * n.local;
    }
    g.rootWorld = nodes[0].local;
    Vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (CacheMember& m : members) {
        const Mesh* mesh = m.renderer->mesh.get();
        m.mesh = mesh;
        m.boundsVersion = mesh ? mesh->BoundsVersion() : 0;
        if (!mesh) continue;
        const Bounds& lb = mesh->GetBounds();
        const Mat4& r = rel[size_t(m.node)];
        const Vec3 c = Vec3(r * Vec4(lb.center, 1.0f));
        const float radius = Length(lb.extents) * MaxAxisScale(glm::mat3(r));
        lo = glm::min(lo, c - Vec3(radius));
        hi = glm::max(hi, c + Vec3(radius));
    }
    if (lo.x > hi.x) {
        g.center = Vec3(0.0f);
        g.radius = -1.0f;  // nothing to draw
    } else {
        g.center = (lo + hi) * 0.5f;
        g.radius = Length(hi - lo) * 0.5f;
    }
}

bool BoundsMoved(std::span<const CacheMember> members) {
    for (const CacheMember& m : members)
        if (m.mesh && m.mesh->BoundsVersion() != m.boundsVersion) return true;
    return false;
}

constexpr size_t kCullBlock = 1024;  // trees and grass per block
constexpr size_t kGroupBlock = 128;  // renderer groups per block

// Culls the renderer groups (and the trees and grass in `extras`) against up to 64 passes and
// fills each pass's batches and instances, in three steps over fixed blocks:
//   1. on the workers, block by block: each group's local matrices and sphere when its
//      transforms changed (its root's matrix when only the root moved), the group's sphere
//      against the passes, and for a group in some pass its renderers' world matrices, their
//      culling and the instance records of what is drawn;
//   2. on the calling thread: new batch keys, the count of every batch and where each block's
//      instances start in it;
//   3. on the workers: every block writes its records into their places.
// The blocks do not depend on the number of workers, so neither does the result. Batches come
// in the order of mesh, texture and winding, their instances in the order of the groups and
// their renderers. World matrices are made as a transform's refresh makes them (the parent's
// times the local one), bit for bit; transforms are only read.
void CullAndBatch(PrepareScratch& s, std::span<const DrawPass> passes, const std::vector<Drawable>& extras,
                  bool makeShapes) {
    std::vector<RenderGroup>& groups = s.groups;
    const size_t ngb = (groups.size() + kGroupBlock - 1) / kGroupBlock;
    const size_t nb = ngb + (extras.size() + kCullBlock - 1) / kCullBlock;
    if (s.blocks.size() < nb) s.blocks.resize(nb);
    if (s.keys.size() > 4096) s.keys.clear();  // meshes come and go; renderers check theirs

    auto passesOf = [passes](bool castShadows, uint32_t layerBit, Vec3 center, float radius) {
        uint64_t bits = 0;
        for (size_t p = 0; p < passes.size(); ++p) {
            const DrawPass& pass = passes[p];
            if (pass.shadow ? !castShadows : !(layerBit & pass.layerMask)) continue;
            if (pass.frustum.SphereVisible(center, radius)) bits |= uint64_t{1} << p;
        }
        return bits;
    };
    const std::vector<BatchKey>& keys = s.keys;
    const bool checkBounds = s.checkBounds;
    const size_t np = passes.size(), knownKeys = keys.size();
    ParallelFor(nb, 1, [&](size_t firstBlock, size_t endBlock, int) {
        std::vector<Mat4> worlds;
        struct InView {
            size_t group;
            uint64_t across, inside;  // passes
        };
        std::vector<InView> inView;
        for (size_t b = firstBlock; b < endBlock; ++b) {
            CullBlock& block = s.blocks[b];
            block.items.clear();
            block.fresh.clear();
            block.data.clear();
            // Instances of each known key in each pass (key * passes + pass).
            block.next.assign(knownKeys * np, 0);
            if (b >= ngb) {
                const size_t begin = (b - ngb) * kCullBlock, end = std::min(extras.size(), begin + kCullBlock);
                for (size_t i = begin; i < end; ++i) {
                    const Drawable& d = extras[i];
                    const uint64_t bits = passesOf(d.castShadows, d.layerBit, d.center, d.radius);
                    if (!bits) continue;
                    block.fresh.emplace_back(uint32_t(block.items.size()), BatchKey{d.mesh, d.texture, d.mirrored});
                    block.items.push_back(CulledItem{bits, -1, nullptr});
                    block.data.push_back(d.data);
                }
                continue;
            }
            // First the groups' spheres: the renderers of those in some pass are fetched while
            // the rest are culled.
            const size_t begin = b * kGroupBlock, end = std::min(groups.size(), begin + kGroupBlock);
            inView.clear();
            for (size_t gi = begin; gi < end; ++gi) {
                if (gi + 8 < groups.size() && groups[gi + 8].live) {
                    // The root's local values, read when it moved, and the group's runs.
                    const RenderGroup& ahead = groups[gi + 8];
                    const char* root = reinterpret_cast<const char*>(ahead.root);
                    __builtin_prefetch(root + 32);
                    __builtin_prefetch(root + 80);
                    const char* m = reinterpret_cast<const char*>(s.members.data() + ahead.firstMember);
                    for (uint32_t line = 0; line < ahead.memberCount * sizeof(CacheMember); line += 64) __builtin_prefetch(m + line);
                }
                RenderGroup& g = groups[gi];
                if (!g.live) continue;
                if (makeShapes) {
                    if (g.fresh || (g.changes & PrepareScratch::kShape) || (checkBounds && BoundsMoved(s.Members(g)))) {
                        MakeShape(g, s.Nodes(g), s.Members(g), worlds);
                    } else if (g.changes & PrepareScratch::kMoved) {
                        const Transform& t = *g.root;
                        g.rootWorld = TRS(t.GetLocalPosition(), t.GetLocalRotation(), t.GetLocalScale());
                    }
                    g.fresh = false;
                    g.changes = 0;
                }
                if (g.radius < 0.0f) continue;
                const Mat4& rootWorld = g.rootWorld;
                // Margins for the rounding between the parts' own matrices and the root's times
                // their place on it.
                const Vec3 center = Vec3(rootWorld * Vec4(g.center, 1.0f));
                const float radius = g.radius * MaxAxisScale(glm::mat3(rootWorld)) * 1.001f + 0.01f;
                // The passes the group reaches into, and those it lies wholly inside: there every
                // renderer of it is inside too (the root's matrix is a plain TRS, which stretches
                // no length by more than its largest scale).
                uint64_t across = 0, inside = 0;
                for (size_t p = 0; p < passes.size(); ++p) {
                    const DrawPass& pass = passes[p];
                    if (!pass.shadow && !(g.layerBits & pass.layerMask)) continue;
                    const int where = pass.frustum.Classify(center, radius);
                    if (where == 1) across |= uint64_t{1} << p;
                    if (where == 2) inside |= uint64_t{1} << p;
                }
                if (!(across | inside)) continue;
                inView.push_back(InView{gi, across, inside});
                const char* n = reinterpret_cast<const char*>(s.nodes.data() + g.firstNode);
                for (uint32_t line = 0; line < g.nodeCount * sizeof(CacheNode); line += 64) __builtin_prefetch(n + line);
                for (const CacheMember& m : s.Members(g)) {
                    const char* r = reinterpret_cast<const char*>(m.renderer);
                    __builtin_prefetch(r);
                    __builtin_prefetch(r + 64);
                }
            }
            for (const InView& view : inView) {
                const RenderGroup& g = groups[view.group];
                const Mat4& rootWorld = g.rootWorld;
                const std::span<const CacheNode> nodes = s.Nodes(g);
                worlds.resize(nodes.size());
                worlds[0] = rootWorld;
                for (size_t i = 1; i < nodes.size(); ++i) Multiply(worlds[size_t(nodes[i].parent)], nodes[i].local, worlds[i]);
                for (const CacheMember& m : s.Members(g)) {
                    const MeshRenderer* r = m.renderer;
                    if (!Drawn(r)) continue;
                    const Mat4& model = worlds[size_t(m.node)];
                    const glm::mat3 lin(model);
                    uint64_t bits = 0, test = 0;
                    for (uint64_t left = view.across | view.inside; left; left &= left - 1) {
                        const int p = __builtin_ctzll(left);
                        const DrawPass& pass = passes[size_t(p)];
                        if (pass.shadow ? !r->castShadows : !(m.layerBit & pass.layerMask)) continue;
                        ((view.inside >> p) & 1 ? bits : test) |= uint64_t{1} << p;
                    }
                    if (test) {
                        const Bounds& lb = r->mesh->GetBounds();
                        const Vec3 c = Vec3(model * Vec4(lb.center, 1.0f));
                        const float radius = Length(lb.extents) * MaxAxisScale(lin);
                        for (; test; test &= test - 1) {
                            const int p = __builtin_ctzll(test);
                            if (passes[size_t(p)].frustum.SphereVisible(c, radius)) bits |= uint64_t{1} << p;
                        }
                    }
                    if (!bits) continue;
                    const BatchKey batch{r->mesh.get(), r->texture, glm::determinant(lin) < 0.0f};
                    int k = PrepareScratch::KeyOf(*r);
                    if (k < 0 || size_t(k) >= keys.size() || !SameKey(keys[size_t(k)], batch)) {
                        k = -1;
                        block.fresh.emplace_back(uint32_t(block.items.size()), batch);
                    }
                    block.items.push_back(CulledItem{bits, k, r});
                    if (k >= 0)
                        for (uint64_t left = bits; left; left &= left - 1) ++block.next[size_t(k) * np + size_t(__builtin_ctzll(left))];
                    FillInstance(block.data.emplace_back(), model, r->color, r->textureScale, r->textureOffset, r->unlit,
                                 r->receiveShadows);
                }
            }
        }
    });

    // Keys of the items drawn; new ones join the table.
    for (size_t b = 0; b < nb; ++b)
        for (const auto& [index, batch] : s.blocks[b].fresh) {
            CulledItem& it = s.blocks[b].items[index];
            int k = -1;
            for (size_t j = 0; j < s.keys.size() && k < 0; ++j)
                if (SameKey(s.keys[j], batch)) k = int(j);
            if (k < 0) {
                k = int(s.keys.size());
                s.keys.push_back(batch);
            }
            it.key = k;
            if (it.renderer) PrepareScratch::KeyOf(*it.renderer) = k;
        }
    const size_t nk = s.keys.size();
    s.counts.assign(np * nk, 0);
    for (size_t b = 0; b < nb; ++b) {
        CullBlock& block = s.blocks[b];
        block.next.resize(np * nk, 0);  // keys found in this frame count from 0
        for (const auto& fresh : block.fresh) {
            const CulledItem& it = block.items[fresh.first];
            for (uint64_t bits = it.passes; bits; bits &= bits - 1)
                ++block.next[size_t(it.key) * np + size_t(__builtin_ctzll(bits))];
        }
        for (size_t c = 0; c < np * nk; ++c) s.counts[c] += block.next[c];
    }
    s.sortedKeys.resize(nk);
    for (size_t k = 0; k < nk; ++k) s.sortedKeys[k] = int(k);
    std::sort(s.sortedKeys.begin(), s.sortedKeys.end(), [&](int a, int b) {
        const BatchKey& x = s.keys[size_t(a)];
        const BatchKey& y = s.keys[size_t(b)];
        if (x.mesh != y.mesh) return x.mesh < y.mesh;
        if (x.texture.index != y.texture.index) return x.texture.index < y.texture.index;
        if (x.mirrored != y.mirrored) return x.mirrored < y.mirrored;
        return x.texture.generation < y.texture.generation;
    });
    // Batches in key order; counts become each key's first instance in its pass, and each
    // block's counts the first instance of its own run.
    for (size_t p = 0; p < np; ++p) {
        uint32_t total = 0;
        for (int k : s.sortedKeys) {
            uint32_t& c = s.counts[size_t(k) * np + p];
            if (!c) continue;
            MeshBatch b;
            b.mesh = s.keys[size_t(k)].mesh;
            b.texture = s.keys[size_t(k)].texture;
            b.mirrored = s.keys[size_t(k)].mirrored;
            b.first = total;
            b.count = c;
            passes[p].batches->push_back(b);
            c = total;
            total += b.count;
        }
        s.TakeSpare(*passes[p].instances);
        passes[p].instances->resize(total);
    }
    for (size_t b = 0; b < nb; ++b) {
        std::vector<uint32_t>& next = s.blocks[b].next;
        for (size_t c = 0; c < np * nk; ++c) {
            const uint32_t count = next[c];
            next[c] = s.counts[c];
            s.counts[c] += count;
        }
    }
    ParallelFor(nb, 1, [&](size_t firstBlock, size_t endBlock, int) {
        for (size_t b = firstBlock; b < endBlock; ++b) {
            CullBlock& block = s.blocks[b];
            for (size_t j = 0; j < block.items.size(); ++j) {
                const CulledItem& it = block.items[j];
                for (uint64_t bits = it.passes; bits; bits &= bits - 1) {
                    const size_t p = size_t(__builtin_ctzll(bits));
                    CopyInstance((*passes[p].instances)[block.next[size_t(it.key) * np + p]++], block.data[j]);
                }
            }
        }
#if defined(__SSE2__)
        _mm_sfence();  // the streamed records are seen by whoever reads the lists next
#endif
    });
}

}  // namespace

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::AttachSurface(RenderSurface* surface) { surface_ = surface; }

void Renderer::SetOffscreenTarget(int width, int height) {
    if (width <= 0 || height <= 0) {
        offscreenWidth_ = offscreenHeight_ = 0;
        return;
    }
    offscreenWidth_ = std::min(width, 8192);
    offscreenHeight_ = std::min(height, 8192);
    Camera::SetScreenSize(offscreenWidth_, offscreenHeight_);
}

void Renderer::GetOutputSize(int& width, int& height) const {
    if (offscreenWidth_ > 0) {
        width = offscreenWidth_;
        height = offscreenHeight_;
    } else if (surface_) {
        surface_->GetDrawableSize(width, height);
    } else {
        width = Camera::ScreenWidth();
        height = Camera::ScreenHeight();
    }
    width = std::max(width, 1);
    height = std::max(height, 1);
}

void Renderer::DrawOverlay(TextureHandle texture, std::span<const OverlayVertex> vertices, std::span<const uint32_t> indices,
                           bool onTop) {
    if (vertices.empty() || indices.size() < 3) return;
    OverlayBatch b;
    b.texture = texture;
    b.vertices.assign(vertices.begin(), vertices.end());
    // Indices outside the vertices would read past the buffer: drop those triangles.
    b.indices.reserve(indices.size());
    for (size_t t = 0; t + 2 < indices.size(); t += 3)
        if (indices[t] < vertices.size() && indices[t + 1] < vertices.size() && indices[t + 2] < vertices.size())
            b.indices.insert(b.indices.end(), {indices[t], indices[t + 1], indices[t + 2]});
    if (!b.indices.empty()) (onTop ? topOverlay_ : overlay_).push_back(std::move(b));
}

void Renderer::Register(Camera* c) { AddUnique(cameras_, c); }
void Renderer::Unregister(Camera* c) { RemoveItem(cameras_, c); }
// Mesh renderers come and go by the thousand (soldiers' parts, effects): each keeps its place in
// the list, so joining and leaving are constant time. Leaving moves the last one into the gap;
// drawing does not depend on the list's order (batches are keyed by mesh and texture).
void Renderer::Register(MeshRenderer* r) {
    if (!r || r->rendererSlot_ >= 0) return;
    r->rendererSlot_ = static_cast<int>(meshes_.size());
    meshes_.push_back(r);
    if (!scratch_) scratch_ = std::make_unique<PrepareScratch>();
    scratch_->Join(r);
}
void Renderer::Unregister(MeshRenderer* r) {
    if (!r || r->rendererSlot_ < 0) return;
    if (scratch_) scratch_->Leave(r);
    const size_t slot = static_cast<size_t>(r->rendererSlot_);
    if (slot < meshes_.size() && meshes_[slot] == r) {
        meshes_[slot] = meshes_.back();
        meshes_[slot]->rendererSlot_ = static_cast<int>(slot);
        meshes_.pop_back();
    }
    r->rendererSlot_ = -1;
}
void Renderer::Register(Light* l) { AddUnique(lights_, l); }
void Renderer::Unregister(Light* l) { RemoveItem(lights_, l); }
void Renderer::Register(LineRenderer* l) { AddUnique(lines_, l); }
void Renderer::Unregister(LineRenderer* l) { RemoveItem(lines_, l); }
void Renderer::Register(ParticleEmitter* e) { AddUnique(emitters_, e); }
void Renderer::Unregister(ParticleEmitter* e) { RemoveItem(emitters_, e); }

void Renderer::PostUpdate(float dt) {
    // Copy: an emitter may destroy its object (leaving the list at the end of the frame).
    std::vector<ParticleEmitter*> emitters = emitters_;
    for (ParticleEmitter* e : emitters) e->Simulate(dt);
}

void Renderer::SetViewOverride(Vec3 position, Quat rotation) {
    viewOverride_ = true;
    overridePosition_ = position;
    overrideRotation_ = rotation;
}

void Renderer::LateFrame() {
    for (OverlayBatch& b : topOverlay_) overlay_.push_back(std::move(b));
    topOverlay_.clear();
    if (surface_ && drawing_) {
        if (Render() && offscreenWidth_ == 0) surface_->Present();
    }
    overlay_.clear();
}

bool Renderer::Render() {
    stats_ = {};
    if (!surface_ || !surface_->MakeCurrent()) return false;
    detail::GlDevice* device = detail::GlDevice::Get();
    if (!device) return false;

    FrameDesc f;
    Prepare(f);
    const bool drawn = device->DrawFrame(f, stats_);
    scratch_->KeepLists(f);
    if (!drawn) return false;
    frameSerial_ = NextFrameSerial();
    device->SetLastFrameSerial(frameSerial_);
    return true;
}

RenderStats Renderer::PrepareFrame() {
    const RenderStats kept = stats_;
    stats_ = {};
    FrameDesc f;
    Prepare(f);
    RenderStats prepared = stats_;
    stats_ = kept;
    prepared.shadowCasters = int(f.shadowInstances.size());
    prepared.drawCalls = int(f.shadowBatches.size());
    for (const ViewDesc& v : f.views) {
        prepared.instances += int(v.instances.size());
        prepared.drawCalls += int(v.batches.size());
        prepared.terrains += int(v.terrains.size());
    }
    scratch_->KeepLists(f);
    return prepared;
}

void Renderer::Prepare(FrameDesc& f) {
    if (!scratch_) scratch_ = std::make_unique<PrepareScratch>();
    f.settings = settings_;
    GetOutputSize(f.outputWidth, f.outputHeight);
    QualitySettings::GetRenderSize(f.outputWidth, f.outputHeight, f.renderWidth, f.renderHeight);
    f.toWindow = offscreenWidth_ == 0;
    f.cloudDrift = float(std::fmod(GetScene().GetTime().unscaledTime * double(settings_.sky.cloudSpeed), 100000.0));
    f.overlay = &overlay_;

    // Sun: the first enabled light, else the settings.
    if (Light* sun = GetSun(); sun && sun->IsActiveAndEnabled()) {
        f.sunDirection = Normalize(sun->GetDirection());
        f.sunColor = Vec3(sun->color.r, sun->color.g, sun->color.b) * sun->intensity;
    } else {
        f.sunDirection = Normalize(settings_.sunDirection);
        f.sunColor = Vec3(settings_.sunColor.r, settings_.sunColor.g, settings_.sunColor.b) * settings_.sunIntensity;
    }
    if (LengthSq(f.sunDirection) < 1e-6f) f.sunDirection = Vec3s::Down;

    // Cameras in ascending depth (stable for equal depths).
    std::vector<Camera*> cams;
    for (Camera* c : cameras_)
        if (c->IsActiveAndEnabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    const int quality = QualitySettings::GetQualityLevel();

    std::vector<Drawable> drawables;  // trees and grass; mesh renderers are culled from their own list

    // Terrains, their trees and grass (trees and grass join the instanced meshes).
    const std::vector<Terrain*>& terrains = TerrainSystem::ActiveTerrains(GetScene());
    const Vec3 mainPos = cams.empty()     ? Vec3(0.0f)
                         : viewOverride_ ? overridePosition_
                                         : cams.front()->GetTransform().GetPosition();
    const int grassBudget = int(32000.0f * QualitySettings::ParticleFraction(quality));  // tufts
    for (const Terrain* t : terrains) {
        const TerrainData* data = t->GetTerrainData();
        if (!data || !t->drawTreesAndFoliage) continue;
        const Vec3 origin = t->GetPosition();
        const Vec3 size = data->GetSize();
        const Mesh& tree = TreeMesh();
        for (const TreeInstance& ti : data->GetTreeInstances()) {
            const Vec3 p = origin + ti.position * size;
            if (Distance(p, mainPos) > t->treeDistance) continue;
            const Vec3 s(ti.widthScale, ti.heightScale, ti.widthScale);
            const Mat4 model = TRS(p, AngleAxis(ti.rotation * kRad2Deg, Vec3s::Up), s);
            Drawable d{&tree, {}, false, true, 1u << uint32_t(t->GetGameObject().GetLayer() & 31),
                       Vec3(model * Vec4(tree.GetBounds().center, 1.0f)),
                       Length(tree.GetBounds().extents) * std::max(s.x, s.y), {}};
            FillInstance(d.data, model, ti.color, Vec2(1.0f), Vec2(0.0f), false, true);
            drawables.push_back(d);
        }
        if (const auto* chunks = GrassChunks(*t, grassBudget)) {
            const Mat4 model = TRS(origin, IdentityQuat(), Vec3(1.0f));
            for (const std::shared_ptr<Mesh>& grass : *chunks) {
                if (grass->Empty()) continue;
                const Vec3 center = origin + grass->GetBounds().center;
                const float radius = Length(grass->GetBounds().extents);
                if (Distance(center, mainPos) - radius > t->detailObjectDistance) continue;
                Drawable d{grass.get(), {}, false, false, 1u << uint32_t(t->GetGameObject().GetLayer() & 31), center, radius, {}};
                FillInstance(d.data, model, Color{}, Vec2(1.0f), Vec2(0.0f), false, true);
                drawables.push_back(d);
            }
        }
    }

    // 1. Shadow casters around the main camera's view.
    std::vector<DrawPass> passes;
    const int shadowSize = QualitySettings::ShadowMapSize(quality);
    Light* sun = GetSun();
    const bool sunCasts = !sun || sun->shadows;
    if (shadowSize > 0 && sunCasts && !cams.empty() && settings_.shadowDistance > 0.0f) {
        const Camera* main = Camera::Main();
        if (!main || !main->IsActiveAndEnabled()) main = cams.front();
        float r = 0.0f;
        Vec3 focus(0.0f);
        FitShadowVolume(*main, float(f.outputWidth) / float(f.outputHeight), terrains, settings_.shadowDistance, focus, r);
        const Vec3 d = f.sunDirection;
        const Vec3 up = std::fabs(d.y) > 0.99f ? Vec3s::Forward : Vec3s::Up;
        Mat4 lightView = glm::lookAtLH(focus - d * (r * 3.0f), focus, up);
        // Snap the focus to whole shadow texels so the shadows do not shimmer as the camera pans.
        const float texel = 2.0f * r / float(shadowSize);
        Vec4 fl = lightView * Vec4(focus, 1.0f);
        const Vec2 snap(std::floor(fl.x / texel) * texel - fl.x, std::floor(fl.y / texel) * texel - fl.y);
        lightView = glm::translate(Mat4(1.0f), Vec3(-snap.x, -snap.y, 0.0f)) * lightView;
        const Mat4 lightProj = glm::orthoLH_NO(-r, r, -r, r, 0.1f, r * 6.0f);
        f.lightViewProj = lightProj * lightView;
        f.shadows = true;
        f.shadowMapSize = shadowSize;
        f.softShadows = quality >= 4;
        passes.push_back(DrawPass{Frustum(f.lightViewProj), ~0u, true, &f.shadowBatches, &f.shadowInstances});
    }

    // 2. Views.
    f.views.reserve(cams.size());  // the passes point into them
    for (Camera* cam : cams) {
        ViewDesc v;
        v.viewport = Rect{Clamp01(cam->rect.x), Clamp01(cam->rect.y), 0.0f, 0.0f};
        v.viewport.width = std::max(Clamp01(cam->rect.x + cam->rect.width) - v.viewport.x, 0.0f);
        v.viewport.height = std::max(Clamp01(cam->rect.y + cam->rect.height) - v.viewport.y, 0.0f);
        if (v.viewport.width <= 0.0f || v.viewport.height <= 0.0f) continue;
        const float aspect = (v.viewport.width * float(f.outputWidth)) / (v.viewport.height * float(f.outputHeight));
        v.view = cam->GetViewMatrix();
        v.proj = cam->GetProjectionMatrix(aspect);
        v.position = cam->GetTransform().GetPosition();
        if (viewOverride_ && cam == cams.front()) {
            v.view = glm::inverse(TRS(overridePosition_, overrideRotation_, Vec3(1.0f)));
            v.position = overridePosition_;
        }
        v.clear = cam->clearFlags;
        v.background = cam->backgroundColor;
        v.farPlane = cam->farClipPlane;
        v.nearPlane = cam->nearClipPlane;
        const Frustum frustum(v.proj * v.view);
        const uint32_t mask = cam->cullingMask;

        for (const Terrain* t : terrains)
            if (t->GetTerrainData() && (mask & (1u << uint32_t(t->GetGameObject().GetLayer() & 31)))) v.terrains.push_back(t);

        // Camera axes for sprites.
        const Quat camRot = cam->GetTransform().GetRotation();
        const Vec3 right = camRot * Vec3s::Right, upv = camRot * Vec3s::Up;
        // `soft`: the depth over which a sprite fades out where it meets the scene (0: hard).
        auto quad = [&v](Vec3 a, Vec3 b, Vec3 c, Vec3 d, float round, uint32_t rgba, float soft = 0.0f) {
            // a b / d c: bottom-left, bottom-right, top-right, top-left
            const SpriteVertex va{a.x, a.y, a.z, 0, 0, round, soft, rgba}, vb{b.x, b.y, b.z, 1, 0, round, soft, rgba};
            const SpriteVertex vc{c.x, c.y, c.z, 1, 1, round, soft, rgba}, vd{d.x, d.y, d.z, 0, 1, round, soft, rgba};
            v.sprites.insert(v.sprites.end(), {va, vb, vc, va, vc, vd});
            v.softSprites = v.softSprites || soft > 0.0f;
        };
        for (LineRenderer* l : lines_) {
            if (!l->visible || !l->IsActiveAndEnabled() || !(mask & (1u << uint32_t(l->GetGameObject().GetLayer() & 31)))) continue;
            const Vec3 a = l->GetWorldStart(), b = l->GetWorldEnd();
            const Vec3 axis = b - a;
            if (LengthSq(axis) < 1e-10f) continue;
            Vec3 side = Cross(axis, v.position - (a + b) * 0.5f);
            if (LengthSq(side) < 1e-10f) side = Cross(axis, upv);
            side = Normalize(side) * (l->width * 0.5f);
            quad(a - side, a + side, b + side, b - side, 0.0f, Pack(l->color));
            ++stats_.lines;
        }
        for (ParticleEmitter* e : emitters_) {
            if (!e->IsActiveAndEnabled() || e->GetParticleCount() == 0 ||
                !(mask & (1u << uint32_t(e->GetGameObject().GetLayer() & 31))))
                continue;
            const Mat4 toWorld = e->worldSpace ? Mat4(1.0f) : e->GetTransform().GetLocalToWorldMatrix();
            for (const ParticleEmitter::Particle& p : e->GetParticles()) {
                const Vec3 pos = Vec3(toWorld * Vec4(p.position, 1.0f));
                const float s = e->SizeOf(p) * 0.5f;
                const uint32_t rgba = Pack(e->ColorOf(p));
                if (p.landed) {
                    // A flat round splat lying on the ground.
                    const Vec3 ax = Vec3s::Right * s, az = Vec3s::Forward * s;
                    quad(pos - ax - az, pos + ax - az, pos + ax + az, pos - ax + az, 1.0f, rgba);
                } else if (e->renderMode != ParticleRenderMode::Billboard && LengthSq(p.velocity) > 1e-8f) {
                    const Vec3 vel = glm::mat3(toWorld) * p.velocity;
                    const Vec3 axis = Normalize(vel);
                    Vec3 side = Cross(axis, v.position - pos);
                    side = LengthSq(side) > 1e-10f ? Normalize(side) * s : right * s;
                    const float half = (e->SizeOf(p) + Length(vel) * e->lengthScale) * 0.5f;
                    const float round = e->renderMode == ParticleRenderMode::Drop ? 1.0f : 0.0f;
                    quad(pos - axis * half - side, pos - axis * half + side, pos + axis * half + side,
                         pos + axis * half - side, round, rgba);
                } else {
                    // Round puffs fade where they cut into the ground or a body, so a bank of
                    // fog shows no hard edge along the terrain.
                    quad(pos - right * s - upv * s, pos + right * s - upv * s, pos + right * s + upv * s,
                         pos - right * s + upv * s, 1.0f, rgba, s);
                }
                ++stats_.particles;
            }
        }
        if (cam->postProcessing.enabled && QualitySettings::BloomAllowed(quality)) {
            f.bloom = true;
            f.bloomSettings = cam->postProcessing;
            f.bloomHighQuality = quality >= 4;
        }
        f.views.push_back(std::move(v));
        passes.push_back(DrawPass{frustum, mask, false, &f.views.back().batches, &f.views.back().instances});
        ++stats_.cameras;
    }

    // 3. Every mesh instance culled against every pass, then batched.
    scratch_->Sync(GetScene());
    for (size_t first = 0; first < passes.size(); first += 64)
        CullAndBatch(*scratch_, std::span<const DrawPass>(passes).subspan(first, std::min<size_t>(64, passes.size() - first)),
                     drawables, first == 0);
}

Image Renderer::ReadLastFrame() const {
    if (frameSerial_ == 0 || !surface_ || !surface_->MakeCurrent()) return {};
    detail::GlDevice* device = detail::GlDevice::Get();
    if (!device || device->LastFrameSerial() != frameSerial_) return {};
    return device->ReadFinalImage();
}

bool Renderer::SaveScreenshot(const std::string& path) const {
    Image frame = ReadLastFrame();
    if (frame.Empty()) {
        Log::Warning("Renderer: no frame to save as " + path);
        return false;
    }
    std::string error;
    if (!WritePng(frame, path, &error)) {
        Log::Warning("Renderer: " + error);
        return false;
    }
    return true;
}

}  // namespace vx
