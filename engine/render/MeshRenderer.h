#pragma once
// MeshRenderer: draws a shared mesh at its object's transform, lit by the sun and ambient.
// Renderers that share a mesh and texture are drawn as one instanced batch, so thousands of
// soldiers' body parts cost a few draw calls.

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"

#include <cstddef>

namespace vx {
namespace detail {
struct PrepareScratch;
}
class MeshRenderer;

// The mesh a renderer draws: a shared mesh (used as a MeshPtr) that tells the renderer when it
// is replaced, since the renderer keeps each part's bounds from frame to frame.
class RendererMesh {
public:
    RendererMesh() = default;
    RendererMesh(MeshPtr m) : ptr_(std::move(m)) {}
    RendererMesh(const RendererMesh&) = delete;
    RendererMesh& operator=(const RendererMesh& other) { return *this = other.ptr_; }
    RendererMesh& operator=(MeshPtr m);
    RendererMesh& operator=(std::nullptr_t) { return *this = MeshPtr(); }

    Mesh* get() const { return ptr_.get(); }
    Mesh* operator->() const { return ptr_.get(); }
    Mesh& operator*() const { return *ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }
    operator const MeshPtr&() const { return ptr_; }
    void reset() { *this = MeshPtr(); }

    friend bool operator==(const RendererMesh& a, const RendererMesh& b) { return a.ptr_ == b.ptr_; }
    friend bool operator==(const RendererMesh& a, const MeshPtr& b) { return a.ptr_ == b; }
    friend bool operator==(const RendererMesh& a, std::nullptr_t) { return a.ptr_ == nullptr; }

private:
    friend class MeshRenderer;
    MeshPtr ptr_;
    MeshRenderer* owner_ = nullptr;
};

class MeshRenderer : public Behaviour {
public:
    MeshRenderer() { mesh.owner_ = this; }
    explicit MeshRenderer(MeshPtr m, Color tint = {}) : mesh(std::move(m)), color(tint) { mesh.owner_ = this; }

    RendererMesh mesh;             // null draws nothing
    Color color{};                 // multiplies the mesh's vertex colours and the texture
    TextureHandle texture;         // optional; null means vertex colour only
    Vec2 textureOffset{0.0f};      // added to the mesh's uvs (scrolling water)
    Vec2 textureScale{1.0f, 1.0f}; // multiplies the mesh's uvs
    bool castShadows = true;
    bool receiveShadows = true;
    bool visible = true;           // false hides it without disabling the component
    bool unlit = false;            // ignore sun, ambient and shadows (markers, effects)

    // World-space bounds of the mesh at the current transform (empty without a mesh).
    Bounds GetWorldBounds() const;

    void OnEnable() override;
    void OnDisable() override;

    // Mesh renderers come from their own pool: the renderer reads those in view every frame.
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);

private:
    friend class Renderer;
    friend class RendererMesh;
    friend struct detail::PrepareScratch;
    int rendererSlot_ = -1;  // index in the renderer's list while registered
    mutable int batchKey_ = -1;  // the renderer's last batch key for this one (checked before use)
    // Where the renderer keeps this one between frames: a group (>= 0) and the place in it,
    // waiting to join one (-2, the place in the waiting list), or nowhere (-1).
    int cacheGroup_ = -1;
    int cacheIndex_ = -1;
};

}  // namespace vx
