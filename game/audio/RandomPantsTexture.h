#pragma once
// RandomPantsTexture: clothing variety in the ranks. When the soldier starts, one cloth of
// _PantsTextures is chosen at random (equal chances, from the game's random source) and laid
// over every renderer of _PantsRenderers - trousers, tunic skirt - so the men of one unit
// type do not all wear the same cloth. All renderers of one soldier get the same cloth.

#include "engine/core/Behaviour.h"
#include "engine/render/Overlay.h"

#include <vector>

namespace vx {
class MeshRenderer;
}

class RandomPantsTexture : public vx::Behaviour {
    VX_OPERATIONS(RandomPantsTexture, vx::Behaviour, VX_OP(SetRandomPantsTexture))

    std::vector<vx::Ref<vx::MeshRenderer>> _PantsRenderers;  // the clothes' renderers
    std::vector<vx::TextureHandle> _PantsTextures;           // the cloths to choose from

    // Chooses a cloth and lays it over every clothes' renderer. Without cloths nothing changes.
    void SetRandomPantsTexture();

    void Start() override;
};
