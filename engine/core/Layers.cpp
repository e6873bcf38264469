/*
 * Holds one process-wide array of layer names and scans it to turn names into indices and mask
 * bits.
 */
#include "engine/core/Layers.h"

#include <array>

namespace vx::Layers {
namespace {
std::array<std::string, kLayerCount>& Names() {
    static std::array<std::string, kLayerCount> names = [] {
        std::array<std::string, kLayerCount> n;
        n[0] = "Default";
        n[1] = "TransparentFX";
        n[2] = "Ignore Raycast";
        n[4] = "Water";
        n[5] = "UI";
        return n;
    }();
    return names;
}
}  // namespace

int NameToLayer(std::string_view name) {
    auto& n = Names();
    // Unnamed layers are skipped, so an empty name gives -1 and not 3, the first unnamed layer at
    // start. The lowest index wins on duplicates.
    for (int i = 0; i < kLayerCount; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

const std::string& LayerToName(int layer) {
    static const std::string empty;
    if (layer < 0 || layer >= kLayerCount) return empty;
    return Names()[layer];
}

void SetLayerName(int layer, std::string name) {
    if (layer < 0 || layer >= kLayerCount) return;
    Names()[layer] = std::move(name);
}

uint32_t GetMask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // "Water" and "UI" set bits 4 and 5, giving 0x30.
        if (l >= 0) mask |= 1u << l;
    }
    return mask;
}

}  // namespace vx::Layers
