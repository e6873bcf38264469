#pragma once
// ResolutionManager: the resolution the battlefield is drawn at, by the graphics quality. The
// scene is drawn at a share of the screen and stretched over it (the on-screen controls keep
// the screen's own resolution):
//
//   quality   0     1      2     3     4
//   share     0.7   0.75   0.8   0.9   1 (the full screen)
//
// Each side is rounded to the nearest pixel, halves to the even one: quality 2 on a 1920 x 1080
// screen draws at 1536 x 864. The share follows the window as it is now, so a desktop window
// that is resized stays sharp.

#include "engine/core/Behaviour.h"

#include <cstdint>

class ResolutionManager : public vx::Behaviour {
public:
    // The share of the screen drawn at a quality level; 0 for a level outside 0..4.
    static float ResolutionFactor(int32_t quality);
    // Sets the rendering resolution for the stored quality (_QualityLevel of SavedValues);
    // another value changes nothing.
    void SetGameResolution();
};
