#pragma once
// Internal to engine/render: the process-wide texture store behind TextureHandle.

#include "engine/render/Image.h"
#include "engine/render/Overlay.h"

#include <cstdint>
#include <vector>

namespace vx::detail {

struct TextureEntry {
    Image image;              // CPU copy, kept so a new GL context can upload it again
    TextureDef def;
    uint32_t generation = 1;  // bumped when the slot is freed
    bool live = false;
    uint32_t version = 1;     // bumped by every update
    // Dirty block since the last upload (valid when version != uploadedVersion).
    int dirtyX0 = 0, dirtyY0 = 0, dirtyX1 = 0, dirtyY1 = 0;
    // GL side (owned by the device)
    unsigned glName = 0;
    uint32_t uploadedVersion = 0;
    int glWidth = 0, glHeight = 0;
};

// Slot 0 is the null texture.
std::vector<TextureEntry>& TextureSlots();
// The live entry of a handle, or nullptr when null or stale.
TextureEntry* FindTexture(TextureHandle h);
// Forgets every GL name (the context is gone or going).
void ForgetTextureGlNames();

}  // namespace vx::detail
