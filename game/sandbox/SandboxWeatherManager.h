#pragma once
// SandboxWeatherManager: the sandbox's weather. Besides the shared behaviour it has three
// buttons that step the daytime (0..3) and the fog and rain levels (0..4, the fifth level
// only here), and three texts that show the values.

#include "game/sandbox/LevelWeatherManager.h"

#include <array>
#include <string>
#include <vector>

namespace vx {
class Text;
}

class SandboxWeatherManager : public WeatherManager {
    VX_OPERATIONS(SandboxWeatherManager, WeatherManager, VX_OP(ChangeDayTime), VX_OP(ChangeFogLevel),
                  VX_OP(ChangeRainLevel), VX_OP(UpdateTexts))

    vx::Ref<vx::Text> _DayTimeText;
    vx::Ref<vx::Text> _FogText;
    vx::Ref<vx::Text> _RainText;
    // One word per daytime in value order, each in every language (index = language).
    std::array<std::vector<std::string>, 4> _DayTimeLocalizedWords;

    // ---- bound to the weather buttons ------------------------------------------------------
    void ChangeDayTime();    // 0 -> 1 -> 2 -> 3 -> 0
    void ChangeFogLevel();   // 0 -> ... -> 4 -> 0
    void ChangeRainLevel();  // 0 -> ... -> 4 -> 0

    // Shows the daytime word in the current language and the fog and rain percentages.
    void UpdateTexts();
    void SetScene() override;
};
