#pragma once
// RateGameController: the rating prompt scene "Scene_RateGame", shown on the way out of a
// level once five battles are won and the game is not rated. Three answers, one per visit:
// rate now (rated; the project page opens when a setting names one), later (asked again next
// time) and never (rated, never asked again). Every answer continues to the scene the level
// was leading to (LoadLevelFromRateGame).

#include "engine/core/Behaviour.h"
#include "game/frontend/Localization.h"

#include <string>

namespace vx {
class Text;
}
class ScenesController;

class RateGameController : public vx::Behaviour {
    VX_OPERATIONS(RateGameController, vx::Behaviour, VX_OP(RateNow), VX_OP(RateLater), VX_OP(RateNever))

    vx::Ref<ScenesController> _ScenesController;  // set with the scene
    bool _Choosed = false;                        // an answer has been given
    vx::Ref<vx::Text> _RateText;                  // the prompt
    LanguageTexts _AndroidTexts;                  // the prompt in each language
    std::string _StorePage;                       // the project page; empty: none is opened

    // ---- bound to the prompt's buttons ----------------------------------------------------
    void RateNow();
    void RateLater();
    void RateNever();

    void Start() override;

private:
    void Continue();
};
