#pragma once
// "Scene_RateGame": the rating prompt between a level and the next scene (rate now, later,
// never), and the game's service settings (content/data/services.json): the advertising ids
// and the project page the "rate now" answer opens (none while it is empty).

#include "engine/platform/Status.h"

#include <string>

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kRateGameScene = "Scene_RateGame";

struct ServiceSettings {
    std::string adGameId = "4817259";
    std::string interstitialId = "Interstitial_Camp";
    std::string rewardedId = "Rewarded_Camp";
    bool adTestMode = false;
    std::string projectPage;  // empty: rating opens no page
};

// Reads a settings file; errors name file, line and field.
vx::Status LoadServiceSettings(const std::string& file, ServiceSettings& out);
// The built-in settings, read once (a bad file is logged and leaves the defaults).
const ServiceSettings& Services();

void BuildRateGameScene(vx::Scene& scene);
void RegisterRateGameScene();

}  // namespace content
