// Small worlds for the navigation tests: ground quads, height fields and walls as triangles.
#pragma once

#include "engine/core/Scene.h"
#include "engine/nav/Nav.h"

#include <functional>
#include <memory>
#include <vector>

namespace vx::navtest {

struct Mesh {
    std::vector<Vec3> verts;
    std::vector<uint32_t> tris;

    // Horizontal rectangle at height y, facing up.
    void Quad(float x0, float z0, float x1, float z1, float y) {
        const uint32_t b = static_cast<uint32_t>(verts.size());
        verts.insert(verts.end(), {{x0, y, z0}, {x0, y, z1}, {x1, y, z1}, {x1, y, z0}});
        tris.insert(tris.end(), {b, b + 1, b + 2, b, b + 2, b + 3});
    }
    // Grid of (n+1)^2 vertices over [x0,x1]x[z0,z1] with heights from h(x, z), facing up.
    void HeightField(float x0, float z0, float x1, float z1, int n, const std::function<float(float, float)>& h) {
        const uint32_t b = static_cast<uint32_t>(verts.size());
        for (int j = 0; j <= n; ++j)
            for (int i = 0; i <= n; ++i) {
                const float x = x0 + (x1 - x0) * i / n, z = z0 + (z1 - z0) * j / n;
                verts.push_back({x, h(x, z), z});
            }
        auto at = [&](int i, int j) { return b + static_cast<uint32_t>(j * (n + 1) + i); };
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                tris.insert(tris.end(), {at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i, j), at(i + 1, j + 1), at(i + 1, j)});
    }
    // Closed box (a wall or block); its sides are too steep to walk.
    void Box(Vec3 mn, Vec3 mx) {
        const uint32_t b = static_cast<uint32_t>(verts.size());
        for (int k = 0; k < 8; ++k)
            verts.push_back({(k & 1) ? mx.x : mn.x, (k & 2) ? mx.y : mn.y, (k & 4) ? mx.z : mn.z});
        const uint32_t f[] = {0, 4, 6, 0, 6, 2,  1, 3, 7, 1, 7, 5,  0, 1, 5, 0, 5, 4,
                              2, 6, 7, 2, 7, 3,  0, 2, 3, 0, 3, 1,  4, 5, 7, 4, 7, 6};
        for (uint32_t i : f) tris.push_back(b + i);
    }
};

// A scene with a navigation system and helpers to add ground and agents.
struct World {
    Scene scene{"nav-test"};
    NavSystem& nav = scene.GetOrCreateSystem<NavSystem>();
    std::shared_ptr<Mesh> ground = std::make_shared<Mesh>();

    World() { scene.MakeCurrent(); }

    // One source object whose collector reads `ground` at build time.
    NavMeshSourceTag* AddGroundSource() {
        GameObject* o = scene.CreateObject("Ground");
        auto* tag = o->AddComponent<NavMeshSourceTag>();
        std::shared_ptr<Mesh> g = ground;
        tag->SetCollector([g](std::vector<Vec3>& v, std::vector<uint32_t>& t) {
            v = g->verts;
            t = g->tris;
        });
        return tag;
    }

    NavMeshAgent* AddAgent(Vec3 pos, const char* name = "Agent") {
        GameObject* o = scene.CreateObject(name);
        o->GetTransform().SetPosition(pos);
        return o->AddComponent<NavMeshAgent>();
    }

    void Step(int frames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < frames; ++i) scene.Step(dt);
    }
    // Steps until pred() holds or maxFrames pass; returns whether it held.
    bool StepUntil(const std::function<bool()>& pred, int maxFrames, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            scene.Step(dt);
        }
        return pred();
    }
};

inline Bounds Box(Vec3 centre, Vec3 halfExtents) { return Bounds{centre, halfExtents}; }

inline float HorizontalDistance(Vec3 a, Vec3 b) { return Length(Vec2{a.x - b.x, a.z - b.z}); }

}  // namespace vx::navtest
