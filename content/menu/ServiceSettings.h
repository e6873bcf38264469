#pragma once
// The game's service settings (content/data/services.json): its id and placements with the
// advertising stand-in, and the project page the rating prompt's "rate now" opens (none while
// it is empty).

#include "engine/platform/Status.h"

#include <string>

namespace content {

struct ServiceSettings {
    std::string adGameId = "4817259";              // decimal digits
    std::string interstitialId = "Interstitial_Camp";
    std::string rewardedId = "Rewarded_Camp";
    bool adTestMode = false;
    std::string projectPage;                       // empty: rating opens no page
};

// Reads a settings file; errors name file, line and field.
vx::Status LoadServiceSettings(const std::string& file, ServiceSettings& out);
// The built-in settings, read once (a bad file is logged and leaves the defaults).
const ServiceSettings& Services();

}  // namespace content
