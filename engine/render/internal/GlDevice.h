#pragma once
// Internal to engine/render: the frame description the Renderer hands to the GL device, and
// the device that owns every GL object (one per process: one window, one context).

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {
class Mesh;
class Terrain;
}

namespace vx::detail {

// Per-instance data of an instanced mesh draw: 28 floats.
struct InstanceData {
    float model[16];
    float color[4];
    float uvTransform[4];  // scale.xy, offset.zw
    float flags[4];        // x unlit, y receives shadows
};

// A run of instances of one mesh with one texture in a view's (or the shadow pass's) list.
struct MeshBatch {
    const Mesh* mesh = nullptr;
    TextureHandle texture;
    bool mirrored = false;  // negative-determinant transforms: front faces flip
    uint32_t first = 0;     // into the instance array
    uint32_t count = 0;
};

// Particle and line vertex: world position, uv, round-sprite flag and packed colour.
struct SpriteVertex {
    float x, y, z;
    float u, v;
    float round;  // 1 soft round sprite, 0 flat ribbon
    float soft;   // depth (world units) over which it fades where it meets the scene; 0 hard
    uint32_t rgba;
};

struct ViewDesc {
    Mat4 view{1.0f}, proj{1.0f};
    Vec3 position{0.0f};
    Rect viewport;  // 0..1 of the render target
    CameraClear clear = CameraClear::Skybox;
    Color background;
    float farPlane = 1000.0f;
    float nearPlane = 0.3f;
    std::vector<MeshBatch> batches;
    std::vector<InstanceData> instances;
    std::vector<SpriteVertex> sprites;  // 6 vertices per quad
    bool softSprites = false;           // some sprites fade against the scene's depth
    std::vector<const Terrain*> terrains;
};

struct FrameDesc {
    RenderSettings settings;
    Vec3 sunDirection{0.0f, -1.0f, 0.0f};
    Vec3 sunColor{1.0f};  // colour times intensity
    float cloudDrift = 0.0f;  // how far the clouds have moved, world units
    bool shadows = false;
    int shadowMapSize = 0;
    bool softShadows = false;
    Mat4 lightViewProj{1.0f};
    std::vector<MeshBatch> shadowBatches;
    std::vector<InstanceData> shadowInstances;
    std::vector<ViewDesc> views;
    bool bloom = false;
    PostProcessSettings bloomSettings;
    bool bloomHighQuality = false;
    int outputWidth = 0, outputHeight = 0;  // final image
    int renderWidth = 0, renderHeight = 0;  // scene image (stretched over the output)
    bool toWindow = false;                  // blit to the default framebuffer afterwards
    const std::vector<Renderer::OverlayBatch>* overlay = nullptr;
};

class GlDevice {
public:
    // The device for the current context, made on first use; nullptr when GL setup failed.
    static GlDevice* Get();
    // Destroys the device and its GL objects (context must be current).
    static void Release();
    // Deletes a texture name if a device exists.
    static void DeleteTextureName(unsigned name);

    ~GlDevice();
    // Draws one frame. Returns false on a GL failure (logged).
    bool DrawFrame(const FrameDesc& frame, RenderStats& stats);
    // The final image of the last frame, row 0 at the top.
    Image ReadFinalImage() const;
    uint64_t LastFrameSerial() const { return lastSerial_; }
    void SetLastFrameSerial(uint64_t s) { lastSerial_ = s; }

    struct Impl;

private:
    GlDevice() = default;
    bool Init();
    std::unique_ptr<Impl> impl_;
    uint64_t lastSerial_ = 0;
};

}  // namespace vx::detail
