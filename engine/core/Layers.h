// The 32 named object layers and layer masks.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vx {

constexpr int kLayerCount = 32;

namespace Layers {
// Built-in layers: 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water", 5 "UI".
// Returns the layer index of a name, or -1.
int NameToLayer(std::string_view name);
// Name of a layer, empty when unnamed or out of range.
const std::string& LayerToName(int layer);
// Names a layer (content does this at start). Out-of-range layers are ignored.
void SetLayerName(int layer, std::string name);
// Mask with the bits of the named layers; unknown names add nothing.
uint32_t GetMask(std::initializer_list<std::string_view> names);
constexpr uint32_t kAll = 0xffffffffu;
}  // namespace Layers

}  // namespace vx
