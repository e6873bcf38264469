#pragma once
// Renderer: the scene system that draws a scene. Components (Camera, MeshRenderer, Light,
// LineRenderer, ParticleEmitter) register with it when enabled. Each frame, in LateFrame, it
// draws every enabled camera in ascending depth into the attached surface (or its offscreen
// target), then the queued overlay batches, then presents. With nothing attached it draws
// nothing (headless) but still advances particles and keeps overlay and texture bookkeeping.
//
// Frame phases (LateFrame):
//   1. shadow map of the sun around the main camera (quality >= 1)
//   2. per camera: clear or sky, terrains, opaque instanced meshes, lines, particles
//   3. bloom of cameras that ask for it (quality >= 3), then the scene image is stretched
//      over the output
//   4. overlay batches in output pixels, origin bottom-left
//   5. present (window) or keep (offscreen) the frame for read-back
//
// Textures live in one process-wide store shared by all renderers (see Overlay.h).

#include "engine/core/SceneSystem.h"
#include "engine/render/Image.h"
#include "engine/render/Overlay.h"
#include "engine/render/RenderSettings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace vx {

class Camera;
class MeshRenderer;
class Light;
class LineRenderer;
class ParticleEmitter;
class RenderSurface;
class Terrain;
namespace detail {
struct FrameDesc;
struct PrepareScratch;
}

// The sphere the sun's shadow map covers for `camera` (drawn at `aspect`): the stretch of its
// view where things stand - between the lowest ground of `terrains` (y 0 without terrains) and
// a man's height above the highest - within `distance` of the camera. A camera that sees
// none of it gets a sphere of radius distance / 2 in front of it. The radius is in whole units.
void FitShadowVolume(const Camera& camera, float aspect, const std::vector<Terrain*>& terrains, float distance,
                     Vec3& focus, float& radius);

// Counts of the last drawn frame, for tests and benchmarks.
struct RenderStats {
    int cameras = 0;
    int drawCalls = 0;
    int instances = 0;      // mesh instances drawn (all cameras)
    int shadowCasters = 0;  // instances drawn into the shadow map
    int particles = 0;
    int lines = 0;
    int overlayBatches = 0;
    int terrains = 0;
};

class Renderer : public SceneSystem {
public:
    Renderer();
    ~Renderer() override;

    // Sky, sun, ambient, fog and shadow settings of this scene; read every frame.
    RenderSettings& Settings() { return settings_; }
    const RenderSettings& Settings() const { return settings_; }

    // --- output ---
    // Draws into `surface` from the next frame on; nullptr detaches (headless). The surface
    // must outlive the attachment.
    void AttachSurface(RenderSurface* surface);
    RenderSurface* GetSurface() const { return surface_; }
    // Draws into an offscreen framebuffer of width x height instead of the surface's window
    // (the surface still provides the GL context; nothing is presented). Also makes it the
    // screen size of cameras and the overlay. 0 x 0 returns to the window.
    void SetOffscreenTarget(int width, int height);
    bool IsOffscreen() const { return offscreenWidth_ > 0; }
    // Output size in pixels: the offscreen target, the surface's drawable, or the camera
    // screen size when headless.
    void GetOutputSize(int& width, int& height) const;
    // Draws the scene now (as LateFrame does); false when there is no surface or GL failed.
    bool Render();

    // A free view: the frame is drawn from `position` looking along `rotation` instead of from
    // the first camera's own place (its projection, viewport and clearing stay), leaving the
    // scene's cameras untouched. For onlookers such as a replay's free camera.
    void SetViewOverride(Vec3 position, Quat rotation);
    void ClearViewOverride() { viewOverride_ = false; }
    // Off: frames are stepped without being drawn (a replay catching up); the overlay queued
    // for them is dropped.
    void SetDrawing(bool drawing) { drawing_ = drawing; }
    bool IsDrawing() const { return drawing_; }
    bool HasViewOverride() const { return viewOverride_; }
    // Prepares a frame as Render does - every camera's culling, the instance buffers, the sun's
    // shadow casters, sprites - without drawing it, and returns its counts (instances and
    // shadow casters prepared, batches as draw calls). Needs no surface or display: the
    // benchmarks measure the preparation with it. GetStats() is left as it was.
    RenderStats PrepareFrame();

    // --- read-back ---
    // The last drawn frame, row 0 at the top; empty when nothing was drawn yet.
    Image ReadLastFrame() const;
    // Writes the last drawn frame as a PNG file; false (with a log line) when there is no
    // frame or the file cannot be written.
    bool SaveScreenshot(const std::string& path) const;

    // --- textures (process-wide store) ---
    // Creates a texture from an image; usable headless (uploaded when first drawn).
    static TextureHandle CreateTexture(const Image& image, TextureDef def = {});
    // Replaces the whole image (the size may change). False for a stale handle.
    static bool UpdateTexture(TextureHandle texture, const Image& image);
    // Replaces the block at (x, y) (row 0 of `patch` at row y); clipped. False for a stale handle.
    static bool UpdateTexture(TextureHandle texture, int x, int y, const Image& patch);
    static void DestroyTexture(TextureHandle texture);
    static bool IsTextureValid(TextureHandle texture);
    // Width and height of a texture; false for a stale handle.
    static bool GetTextureSize(TextureHandle texture, int& width, int& height);

    // --- overlay ---
    // Queues a batch of triangles in output pixels (origin bottom-left) for this frame's
    // overlay pass; batches draw in queue order after the 3D scene. The data is copied.
    // A null or stale texture draws the vertex colours alone.
    // `onTop`: after every batch of the frame, whenever it was queued (the UI of another
    // scene drawn over this one's, such as a replay's timeline).
    void DrawOverlay(TextureHandle texture, std::span<const OverlayVertex> vertices,
                     std::span<const uint32_t> indices, bool onTop = false);
    // Batches queued for this frame (cleared after each LateFrame).
    size_t GetQueuedOverlayBatches() const { return overlay_.size(); }

    // --- registration (called by the components) ---
    void Register(Camera* c);
    void Unregister(Camera* c);
    void Register(MeshRenderer* r);
    void Unregister(MeshRenderer* r);
    void Register(Light* l);
    void Unregister(Light* l);
    void Register(LineRenderer* l);
    void Unregister(LineRenderer* l);
    void Register(ParticleEmitter* e);
    void Unregister(ParticleEmitter* e);
    const std::vector<Camera*>& GetCameras() const { return cameras_; }
    const std::vector<MeshRenderer*>& GetMeshRenderers() const { return meshes_; }
    // The first enabled Light, or nullptr.
    Light* GetSun() const { return lights_.empty() ? nullptr : lights_.front(); }

    const RenderStats& GetStats() const { return stats_; }

    // --- frame hooks ---
    int GetOrder() const override { return 100; }
    void PostUpdate(float dt) override;  // advances particles
    void LateFrame() override;           // draws and clears the overlay queue

    struct OverlayBatch {
        TextureHandle texture;
        std::vector<OverlayVertex> vertices;
        std::vector<uint32_t> indices;
    };

private:
    void Prepare(detail::FrameDesc& f);
    std::unique_ptr<detail::PrepareScratch> scratch_;  // kept from frame to frame: no reallocations
    RenderSettings settings_;
    RenderSurface* surface_ = nullptr;
    int offscreenWidth_ = 0, offscreenHeight_ = 0;
    std::vector<Camera*> cameras_;
    std::vector<MeshRenderer*> meshes_;
    std::vector<Light*> lights_;
    std::vector<LineRenderer*> lines_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<OverlayBatch> overlay_;
    std::vector<OverlayBatch> topOverlay_;  // drawn after overlay_
    bool viewOverride_ = false;
    bool drawing_ = true;
    Vec3 overridePosition_{0.0f};
    Quat overrideRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    RenderStats stats_;
    uint64_t frameSerial_ = 0;  // identifies this renderer's last drawn frame in the device
};

}  // namespace vx
