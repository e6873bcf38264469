#pragma once
// Internal to engine/render: GPU copies of terrain height grids and paint (alpha) maps, and the
// draw of one terrain surface with up to eight paint layers blended.

#include "engine/render/Overlay.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <functional>
#include <unordered_map>

namespace vx {
class Terrain;
}

namespace vx::detail {

class TerrainDrawer {
public:
    static const char* VertexShader();
    static const char* FragmentBody();
    // Draws one terrain with `program` bound (view, lighting and fog uniforms already set).
    // Returns the number of draw calls.
    int Draw(const Terrain& terrain, unsigned program, Vec3 cameraPos,
             const std::function<unsigned(TextureHandle)>& textureName, unsigned whiteTexture);
    void Release();

private:
    struct Gpu {
        unsigned vao = 0, vbo = 0, ibo = 0;
        int indexCount = 0;
        unsigned splat[2] = {0, 0};
        uint64_t heightsRevision = 0;
        uint64_t revision = 0;        // alpha map revision of the paint textures
        int res = 0, ares = 0, layers = 0;  // grids the copies were made for
        Vec3 size{0.0f};
        uint64_t lastUsed = 0;
        const void* data = nullptr;  // the TerrainData the copy was made from
    };
    std::unordered_map<uint64_t, Gpu> cache_;  // keyed by the Terrain's checked id
    // (index and generation), so a new terrain never inherits a freed one's copy
    uint64_t frame_ = 0;
};

}  // namespace vx::detail
