#pragma once
// Authored pictures by name (unit icons, grey icons, coins, button backgrounds). A picture is
// shown on a UI image as drawn by the picture source, or else as a colour swatch derived from
// its name - grey variants desaturated, coins golden - and the image remembers the name it
// shows, so code and tests can ask which picture is up.

#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/render/Overlay.h"

#include <functional>
#include <string>

namespace vx {
class UiImage;
}

namespace pictures {

// A picture drawn for a name: the texture and the part of it shown.
struct DrawnPicture {
    vx::TextureHandle texture;
    vx::Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};
// Where drawn pictures come from (the content installs one, e.g. unit icons drawn from the
// soldiers' looks): fills `out` and returns true for a name it draws, false otherwise. Names
// it does not draw, and every name while no source is set, show as swatches.
using PictureSource = std::function<bool(const std::string& picture, DrawnPicture& out)>;
void SetPictureSource(PictureSource source);

// Shows `picture` on the image (drawn when the source has it, else its swatch); an empty
// reference is skipped.
void Show(const vx::Ref<vx::UiImage>& image, const std::string& picture);
// The picture last shown on the image through Show; empty when none or no image.
std::string Shown(const vx::Ref<vx::UiImage>& image);
// The swatch colour of a picture name (stable for a name).
vx::Color ColorOf(const std::string& picture);
// True for a name of a greyed picture ("..._gray", "...Gray").
bool IsGrey(const std::string& picture);

}  // namespace pictures
