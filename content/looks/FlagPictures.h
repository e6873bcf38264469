#pragma once
// The armies' flags, painted in code: the Romans' crimson vexillum with its gold border, laurel
// wreath and eagle over a fringe of gold tassels; the tribes' blue standard with a cream
// triskele in a leather border over a fringe of fur. Painted on the CPU, so they show headless
// too. Names are the armies' flag pictures: "flag_romans", "flag_barbarians" (256 x 192) and
// their "_small" versions (128 x 96).

#include "engine/render/Image.h"
#include "engine/render/Overlay.h"

#include <string_view>

namespace content::looks {

// The painted flag of that picture name; empty for a name that is no flag.
vx::Image FlagImage(std::string_view picture);
// The flag as a texture, painted on first use and kept for the process; null for other names.
vx::TextureHandle FlagTexture(std::string_view picture);

}  // namespace content::looks
