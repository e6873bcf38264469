#pragma once
// Weather of the battle scenes: the time of day, fog level and rain level kept in SavedValues
// (_LevelDayTime 0..3, _LevelFog 0..4, _LevelRain 0..4) turned into the scene's sky, sun
// colour, ambient light, distance fog and the fog and rain effects riding on the strategy
// camera. The managers hold no weather of their own: every SetScene reads the three values
// anew.
//
//   WeatherManager       the shared fields and SetScene
//   LevelWeatherManager  campaign levels: values from the level configuration (LevelSetup)
//   RainLevelActivator   on effect templates: keeps only the object of the current level

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "engine/render/RenderSettings.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class Light;
class Transform;
}  // namespace vx

class WeatherManager : public vx::Behaviour {
    VX_OPERATIONS(WeatherManager, vx::Behaviour, VX_OP(SetScene))

    // ---- sun, ambient and sky per daytime (authored) -------------------------------------
    vx::Ref<vx::Light> _DirectionalLight;  // the first light of the scene, found on each SetScene
    vx::Color _DirectionalAfternoonColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _DirectionalNightColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _DirectionalEveningColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _DirectionalMorningColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _AmbientAfternoonColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _AmbientNightColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _AmbientEveningColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::Color _AmbientMorningColor{0.0f, 0.0f, 0.0f, 1.0f};
    vx::SkyMaterial _DaySkybox;            // serves Afternoon
    vx::SkyMaterial _NightSkybox;
    vx::SkyMaterial _EveningSkybox;
    vx::SkyMaterial _MorningSkybox;
    vx::ObjectRef _StarsObject;            // star field, shown only at night

    // ---- effects (authored) ----------------------------------------------------------------
    std::vector<vx::ObjectRef> _RtsCamFogs;   // strategy camera fog objects, levels 1..4
    std::vector<vx::ObjectRef> _RtsCamRains;  // strategy camera rain objects, levels 1..4
    vx::Template _FpsRainTemplate;            // rain effect of the first-person player
    vx::Template _FpsFogTemplate;             // fog effect of the first-person player

    // Fog colour, density and shown text of a fog level 0..4; false outside.
    struct FogLevel {
        vx::Color color;
        float density;
        const char* text;
    };
    static bool GetFogLevel(int32_t level, FogLevel& out);
    // "0 %" .. "100 %" for levels 0..4; nullptr outside.
    static const char* LevelText(int32_t level);

    // Applies the three stored values to light, sky, ambient, fog and effects.
    virtual void SetScene();
    // When it rains (fog), a copy of the first-person rain (fog) effect becomes a child of
    // pTransform at its position and rotation.
    void AddFpsRainTemplateToTransform(vx::Transform* pTransform);

    // Applies the stored values once when the scene starts.
    void Start() override;
};

// The campaign's manager: nothing beyond the shared behaviour. It carries the first-person
// attach operation too, but nothing in a campaign level calls it.
class LevelWeatherManager : public WeatherManager {};

class RainLevelActivator : public vx::Behaviour {
public:
    std::vector<vx::ObjectRef> _RainLevelObjects;  // effect objects for levels 1..4
    bool _IsFog = false;                           // follow the fog level (else the rain level)

    // Keeps the object of the current level and destroys the others.
    void Start() override;
};
