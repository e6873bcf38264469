/*
 * Draws terrains as height grids coloured by up to eight painted layers, keeping the vertices,
 * indices and paint weights of each on the GPU from one draw to the next. Draw looks up that copy
 * by terrain id and compares its revision numbers with those of the data: a known changed block is
 * rewritten in place, anything else is rebuilt in full. It then sets the layer uniforms and
 * texture units and issues one indexed draw. A GL context must be current throughout, and the
 * program must already be in use, with its camera, light and fog uniforms set elsewhere. Copies go
 * when they have not been drawn for long, or all at once in Release.
 */
#include "engine/render/internal/TerrainDraw.h"

#include "engine/render/internal/TextureStore.h"
#include "engine/terrain/Terrain.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vx::detail {

// Places the local grid in the world by adding uOrigin alone, so a terrain is never rotated or
// scaled and its normals pass through unchanged. vShadow is the same world point in the light's
// clip space. The text starts right at #version because GLSL ES wants that directive before
// anything else.
const char* TerrainDrawer::VertexShader() {
    return R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec3 uOrigin;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 w = vec4(aPos + uOrigin, 1.0);
    vWorld = w.xyz;
    vNormal = aNormal;
    vUv = aUv;
    vShadow = uLightViewProj * w;
    gl_Position = uViewProj * w;
}
)";
}

const char* TerrainDrawer::FragmentBody() {
    return R"(
uniform sampler2D uSplat0;
uniform sampler2D uSplat1;
uniform sampler2D uLayerTex0;
uniform sampler2D uLayerTex1;
uniform sampler2D uLayerTex2;
uniform sampler2D uLayerTex3;
uniform vec4 uLayerColor[8];
uniform vec4 uLayerTile[4];  // tile size xy, offset zw (world units)
uniform int uLayerCount;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 oColor;
uniform ivec4 uLayerSource;  // per textured layer: the first layer with the same texture and tiling
vec3 LayerTex(int i) {
    vec2 uv = (vWorld.xz + uLayerTile[i].zw) / max(uLayerTile[i].xy, vec2(1e-3));
    if (i == 0) return texture(uLayerTex0, uv).rgb;
    if (i == 1) return texture(uLayerTex1, uv).rgb;
    if (i == 2) return texture(uLayerTex2, uv).rgb;
    return texture(uLayerTex3, uv).rgb;
}
void main() {
    vec4 w0 = texture(uSplat0, vUv);
    vec4 w1 = texture(uSplat1, vUv);
    float w[8] = float[8](w0.r, w0.g, w0.b, w0.a, w1.r, w1.g, w1.b, w1.a);
    // Weighted colours are summed per distinct texture first, so layers that share a texture
    // (or have none) cost one fetch, and a texture no layer here shows costs none.
    vec3 perSource[4] = vec3[4](vec3(0.0), vec3(0.0), vec3(0.0), vec3(0.0));
    vec3 albedo = vec3(0.0);
    float total = 0.0;
    for (int i = 0; i < 8; ++i) {
        if (i >= uLayerCount) break;
        vec3 c = uLayerColor[i].rgb * w[i];
        if (i < 4) perSource[uLayerSource[i]] += c;
        else albedo += c;
        total += w[i];
    }
    for (int s = 0; s < 4; ++s)
        if (perSource[s].r + perSource[s].g + perSource[s].b > 1e-3) albedo += perSource[s] * LayerTex(s);
    albedo = total > 1e-4 ? albedo / total : uLayerColor[0].rgb;
    vec3 c = Light(albedo, normalize(vNormal), vShadow, true);
    float f = FogFactor(distance(vWorld, uCamPos));
    oColor = vec4(mix(uFogColor.rgb, c, f), 1.0);
}
)";
}

namespace {

// Eight floats, 32 bytes, in the order of shader locations 0, 1 and 2. The attribute pointers set
// in Draw read this layout, so a changed field needs a change there too.
struct TerrainVertex {
    float pos[3];
    float normal[3];
    float uv[2];
};

// Grid position becomes a 0..1 fraction, which serves as the uv into the weight maps and, times
// the size, as the local x and z: sample 256 of 513 on a width of 1000 gives 0.5 and x = 500. The
// height is used as GetHeight returns it. `res` must be at least 2, or the division is by zero.
TerrainVertex MakeVertex(const TerrainData& data, int x, int z, int res, Vec3 size) {
    const float nx = float(x) / float(res - 1), nz = float(z) / float(res - 1);
    const Vec3 n = data.GetInterpolatedNormal(nx, nz);
    return TerrainVertex{{nx * size.x, data.GetHeight(x, z), nz * size.z}, {n.x, n.y, n.z}, {nx, nz}};
}

// The vertices of a changed block of samples, one row at a time; the normals of the samples
// around the block follow their neighbours, so the block grows by one on each side.
void UpdateVertices(const TerrainData& data, GridBlock b, int res, Vec3 size) {
    // Blocks are half-open, so x 10..12 grows to 9..13, four vertices; the clamps keep it inside
    // the grid.
    b = {std::max(b.x0 - 1, 0), std::max(b.z0 - 1, 0), std::min(b.x1 + 1, res), std::min(b.z1 + 1, res)};
    std::vector<TerrainVertex> row(size_t(b.x1 - b.x0));
    for (int z = b.z0; z < b.z1; ++z) {
        for (int x = b.x0; x < b.x1; ++x) row[size_t(x - b.x0)] = MakeVertex(data, x, z, res, size);
        // Rows of a block are not adjacent in the buffer, hence one write per row. With res 65,
        // row 2 from x 9 starts at vertex 139, byte 4448. The terrain's vertex buffer must be
        // bound by the caller.
        glBufferSubData(GL_ARRAY_BUFFER, GLintptr((size_t(z) * size_t(res) + size_t(b.x0)) * sizeof(TerrainVertex)),
                        GLsizeiptr(row.size() * sizeof(TerrainVertex)), row.data());
    }
}

// Paint weights of cells [x0, x1) x [z0, z1) of layers firstLayer..+3 as RGBA bytes.
std::vector<uint8_t> SplatPixels(const std::vector<float>& alpha, int w, int h, int layers, int firstLayer) {
    // Starts at zero so that channels past the last layer carry no weight.
    std::vector<uint8_t> px(size_t(w) * size_t(h) * 4, 0);
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c) {
            const int l = firstLayer + c;
            // `alpha` holds all layers of a cell side by side, so the stride is the full layer
            // count even when it exceeds the eight that are drawn. Adding 0.5 rounds to nearest:
            // 0.5 becomes 128.
            if (l < layers) px[size_t(i) * 4 + size_t(c)] = uint8_t(std::clamp(alpha[size_t(i) * size_t(layers) + size_t(l)], 0.0f, 1.0f) * 255.0f + 0.5f);
        }
    return px;
}

// `alpha` covers just the block, not the whole map. The texture must already have been allocated
// by UploadSplat at a size that contains the block.
void UpdateSplat(unsigned name, const std::vector<float>& alpha, GridBlock b, int layers, int firstLayer) {
    const std::vector<uint8_t> px = SplatPixels(alpha, b.x1 - b.x0, b.z1 - b.z0, layers, firstLayer);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, b.x0, b.z0, b.x1 - b.x0, b.z1 - b.z0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // Unpack alignment is context-wide state, so GL's default of 4 is put back for later uploads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Creates the texture on first use and writes the new name back through `name`; later calls
// reallocate the same texture, so the resolution may change.
void UploadSplat(unsigned& name, const std::vector<float>& alpha, int res, int layers, int firstLayer) {
    const std::vector<uint8_t> px = SplatPixels(alpha, res, res, layers, firstLayer);
    if (!name) glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, res, res, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Only level 0 exists, and a mipmapping filter, GL's default, would leave the texture
    // incomplete. Clamping keeps linear filtering from mixing in weights of the opposite border.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

}  // namespace

// Returns the number of terrains drawn, 1 or 0, for the caller to add up. The unnamed Vec3 is not
// used.
int TerrainDrawer::Draw(const Terrain& terrain, unsigned program, Vec3,
                        const std::function<unsigned(TextureHandle)>& textureName, unsigned whiteTexture) {
    const TerrainData* data = terrain.GetTerrainData();
    if (!data) return 0;
    // Counts draws of terrains with data, not frames: three terrains seen by one camera advance it
    // by three each frame.
    ++frame_;
    const Id id = terrain.GetId();
    // Generation in the upper half and index in the lower, so a terrain that reuses an index gets
    // its own entry. Generation 2, index 5 gives 0x200000005.
    Gpu& g = cache_[(uint64_t(id.generation) << 32) | id.index];
    g.lastUsed = frame_;
    // Other data on the same terrain makes both revisions meaningless. Zero stands for nothing
    // uploaded and forces the full rebuilds below; the GL objects are kept and refilled.
    if (g.data != data) {
        g.data = data;
        g.heightsRevision = 0;
        g.revision = 0;
    }

    // Height grid: res x res vertices in the terrain's local frame. When only a block of heights
    // changed since the copy was made, only that block's vertices are rewritten.
    GridBlock changed;
    // A partial write needs the same resolution, since buffer offsets depend on it, and the same
    // size, since every vertex position does. When the data cannot tell what changed, the full
    // rebuild below takes over.
    if (g.vao && g.heightsRevision != 0 && g.heightsRevision != data->GetHeightsRevision() &&
        g.res == data->GetHeightmapResolution() && g.size == data->GetSize() &&
        data->HeightsChangedSince(g.heightsRevision, changed)) {
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        if (!changed.Empty()) UpdateVertices(*data, changed, g.res, g.size);
        // Also advanced when the block is empty; otherwise the next test would rebuild the whole
        // grid.
        g.heightsRevision = data->GetHeightsRevision();
    }
    if (!g.vao || g.heightsRevision == 0 || g.heightsRevision != data->GetHeightsRevision()) {
        const int res = data->GetHeightmapResolution();
        const Vec3 size = data->GetSize();
        std::vector<TerrainVertex> verts(size_t(res) * size_t(res));
        for (int z = 0; z < res; ++z)
            for (int x = 0; x < res; ++x) verts[size_t(z) * size_t(res) + size_t(x)] = MakeVertex(*data, x, z, res, size);
        // Clockwise seen from above: (x, z), (x, z+1), (x+1, z+1) has Cross pointing up.
        std::vector<uint32_t> idx;
        idx.reserve(size_t(res - 1) * size_t(res - 1) * 6);
        for (int z = 0; z + 1 < res; ++z)
            for (int x = 0; x + 1 < res; ++x) {
                // With res 3, the cell at x 1, z 0 has corners 1, 2, 4 and 5 and gives triangles 1
                // 4 5 and 1 5 2. Indices are 32-bit because a grid of 257 x 257 already has 66049
                // vertices, more than 16 bits can address.
                const uint32_t a = uint32_t(z * res + x), b = a + 1, c = a + uint32_t(res), d = c + 1;
                idx.insert(idx.end(), {a, c, d, a, d, b});
            }
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
        }
        // The vertex array must be bound first: it records the index buffer binding and the
        // attribute pointers, so the draw needs to bind nothing else.
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(TerrainVertex)), verts.data(), GL_STATIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), (void*)offsetof(TerrainVertex, pos));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), (void*)offsetof(TerrainVertex, normal));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(TerrainVertex), (void*)offsetof(TerrainVertex, uv));
        glBindVertexArray(0);
        g.indexCount = int(idx.size());
        g.heightsRevision = data->GetHeightsRevision();
        g.res = res;
        g.size = size;
    }

    // Paint weights: two RGBA textures for layers 0-3 and 4-7, rebuilt when the data changes.
    const int layers = std::min(data->GetAlphamapLayers(), 8);
    // Only the changed block of cells, when the textures hold the map as of an earlier revision.
    if (g.splat[0] && g.revision != 0 && g.revision != data->GetAlphamapRevision() && g.ares == data->GetAlphamapResolution() &&
        g.layers == data->GetAlphamapLayers() && g.layers > 0 && data->AlphamapsChangedSince(g.revision, changed)) {
        if (!changed.Empty()) {
            // Fetched once for both textures; each UpdateSplat call picks its own four layers from
            // it.
            const std::vector<float> alpha =
                data->GetAlphamaps(changed.x0, changed.z0, changed.x1 - changed.x0, changed.z1 - changed.z0);
            UpdateSplat(g.splat[0], alpha, changed, g.layers, 0);
            UpdateSplat(g.splat[1], alpha, changed, g.layers, 4);
        }
        g.revision = data->GetAlphamapRevision();
    }
    if (!g.splat[0] || g.revision == 0 || g.revision != data->GetAlphamapRevision()) {
        const int ares = data->GetAlphamapResolution();
        const std::vector<float> alpha = data->GetAlphamaps(0, 0, ares, ares);
        // Data without layers is stored as one layer of full weight. Together with a uLayerCount
        // of at least 1 and the default colour below, it draws as plain green ground. The partial
        // update skips this case by asking for g.layers > 0.
        const int stored = std::max(data->GetAlphamapLayers(), 1);
        std::vector<float> weights = alpha;
        if (data->GetAlphamapLayers() == 0) weights.assign(size_t(ares) * size_t(ares), 1.0f);
        UploadSplat(g.splat[0], weights, ares, stored, 0);
        UploadSplat(g.splat[1], weights, ares, stored, 4);
        g.revision = data->GetAlphamapRevision();
        g.ares = ares;
        g.layers = data->GetAlphamapLayers();
    }

    const Vec3 origin = terrain.GetPosition();
    glUniform3f(glGetUniformLocation(program, "uOrigin"), origin.x, origin.y, origin.z);
    float colors[32];
    float tiles[16];
    const auto& tl = data->GetTerrainLayers();
    for (int i = 0; i < 8; ++i) {
        // The array is always filled to eight, as the shader reads the colour of layer 0 even when
        // the data has no layers.
        const Color c = i < int(tl.size()) ? tl[size_t(i)].color : Color{0.35f, 0.5f, 0.25f, 1.0f};
        colors[i * 4 + 0] = c.r;
        colors[i * 4 + 1] = c.g;
        colors[i * 4 + 2] = c.b;
        colors[i * 4 + 3] = c.a;
    }
    for (int i = 0; i < 4; ++i) {
        const bool has = i < int(tl.size());
        tiles[i * 4 + 0] = has ? tl[size_t(i)].tileSize.x : 15.0f;
        tiles[i * 4 + 1] = has ? tl[size_t(i)].tileSize.y : 15.0f;
        tiles[i * 4 + 2] = has ? tl[size_t(i)].tileOffset.x : 0.0f;
        tiles[i * 4 + 3] = has ? tl[size_t(i)].tileOffset.y : 0.0f;
    }
    // Layers drawing the same texture with the same tiling share one fetch in the shader.
    auto& slots = TextureSlots();
    unsigned names[4];
    int source[4];
    for (int i = 0; i < 4; ++i) {
        names[i] = whiteTexture;
        if (i < int(tl.size())) {
            const int id = tl[size_t(i)].textureId;
            // Index 0 means no texture. A layer stores just the index, so the handle is completed
            // with the slot's current generation; a slot that is not live leaves the layer on
            // whiteTexture.
            if (id > 0 && size_t(id) < slots.size() && slots[size_t(id)].live)
                names[i] = textureName(TextureHandle{uint32_t(id), slots[size_t(id)].generation});
        }
        source[i] = i;
        for (int j = 0; j < i; ++j) {
            const bool sameTiling = std::equal(tiles + j * 4, tiles + j * 4 + 4, tiles + i * 4);
            // Tiling does not matter for whiteTexture, which looks the same at any scale. The
            // first match wins, so a source never points to a layer that itself points elsewhere:
            // grass, none, grass, none with equal grass tiling gives 0, 1, 0, 1.
            if (names[j] == names[i] && (sameTiling || names[i] == whiteTexture)) {
                source[i] = j;
                break;
            }
        }
    }
    glUniform4i(glGetUniformLocation(program, "uLayerSource"), source[0], source[1], source[2], source[3]);
    glUniform4fv(glGetUniformLocation(program, "uLayerColor"), 8, colors);
    glUniform4fv(glGetUniformLocation(program, "uLayerTile"), 4, tiles);
    glUniform1i(glGetUniformLocation(program, "uLayerCount"), std::max(layers, 1));
    // Units 2-3 splat maps, 4-7 layer textures (a layer's textureId is a TextureHandle index).
    glActiveTexture(GL_TEXTURE2);
    // Bound only now because the uploads above bind the weight maps to whichever unit happens to
    // be active.
    glBindTexture(GL_TEXTURE_2D, g.splat[0]);
    glUniform1i(glGetUniformLocation(program, "uSplat0"), 2);
    glActiveTexture(GL_TEXTURE3);
    glBindTexture(GL_TEXTURE_2D, g.splat[1]);
    glUniform1i(glGetUniformLocation(program, "uSplat1"), 3);
    for (int i = 0; i < 4; ++i) {
        const unsigned name = names[i];
        glActiveTexture(GLenum(GL_TEXTURE4 + i));
        glBindTexture(GL_TEXTURE_2D, name);
        const std::string u = "uLayerTex" + std::to_string(i);
        glUniform1i(glGetUniformLocation(program, u.c_str()), 4 + i);
    }
    // Unit 0 is made active again so that later texture binds do not land on the last layer's
    // unit.
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);

    // Forget data not drawn for a while.
    if (frame_ % 600 == 0) {
        // The sweep runs on every 600th draw, so a copy lasts somewhat longer than the limit: one
        // last used at draw 500 survives the sweeps at 600, 1200 and goes at 1800. The terrain
        // just drawn has an age of 0 and is never removed here.
        for (auto it = cache_.begin(); it != cache_.end();) {
            if (frame_ - it->second.lastUsed > 1200) {
                Gpu& o = it->second;
                glDeleteVertexArrays(1, &o.vao);
                glDeleteBuffers(1, &o.vbo);
                glDeleteBuffers(1, &o.ibo);
                glDeleteTextures(2, o.splat);
                it = cache_.erase(it);
            } else {
                ++it;
            }
        }
    }
    return 1;
}

// Needs the context that owns the objects to be current. Drawing may go on afterwards, as a
// missing entry is simply built anew.
void TerrainDrawer::Release() {
    for (auto& [key, g] : cache_) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
        glDeleteTextures(2, g.splat);
    }
    cache_.clear();
}

}  // namespace vx::detail
