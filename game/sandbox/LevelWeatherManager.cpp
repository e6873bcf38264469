/*
 * Turns the stored daytime, fog level and rain level into renderer settings, a sun colour and
 * switched effect objects. SetScene can be repeated after a change, as ShowOnly and the hiding of
 * the stars first undo what an earlier run switched on. For first person,
 * AddFpsRainTemplateToTransform attaches copies of the effect templates, and a RainLevelActivator
 * on such a copy cuts it down to the current level.
 */
#include "game/sandbox/LevelWeatherManager.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "game/core/LevelConfiguration.h"
#include "game/core/SavedValues.h"

namespace {
// The highest effect level. The fog table needs one row more than this, since level 4 reads
// kLevels[4].
constexpr int32_t kEffectLevels = 4;

void ShowOnly(const std::vector<vx::ObjectRef>& objects, int32_t level) {
    for (const vx::ObjectRef& ref : objects)
        if (vx::GameObject* o = ref.Get()) o->SetActive(false);
    // Levels count from 1 and the list from 0: level 3 shows objects[2]. Level 0 or one past the
    // list leaves all of them off.
    if (level > 0 && level <= int32_t(objects.size()))
        if (vx::GameObject* o = objects[static_cast<size_t>(level - 1)].Get()) o->SetActive(true);
}
}  // namespace

bool WeatherManager::GetFogLevel(int32_t level, FogLevel& out) {
    static const FogLevel kLevels[] = {
        {{0.0f, 0.7765689f, 1.0f, 1.0f}, 0.001f, "0 %"},  // a thin blue haze, not a clear view
        {{0.8113208f, 0.8113208f, 0.8113208f, 1.0f}, 0.0012f, "25 %"},
        {{0.8113208f, 0.8113208f, 0.8113208f, 1.0f}, 0.0025f, "50 %"},
        {{0.8113208f, 0.8113208f, 0.8113208f, 1.0f}, 0.0037f, "75 %"},
        {{0.8f, 0.8f, 0.8f, 1.0f}, 0.0055f, "100 %"},
    };
    if (level < 0 || level > kEffectLevels) return false;
    out = kLevels[level];
    return true;
}

const char* WeatherManager::LevelText(int32_t level) {
    FogLevel f;
    return GetFogLevel(level, f) ? f.text : nullptr;
}

void WeatherManager::Start() { SetScene(); }

void WeatherManager::SetScene() {
    vx::Scene& scene = GetScene();
    vx::RenderSettings& look = scene.GetOrCreateSystem<vx::Renderer>().Settings();

    // 1. The sun, and the stars hidden until the daytime says otherwise.
    _DirectionalLight = scene.FindObjectOfType<vx::Light>();
    if (vx::GameObject* stars = _StarsObject.Get()) stars->SetActive(false);

    // 2. Sky, sun colour, ambient light and stars by the time of day.
    const vx::SkyMaterial* sky = nullptr;
    vx::Color sun{}, ambient{};
    bool night = false;
    using Daytime = LevelConfiguration::Daytime;
    switch (static_cast<Daytime>(SavedValues::_LevelDayTime)) {
        case Daytime::Afternoon: sky = &_DaySkybox, sun = _DirectionalAfternoonColor, ambient = _AmbientAfternoonColor; break;
        case Daytime::Night: sky = &_NightSkybox, sun = _DirectionalNightColor, ambient = _AmbientNightColor, night = true; break;
        case Daytime::Evening: sky = &_EveningSkybox, sun = _DirectionalEveningColor, ambient = _AmbientEveningColor; break;
        case Daytime::Morning: sky = &_MorningSkybox, sun = _DirectionalMorningColor, ambient = _AmbientMorningColor; break;
        default: break;  // any other value leaves sky, sun and ambient as they were
    }
    // The sky pointer also tells whether the daytime was known; without this test an unknown one
    // would put the blank sun and ambient colours over the scene's look.
    if (sky != nullptr) {
        look.sky = *sky;
        look.sunColor = sun;  // used when the scene has no light
        if (vx::Light* light = _DirectionalLight.Get()) light->color = sun;
        look.ambientColor = ambient;
        if (night)
            if (vx::GameObject* stars = _StarsObject.Get()) stars->SetActive(true);
    }

    // 3. Distance fog, exponential squared.
    FogLevel fog;
    // Level 0 is a row of the table too, so distance fog is on even then, while ShowOnly below
    // shows no fog object.
    if (GetFogLevel(SavedValues::_LevelFog, fog)) {
        look.fog = true;
        look.fogMode = vx::FogMode::ExponentialSquared;
        look.fogColor = fog.color;
        // The share of an object's own colour left at distance d is exp(-(density * d)^2): at 400
        // units level 2 (0.0025) leaves about 37 %, level 4 (0.0055) under 1 %.
        look.fogDensity = fog.density;
    }

    // 4. - 5. The camera effects of the current levels.
    ShowOnly(_RtsCamFogs, SavedValues::_LevelFog);
    ShowOnly(_RtsCamRains, SavedValues::_LevelRain);
}

void WeatherManager::AddFpsRainTemplateToTransform(vx::Transform* pTransform) {
    if (pTransform == nullptr) return;
    auto attach = [&](const vx::Template& effect) {
        vx::GameObject* o =
            vx::Instantiate(GetScene(), effect, pTransform->GetPosition(), pTransform->GetRotation(), &pTransform->GetGameObject());
        (void)o;
    };
    if (SavedValues::_LevelRain > 0) attach(_FpsRainTemplate);
    if (SavedValues::_LevelFog > 0) attach(_FpsFogTemplate);
}

void RainLevelActivator::Start() {
    const int32_t level = _IsFog ? SavedValues::_LevelFog : SavedValues::_LevelRain;
    ShowOnly(_RainLevelObjects, level);
    for (size_t i = 0; i < _RainLevelObjects.size(); ++i) {
        vx::GameObject* o = _RainLevelObjects[i].Get();
        // Tests the object's own flag, which ShowOnly has just set: with four objects at level 2,
        // the second stays and the other three are destroyed; at level 0 all go. A later change of
        // level cannot bring them back.
        if (o && !o->IsActiveSelf()) GetScene().Destroy(o);
    }
}
