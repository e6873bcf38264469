#pragma once
// Authored pictures by name (unit icons, grey icons, coins, button backgrounds). A picture is
// shown on a UI image as a colour swatch derived from its name - grey variants desaturated,
// coins golden - and the image remembers the name it shows, so code and tests can ask which
// picture is up.

#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <string>

namespace vx {
class UiImage;
}

namespace pictures {

// Shows `picture` on the image; an empty reference is skipped.
void Show(const vx::Ref<vx::UiImage>& image, const std::string& picture);
// The picture last shown on the image through Show; empty when none or no image.
std::string Shown(const vx::Ref<vx::UiImage>& image);
// The swatch colour of a picture name (stable for a name).
vx::Color ColorOf(const std::string& picture);
// True for a name of a greyed picture ("..._gray", "...Gray").
bool IsGrey(const std::string& picture);

}  // namespace pictures
