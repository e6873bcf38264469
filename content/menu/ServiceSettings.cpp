/*
 * Reads the advertising and rating settings from a JSON file into a plain struct, and keeps one
 * copy for the whole program, loaded on first use. A file that fails any check costs all its
 * values, not just the bad one.
 */
#include "content/menu/ServiceSettings.h"

#include "engine/core/Log.h"
#include "engine/platform/Json.h"

namespace content {

// Fields are written into `out` as they are read, so after an error it may hold a mix of old and
// new values.
vx::Status LoadServiceSettings(const std::string& file, ServiceSettings& out) {
    vx::JsonDocument doc;
    if (vx::Status st = vx::JsonDocument::Load(file, doc); !st) return st;
    vx::JsonRecord root(doc, "");
    root.OnlyFields({"ads", "rating"});
    vx::JsonRecord ads = root.Child("ads");
    ads.String("game_id", out.adGameId);
    ads.String("interstitial", out.interstitialId);
    ads.String("rewarded", out.rewardedId);
    ads.OptionalBool("test_mode", out.adTestMode);
    ads.OnlyFields({"game_id", "interstitial", "rewarded", "test_mode"});
    if (ads.ok() && (out.adGameId.empty() || out.adGameId.find_first_not_of("0123456789") != std::string::npos))
        ads.Fail("game_id", "must be decimal digits");
    vx::JsonRecord rating = root.Child("rating");
    rating.OptionalString("project_page", out.projectPage);
    rating.OnlyFields({"project_page"});
    // The order decides which error is reported when several records failed.
    for (const vx::JsonRecord* r : {&root, &ads, &rating})
        if (!r->ok()) return r->status();
    return vx::Status::Ok();
}

const ServiceSettings& Services() {
    static const ServiceSettings settings = [] {
        ServiceSettings s;
        if (vx::Status st = LoadServiceSettings(std::string(VX_CONTENT_DIR) + "/services.json", s); !st) {
            vx::Log::Error("service settings: " + st.error());
            // Drops whatever the failed load had already written.
            s = ServiceSettings{};
        }
        return s;
    }();
    return settings;
}

}  // namespace content
