// Registration and small queries of the drawable components.
#include "engine/core/BlockPool.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

namespace vx {

namespace {
template <class T>
void RegisterWith(T* component) {
    component->GetScene().template GetOrCreateSystem<Renderer>().Register(component);
}
template <class T>
void UnregisterFrom(T* component) {
    if (Renderer* r = component->GetScene().template GetSystem<Renderer>()) r->Unregister(component);
}
}  // namespace

namespace {
BlockPool& RendererPool() {
    static BlockPool* pool = new BlockPool(sizeof(MeshRenderer));  // for the life of the process
    return *pool;
}
}  // namespace

void* MeshRenderer::operator new(size_t size) { return RendererPool().Allocate(size); }
void MeshRenderer::operator delete(void* block, size_t size) { RendererPool().Free(block, size); }

RendererMesh& RendererMesh::operator=(MeshPtr m) {
    const bool replaced = m != ptr_;
    ptr_ = std::move(m);
    // A registered renderer's group keeps the old mesh's bounds: it is rebuilt next frame.
    if (replaced && owner_ && owner_->rendererSlot_ >= 0) owner_->GetTransform().ReportStructureChange();
    return *this;
}

Bounds MeshRenderer::GetWorldBounds() const {
    if (!mesh) return {};
    const Bounds& local = mesh->GetBounds();
    const Mat4 m = GetTransform().GetLocalToWorldMatrix();
    // Extents of a transformed box: |M| applied to the local extents.
    const glm::mat3 lin(m);
    const glm::mat3 absLin(glm::abs(lin[0]), glm::abs(lin[1]), glm::abs(lin[2]));
    return Bounds{Vec3(m * Vec4(local.center, 1.0f)), absLin * local.extents};
}
void MeshRenderer::OnEnable() { RegisterWith(this); }
void MeshRenderer::OnDisable() { UnregisterFrom(this); }

Vec3 Light::GetDirection() const { return GetTransform().GetForward(); }
void Light::OnEnable() { RegisterWith(this); }
void Light::OnDisable() { UnregisterFrom(this); }

Vec3 LineRenderer::GetWorldStart() const { return useWorldSpace ? start : GetTransform().TransformPoint(start); }
Vec3 LineRenderer::GetWorldEnd() const { return useWorldSpace ? end : GetTransform().TransformPoint(end); }
void LineRenderer::OnEnable() { RegisterWith(this); }
void LineRenderer::OnDisable() { UnregisterFrom(this); }

}  // namespace vx
