#pragma once
// The weather's authored look, shared by the campaign maps and the sandbox maps: the sun, the
// star field, the daytime colours and skies of a weather manager, the rain and fog effects on
// the strategy camera for levels 1 to 4, and the first-person rain and fog templates.

namespace vx {
class GameObject;
class Scene;
}  // namespace vx

class WeatherManager;

namespace content::looks {

inline constexpr const char* kFpsRainTemplate = "Effect_FpsRain";
inline constexpr const char* kFpsFogTemplate = "Effect_FpsFog";

// Adds the scene's "Sun", "Stars" and weather manager (the sandbox's, with its buttons' texts,
// when `sandbox`; else the campaign's) with its colours, skies, star field, camera effects
// (children of `cameraObject`, hidden) and first-person templates. Returns the manager.
WeatherManager* DressWeather(vx::Scene& scene, vx::GameObject* cameraObject, bool sandbox);

}  // namespace content::looks
