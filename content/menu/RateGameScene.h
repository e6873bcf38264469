#pragma once
// "Scene_RateGame": the rating prompt between a level and the next scene (rate now, later,
// never). The project page "rate now" opens is a service setting (ServiceSettings.h).

namespace vx {
class Scene;
}

namespace content {

inline constexpr const char* kRateGameScene = "Scene_RateGame";

void BuildRateGameScene(vx::Scene& scene);
void RegisterRateGameScene();

}  // namespace content
