// The process-wide texture store: handles with generations over CPU images.
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/internal/GlDevice.h"
#include "engine/render/internal/TextureStore.h"

#include <algorithm>

namespace vx {

namespace detail {

// Slot 0 is created up front and stays non-live, so a zero index can mean no texture.
// CreateTexture may grow the vector, which invalidates entry pointers obtained before it.
std::vector<TextureEntry>& TextureSlots() {
    static std::vector<TextureEntry> slots(1);
    return slots;
}

namespace {
std::vector<uint32_t>& FreeSlots() {
    static std::vector<uint32_t> free;
    return free;
}
}  // namespace

// A stale handle fails on the generation. If slot 3 is destroyed at generation 1, the entry moves
// to 2, so handle {3, 1} finds nothing even after the slot is reused.
TextureEntry* FindTexture(TextureHandle h) {
    auto& slots = TextureSlots();
    if (h.index == 0 || h.index >= slots.size()) return nullptr;
    TextureEntry& e = slots[h.index];
    return (e.live && e.generation == h.generation) ? &e : nullptr;
}

// Versions start at 1, so an uploadedVersion of 0 makes a fresh entry count as not uploaded.
void ForgetTextureGlNames() {
    for (TextureEntry& e : TextureSlots()) {
        e.glName = 0;
        e.uploadedVersion = 0;
    }
}

}  // namespace detail

TextureHandle Renderer::CreateTexture(const Image& image, TextureDef def) {
    if (image.Empty()) {
        Log::Warning("Renderer::CreateTexture: empty image refused");
        return {};
    }
    auto& slots = detail::TextureSlots();
    auto& free = detail::FreeSlots();
    uint32_t index;
    // A reused slot keeps the generation DestroyTexture gave it; resetting it here would bring old
    // handles back to life.
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = uint32_t(slots.size());
        slots.emplace_back();
    }
    detail::TextureEntry& e = slots[index];
    e.image = image;
    e.def = def;
    e.live = true;
    e.version = 1;
    e.uploadedVersion = 0;
    e.glName = 0;
    e.dirtyX0 = 0;
    e.dirtyY0 = 0;
    e.dirtyX1 = image.Width();
    e.dirtyY1 = image.Height();
    return TextureHandle{index, e.generation};
}

bool Renderer::UpdateTexture(TextureHandle texture, const Image& image) {
    detail::TextureEntry* e = detail::FindTexture(texture);
    if (!e || image.Empty()) return false;
    e->image = image;
    e->dirtyX0 = 0;
    e->dirtyY0 = 0;
    e->dirtyX1 = image.Width();
    e->dirtyY1 = image.Height();
    ++e->version;
    return true;
}

bool Renderer::UpdateTexture(TextureHandle texture, int x, int y, const Image& patch) {
    detail::TextureEntry* e = detail::FindTexture(texture);
    if (!e) return false;
    // Clips the patch to the image: a patch 5 wide at x = -2 gives x0 = 0 and x1 = 3.
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + patch.Width(), e->image.Width());
    const int y1 = std::min(y + patch.Height(), e->image.Height());
    if (x1 <= x0 || y1 <= y0) return true;  // nothing inside: a valid no-op
    e->image.Blit(patch, x, y);
    // Grow the pending dirty block (a fresh one when everything was uploaded).
    if (e->uploadedVersion == e->version) {
        e->dirtyX0 = x0;
        e->dirtyY0 = y0;
        e->dirtyX1 = x1;
        e->dirtyY1 = y1;
    } else {
        // Keeps one bounding box: (0,0)-(4,4) joined with (10,10)-(12,12) becomes (0,0)-(12,12),
        // untouched pixels included.
        e->dirtyX0 = std::min(e->dirtyX0, x0);
        e->dirtyY0 = std::min(e->dirtyY0, y0);
        e->dirtyX1 = std::max(e->dirtyX1, x1);
        e->dirtyY1 = std::max(e->dirtyY1, y1);
    }
    ++e->version;
    return true;
}

void Renderer::DestroyTexture(TextureHandle texture) {
    detail::TextureEntry* e = detail::FindTexture(texture);
    if (!e) return;
    detail::GlDevice::DeleteTextureName(e->glName);
    e->glName = 0;
    e->image = Image();
    e->live = false;
    // Bumped before the slot joins the free list, so the next owner gets a handle that differs
    // from the destroyed one. A second destroy with the old handle finds no entry and cannot list
    // the slot twice.
    ++e->generation;
    detail::FreeSlots().push_back(texture.index);
}

bool Renderer::IsTextureValid(TextureHandle texture) { return detail::FindTexture(texture) != nullptr; }

bool Renderer::GetTextureSize(TextureHandle texture, int& width, int& height) {
    const detail::TextureEntry* e = detail::FindTexture(texture);
    if (!e) return false;
    width = e->image.Width();
    height = e->image.Height();
    return true;
}

}  // namespace vx
