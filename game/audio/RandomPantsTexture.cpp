/*
 * One draw at start picks a single cloth handle, which is then written into each listed renderer
 * that still exists.
 */
#include "game/audio/RandomPantsTexture.h"

#include "engine/core/Random.h"
#include "engine/render/MeshRenderer.h"

void RandomPantsTexture::Start() { SetRandomPantsTexture(); }

void RandomPantsTexture::SetRandomPantsTexture() {
    if (_PantsTextures.empty()) return;
    // With three cloths the draw must give 0, 1 or 2, since the index is used unchecked.
    const int i = vx::Random::Range(0, static_cast<int>(_PantsTextures.size()));
    const vx::TextureHandle cloth = _PantsTextures[static_cast<size_t>(i)];
    for (const vx::Ref<vx::MeshRenderer>& ref : _PantsRenderers)
        if (vx::MeshRenderer* r = ref.Get()) r->texture = cloth;
}
