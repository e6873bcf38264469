/*
 * Puts a named picture on a UI image, either as a texture from the installed source or as a flat
 * colour computed from the name. Show picks between the two and stores the name in a small
 * component on the image's object, which Shown reads back. The colour comes from keywords in the
 * lowercased name plus a hash, so no table of names is needed.
 */
#include "game/deployment/Pictures.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>

namespace {

// Remembers the name of the picture an image shows.
class PictureName : public vx::Behaviour {
public:
    std::string _Picture;
};

std::string Lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values other
    // than EOF.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

uint32_t Hash(const std::string& s) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return h;
}

// h * 6 selects one of six hue sectors; a hue slightly above 1 wraps, as 1.03 gives 6.18 and so
// sector 0.
vx::Color FromHsv(float h, float s, float v) {
    const float c = v * s, x = c * (1.0f - std::abs(std::fmod(h * 6.0f, 2.0f) - 1.0f)), m = v - c;
    float r = 0, g = 0, b = 0;
    switch (static_cast<int>(h * 6.0f) % 6) {
        case 0: r = c, g = x; break;
        case 1: r = x, g = c; break;
        case 2: g = c, b = x; break;
        case 3: g = x, b = c; break;
        case 4: r = x, b = c; break;
        default: r = c, b = x; break;
    }
    return {r + m, g + m, b + m, 1.0f};
}

}  // namespace

namespace pictures {

bool IsGrey(const std::string& picture) {
    const std::string l = Lower(picture);
    return l.find("_gray") != std::string::npos || l.find("gray") + 4 == l.size();
}

vx::Color ColorOf(const std::string& picture) {
    // No name gives zero alpha, so the image turns invisible.
    if (picture.empty()) return {1.0f, 1.0f, 1.0f, 0.0f};
    const std::string l = Lower(picture);
    const bool grey = IsGrey(picture);
    // Hashing stops before "gray", so "SwordGray" starts from the same colour as "Sword".
    const uint32_t h = Hash(grey ? l.substr(0, l.find("gray")) : l);
    vx::Color c;
    // The first matching keyword wins: a name with both "background" and "roman" is parchment.
    if (l.find("background") != std::string::npos) {
        c = {0.86f, 0.80f, 0.66f, 1.0f};  // parchment
    } else if (l.find("coin") != std::string::npos) {
        c = {1.0f, 0.78f, 0.18f, 1.0f};
    } else if (l.find("roman") != std::string::npos) {
        // The low hash byte moves the hue within 0.95 to 1.03, around red; the next byte sets
        // brightness from 0.55 to 0.95.
        c = FromHsv(0.95f + 0.08f * ((h & 0xff) / 255.0f), 0.75f, 0.55f + 0.4f * (((h >> 8) & 0xff) / 255.0f));
    } else if (l.find("barbarian") != std::string::npos) {
        c = FromHsv(0.22f + 0.12f * ((h & 0xff) / 255.0f), 0.6f, 0.45f + 0.4f * (((h >> 8) & 0xff) / 255.0f));
    } else {
        c = FromHsv((h & 0xffff) / 65535.0f, 0.45f, 0.8f);
    }
    if (c.r > 1.0f) c.r -= 1.0f;
    if (grey) {
        // Weighted brightness, then darkened: a grey coin gives 0.3 + 0.46 + 0.02 = 0.78, times
        // 0.8 = 0.62.
        const float y = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
        c = {y * 0.8f, y * 0.8f, y * 0.8f, 1.0f};
    }
    return c;
}

namespace {
PictureSource& Source() {
    static PictureSource source;
    return source;
}
}  // namespace

void SetPictureSource(PictureSource source) { Source() = std::move(source); }

void Show(const vx::Ref<vx::UiImage>& image, const std::string& picture) {
    vx::UiImage* img = image.Get();
    if (!img) return;
    DrawnPicture drawn;
    if (!picture.empty() && Source() && Source()(picture, drawn) && drawn.texture) {
        img->texture = drawn.texture;
        img->uvRect = drawn.uvRect;
        // White tint, so a swatch colour set earlier does not stain the texture.
        img->color = {1.0f, 1.0f, 1.0f, 1.0f};
    } else {
        // Clears the earlier texture, which would otherwise show through the swatch.
        img->texture = {};
        img->uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
        img->color = ColorOf(picture);
    }
    PictureName* name = img->GetGameObject().GetComponent<PictureName>();
    if (!name) name = img->GetGameObject().AddComponent<PictureName>();
    name->_Picture = picture;
}

std::string Shown(const vx::Ref<vx::UiImage>& image) {
    const vx::UiImage* img = image.Get();
    if (!img) return {};
    const PictureName* name = img->GetGameObject().GetComponent<PictureName>();
    return name ? name->_Picture : std::string();
}

}  // namespace pictures
