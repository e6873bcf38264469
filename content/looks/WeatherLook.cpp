// The weather's look: sun, stars, skies and colours per daytime, and the rain and fog effects.
#include "content/looks/WeatherLook.h"
#include "content/looks/Lcg.h"

#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleEmitter.h"
#include "game/sandbox/LevelWeatherManager.h"
#include "game/sandbox/SandboxWeatherManager.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace content::looks {
namespace {


// Builds everything the weather needs to be seen: a sun, a dome of stars, and the rain and fog
// emitters at four strengths. DressWeather creates these objects, adds the sandbox or the level
// weather manager, and hands it the colours, the skies and references to the effects. The camera
// effects are built at once as inactive children of the camera, while the first-person ones are
// registered as templates and built only when a copy is made. Stars share one static sphere mesh,
// scaled per star, and are unlit so that the dim night light does not darken them.
vx::GameObject* Star(vx::Scene& scene, vx::GameObject* parent, vx::Vec3 position, float size) {
    static const vx::MeshPtr mesh = vx::MakeMesh(vx::MeshBuilder::Sphere(1.0f, 10, 6));
    vx::GameObject* o = scene.CreateObject("Star", parent);
    o->GetTransform().SetPosition(position);
    o->GetTransform().SetLocalScale(vx::Vec3(size));
    auto* r = o->AddComponent<vx::MeshRenderer>(mesh, vx::Color{1, 1, 0.92f, 1});
    r->unlit = true;
    r->castShadows = false;
    return o;
}

// The object is switched off before the emitter is added, so an effect starts out inactive and
// stays so until something activates it. The emitter is returned for the caller to tune.
vx::ParticleEmitter* Effect(vx::Scene& scene, vx::GameObject* camera, std::string name) {
    vx::GameObject* o = scene.CreateObject(std::move(name), camera);
    o->SetActive(false);
    return o->AddComponent<vx::ParticleEmitter>();
}

// The first-person rain and fog: four levels each, of which RainLevelActivator keeps the
// current one when a copy starts.
void RegisterFirstPersonEffects() {
    // The registry is shared by all scenes, so the templates are registered once per process,
    // however many scenes are dressed.
    static bool done = false;
    if (done) return;
    done = true;
    for (const bool fog : {false, true}) {
        const std::string name = fog ? kFpsFogTemplate : kFpsRainTemplate;
        // `name` and `fog` are captured by value because the builder runs later, when the loop's
        // variables are gone.
        vx::TemplateRegistry::Register(name, [name, fog](vx::Scene& scene) {
            vx::GameObject* root = scene.CreateObject(name);
            auto* activator = root->AddComponent<RainLevelActivator>();
            activator->_IsFog = fog;
            for (int level = 1; level <= 4; ++level) {
                vx::GameObject* o = scene.CreateObject(name + std::to_string(level), root);
                auto* e = o->AddComponent<vx::ParticleEmitter>();
                if (fog) {
                    e->shape = vx::EmitterShape::Sphere;
                    e->shapeRadius = 14.0f;
                    e->rateOverTime = 4.0f * float(level);
                    // At 4 particles per second per level and a life of 9 seconds, 36 per level
                    // would be alive, so this cap of 30 per level sets the density. Raising the
                    // rate alone would not thicken the fog.
                    e->maxParticles = 30 * level;
                    e->startSpeed = 0.3f;
                    e->startLifetime = 9.0f;
                    e->startSize = 9.0f;
                    e->endSize = 13.0f;
                    e->startColor = {0.86f, 0.87f, 0.9f, 0.08f + 0.03f * level};
                    e->endColor = {0.86f, 0.87f, 0.9f, 0.0f};
                } else {
                    o->GetTransform().SetLocalPosition({0.0f, 8.0f, 6.0f});
                    // Tips the emitter's forward axis downwards so the drops fall. In their 0.6
                    // seconds they cover 18 units, enough to pass from 8 above the root to below
                    // it.
                    o->GetTransform().SetLocalRotation(vx::Euler(90.0f, 0.0f, 0.0f));
                    e->shape = vx::EmitterShape::Box;
                    e->boxSize = {24.0f, 24.0f, 1.0f};
                    // Grows with the square of the level: 150, 600, 1350 and 2400 per second. With
                    // a life of 0.6 seconds level 4 holds about 1440 drops, under its cap of 2500.
                    e->rateOverTime = 150.0f * float(level * level);
                    e->maxParticles = 500 * level + 500;
                    e->startSpeed = 30.0f;
                    e->startLifetime = 0.6f;
                    e->startSize = e->endSize = 0.04f;
                    e->startColor = e->endColor = {0.78f, 0.82f, 0.92f, 0.35f + 0.1f * level};
                    e->renderMode = vx::ParticleRenderMode::Stretched;
                    e->lengthScale = 0.03f;
                }
                // Seeds are 301 to 304 for rain and 401 to 404 for fog, while the camera effects
                // use 101 to 104 and 201 to 204, so no two emitters repeat each other's pattern.
                e->SetRandomSeed((fog ? 400u : 300u) + uint32_t(level));
                // Pushed in level order, so level n sits at index n - 1.
                activator->_RainLevelObjects.push_back(o->GetRef());
            }
            return root;
        });
    }
}

}  // namespace

// `cameraObject` becomes the parent of the camera effects, so they move with it. `sandbox` only
// chooses the manager's class; both kinds get the same look through the base pointer.
WeatherManager* DressWeather(vx::Scene& scene, vx::GameObject* cameraObject, bool sandbox) {
    vx::GameObject* sun = scene.CreateObject("Sun");
    sun->GetTransform().SetRotation(vx::Euler(48.0f, -35.0f, 0.0f));
    sun->AddComponent<vx::Light>();

    vx::GameObject* stars = scene.CreateObject("Stars");
    // A generator of its own with a fixed seed gives the same sky each time and leaves the game's
    // random sequence alone. Each star takes yaw, pitch and size in that order; an extra draw
    // would shift all the stars after it.
    Lcg rng{97u};
    for (int i = 0; i < 160; ++i) {
        const float yaw = rng.Range(0.0f, 6.2831853f), pitch = rng.Range(0.12f, 1.45f);
        // A unit vector, so each star lies exactly 650 from the origin. The pitch runs from about
        // 7 to 83 degrees, which keeps stars off the horizon and away from the point straight
        // overhead.
        const vx::Vec3 d(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
        Star(scene, stars, d * 650.0f, rng.Range(0.8f, 1.8f));
    }
    stars->SetActive(false);

    WeatherManager* w = nullptr;
    if (sandbox)
        w = scene.CreateObject("SandboxWeatherManager")->AddComponent<SandboxWeatherManager>();
    else
        w = scene.CreateObject("LevelWeatherManager")->AddComponent<LevelWeatherManager>();
    w->_DirectionalAfternoonColor = {1.0f, 0.96f, 0.88f, 1};
    w->_DirectionalNightColor = {0.30f, 0.36f, 0.58f, 1};
    w->_DirectionalEveningColor = {1.0f, 0.62f, 0.36f, 1};
    w->_DirectionalMorningColor = {1.0f, 0.86f, 0.72f, 1};
    w->_AmbientAfternoonColor = {0.40f, 0.42f, 0.48f, 1};
    w->_AmbientNightColor = {0.10f, 0.12f, 0.22f, 1};
    w->_AmbientEveningColor = {0.38f, 0.30f, 0.32f, 1};
    w->_AmbientMorningColor = {0.38f, 0.38f, 0.42f, 1};
    w->_NightSkybox.topColor = {0.01f, 0.02f, 0.06f, 1};
    w->_NightSkybox.horizonColor = {0.06f, 0.08f, 0.16f, 1};
    w->_NightSkybox.bottomColor = {0.03f, 0.03f, 0.05f, 1};
    w->_NightSkybox.sunDiscColor = {0.85f, 0.88f, 1.0f, 1};
    w->_NightSkybox.sunSize = 1.5f;
    // Fields not set here, such as the evening's bottom colour or the morning's sun disc, keep the
    // values the manager was created with.
    w->_EveningSkybox.topColor = {0.22f, 0.26f, 0.52f, 1};
    w->_EveningSkybox.horizonColor = {0.98f, 0.56f, 0.30f, 1};
    w->_EveningSkybox.sunDiscColor = {1.0f, 0.7f, 0.4f, 1};
    w->_MorningSkybox.topColor = {0.36f, 0.56f, 0.86f, 1};
    w->_MorningSkybox.horizonColor = {0.96f, 0.82f, 0.68f, 1};
    w->_StarsObject = stars;

    // Camera effects for levels 1 to 4: rain streaks falling in front of the camera, and
    // drifting banks of mist.
    for (int level = 1; level <= 4; ++level) {
        vx::ParticleEmitter* rain = Effect(scene, cameraObject, "RtsCamRain" + std::to_string(level));
        rain->GetTransform().SetLocalPosition({0.0f, 12.0f, 40.0f});
        // A world rotation, unlike the local position above, so the rain is aimed straight down
        // whatever tilt the camera has at this moment.
        rain->GetTransform().SetRotation(vx::Euler(90.0f, 0.0f, 0.0f));
        rain->shape = vx::EmitterShape::Box;
        rain->boxSize = {90.0f, 60.0f, 1.0f};
        rain->rateOverTime = 400.0f * float(level * level);
        // Up to level 3 the cap leaves room: 3600 per second for 1.1 seconds is 3960 drops against
        // 4000. At level 4 the rate would give 7040, so the cap of 5000 decides.
        rain->maxParticles = 1000 * level + 1000;
        rain->startSpeed = 45.0f;
        rain->startLifetime = 1.1f;
        rain->startSize = 0.06f;
        rain->endSize = 0.06f;
        rain->startColor = rain->endColor = {0.78f, 0.82f, 0.92f, 0.35f + 0.1f * level};
        rain->renderMode = vx::ParticleRenderMode::Stretched;
        rain->lengthScale = 0.03f;
        rain->SetRandomSeed(100u + uint32_t(level));
        w->_RtsCamRains.push_back(rain->GetGameObject().GetRef());

        vx::ParticleEmitter* fog = Effect(scene, cameraObject, "RtsCamFog" + std::to_string(level));
        fog->GetTransform().SetLocalPosition({0.0f, -20.0f, 70.0f});
        fog->shape = vx::EmitterShape::Sphere;
        fog->shapeRadius = 55.0f;
        fog->rateOverTime = 6.0f * float(level);
        // A third of the cap appears at once. From the rate alone, level 1 would need 10 seconds
        // to reach its 60 particles, and the mist would thicken slowly from nothing.
        fog->burstCount = 20 * level;
        fog->maxParticles = 60 * level;
        fog->startSpeed = 0.6f;
        fog->startLifetime = 12.0f;
        fog->startSize = 22.0f;
        fog->endSize = 30.0f;
        fog->startColor = {0.86f, 0.87f, 0.9f, 0.10f + 0.03f * level};
        fog->endColor = {0.86f, 0.87f, 0.9f, 0.0f};
        fog->SetRandomSeed(200u + uint32_t(level));
        w->_RtsCamFogs.push_back(fog->GetGameObject().GetRef());
    }
    w->_FpsRainTemplate = vx::Template(kFpsRainTemplate);
    w->_FpsFogTemplate = vx::Template(kFpsFogTemplate);
    // The first call registers both templates; later calls return at once.
    RegisterFirstPersonEffects();
    return w;
}

}  // namespace content::looks
