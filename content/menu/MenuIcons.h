#pragma once
// The level selection's small marks, painted in code (they show headless too): a gold crown
// (a level won), crossed swords (the next battle), a padlock (locked) and a gold coin.

#include "engine/render/Overlay.h"

namespace content::menu {

enum class MenuIcon { Crown, Swords, Padlock, Coin };

// The mark as a texture (64 x 64, transparent around it), painted on first use and kept for
// the process.
vx::TextureHandle MenuIconTexture(MenuIcon icon);

}  // namespace content::menu
