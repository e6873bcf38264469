#pragma once
// MeshRenderer: draws a shared mesh at its object's transform, lit by the sun and ambient.
// Renderers that share a mesh and texture are drawn as one instanced batch, so thousands of
// soldiers' body parts cost a few draw calls.

#include "engine/core/Behaviour.h"
#include "engine/render/Mesh.h"
#include "engine/render/Overlay.h"

namespace vx {
namespace detail {
struct PrepareScratch;
}

class MeshRenderer : public Behaviour {
public:
    MeshRenderer() = default;
    explicit MeshRenderer(MeshPtr m, Color tint = {}) : mesh(std::move(m)), color(tint) {}

    MeshPtr mesh;                  // null draws nothing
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

private:
    friend class Renderer;
    friend struct detail::PrepareScratch;
    int rendererSlot_ = -1;  // index in the renderer's list while registered
    mutable int batchKey_ = -1;  // the renderer's last batch key for this one (checked before use)
};

}  // namespace vx
