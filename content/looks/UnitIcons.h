#pragma once
// Unit icons drawn from the soldiers' own looks: a unit type's soldier template is drawn once,
// three-quarters from the front, into a small texture (and a greyed copy for buttons the
// budget cannot pay for). The deployment buttons show them through the pictures' source.

#include "engine/render/Image.h"
#include "engine/render/Overlay.h"

#include <string>
#include <string_view>

namespace content::looks {

inline constexpr int kUnitIconSize = 128;  // pixels, square

// The unit id behind an icon picture name: "roman_legionary_icon", "..._icon_gray" and
// "..._lightbox" name the unit "roman_legionary" (`grey` tells the greyed one). Empty when the
// name is no icon of a unit of the game's armies.
std::string UnitOfPicture(std::string_view picture, bool* grey = nullptr);

// The icon of a unit type, drawn on first use with the current scene's window (the GL context
// the game draws with) and kept for the process. Null when there is no window to draw with
// (headless runs show swatches) or the unit is unknown. Drawing it leaves the game's random
// sequence, screen size, render resolution and current scene as they were.
vx::TextureHandle UnitIcon(std::string_view unitId, bool grey);

// The picture of a unit icon as drawn (kUnitIconSize square): the figure on a soft
// vignette. Empty when it cannot be drawn.
vx::Image DrawUnitIcon(std::string_view unitId);

// Makes the game's pictures show the drawn unit icons, the painted flags and the scenery icons
// "Scenery_<kind>_icon" of the sandbox catalogue, drawn like the unit icons (idempotent).
void UseUnitIconPictures();

}  // namespace content::looks
