#pragma once
// TinyScreenCapture: F12 keeps a picture of the screen. The last drawn frame is written as a
// PNG into "Screenshots" in the game's data directory ("Vexilla-1.png", "Vexilla-2.png", ...,
// the first free number) and the notification line says where. In a scene drawn without a
// window there is no picture, and nothing happens.

#include "engine/core/Behaviour.h"

#include <string>

class TinyScreenCapture : public vx::Behaviour {
public:
    void Update() override;

    // The file the next picture goes to (data-directory relative); empty when none can be found.
    static std::string NextPicturePath();
};
