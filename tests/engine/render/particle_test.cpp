/*
 * Steps a particle emitter with fixed time steps and compares particle positions, colours, sizes
 * and counts with hand-computed values; nothing is drawn. The fixture supplies a scene, one object
 * and a seeded emitter, and each test sets the emitter's fields before it emits. Most tests call
 * Simulate directly, while one goes through the scene's step to include time scaling and object
 * destruction. The quality level is process-wide and limits the particle budget, so the fixture
 * sets it before and after each test.
 */
#include "engine/core/Scene.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/terrain/TerrainData.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

namespace vx {
namespace {

class Particles : public ::testing::Test {
protected:
    void SetUp() override {
        QualitySettings::SetQualityLevel(4);
        obj = scene.CreateObject("Fx");
        e = obj->AddComponent<ParticleEmitter>();
        e->SetRandomSeed(42);
    }
    void TearDown() override { QualitySettings::SetQualityLevel(4); }
    Scene scene{"Particles"};
    GameObject* obj = nullptr;
    // Valid only while the scene keeps the object. Once a finished effect has been destroyed,
    // neither pointer may be read.
    ParticleEmitter* e = nullptr;
};

TEST_F(Particles, BurstGravityAndLifetime) {
    e->rateOverTime = 0;
    e->burstCount = 5;
    e->startSpeed = 0;
    e->gravityModifier = 1.0f;
    e->startLifetime = 0.5f;
    e->looping = false;
    e->duration = 0.1f;
    e->Play();
    ASSERT_EQ(e->GetParticleCount(), 5);
    e->Simulate(0.1f);
    // v = -0.981 after one step; moved by v * dt.
    EXPECT_NEAR(e->GetParticles()[0].velocity.y, -0.981f, 1e-4f);
    // Velocity is advanced before position; the other order would leave y at 0 after the first
    // step.
    EXPECT_NEAR(e->GetParticles()[0].position.y, -0.0981f, 1e-4f);
    EXPECT_FALSE(e->IsPlaying());  // duration reached
    EXPECT_TRUE(e->IsAlive());
    // Total age becomes 0.6, a whole step past the 0.5 lifetime, so rounding can't keep a particle
    // alive.
    for (int i = 0; i < 5; ++i) e->Simulate(0.1f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_FALSE(e->IsAlive());
}

TEST_F(Particles, RateEmitsOverTimeWithinTheBudget) {
    e->rateOverTime = 100;
    e->startLifetime = 10;
    e->maxParticles = 30;
    e->Play();
    // 100 * 0.105 = 10.5, of which 10 whole particles appear; the half keeps the count clear of a
    // rounding edge.
    e->Simulate(0.105f);
    EXPECT_EQ(e->GetParticleCount(), 10);
    e->Simulate(1.0f);
    EXPECT_EQ(e->GetParticleCount(), 30);
    QualitySettings::SetQualityLevel(0);  // a quarter of the particles at quality 0
    // 30 / 4 = 7.5, rounded down.
    EXPECT_EQ(e->GetMaxParticlesAtQuality(), 7);
    // Empties the 30 live particles, so that the count afterwards shows Emit itself stopping at
    // the smaller budget.
    e->Clear();
    e->Emit(100);
    EXPECT_EQ(e->GetParticleCount(), 7);
}

TEST_F(Particles, ColourAndSizeFollowAge) {
    e->startColor = Color{1, 0, 0, 1};
    e->endColor = Color{0, 0, 1, 0};
    e->startSize = 1;
    e->endSize = 3;
    // Made by hand, so no simulation is needed: age 1 of 2 is halfway, giving size 1 + (3 - 1) *
    // 0.5 = 2.
    ParticleEmitter::Particle p;
    p.lifetime = 2;
    p.age = 1;
    const Color c = e->ColorOf(p);
    EXPECT_FLOAT_EQ(c.r, 0.5f);
    EXPECT_FLOAT_EQ(c.b, 0.5f);
    EXPECT_FLOAT_EQ(c.a, 0.5f);
    EXPECT_FLOAT_EQ(e->SizeOf(p), 2.0f);
}

TEST_F(Particles, ConeEmitsWithinItsAngleAlongTheObjectsForward) {
    obj->GetTransform().SetRotation(Euler(0, 90, 0));  // forward = +X
    e->rateOverTime = 0;
    e->coneAngle = 20;
    e->startSpeed = 2;
    e->Emit(200);
    for (const auto& p : e->GetParticles()) {
        EXPECT_NEAR(Length(p.velocity), 2.0f, 1e-4f);
        EXPECT_LE(Angle(p.velocity, Vec3(1, 0, 0)), 20.0f + 1e-3f);
    }
}

TEST_F(Particles, SceneAdvancesThemInScaledTimeAndDestroysFinishedEffects) {
    e->rateOverTime = 0;
    e->burstCount = 3;
    e->startLifetime = 0.2f;
    e->looping = false;
    e->duration = 0.01f;
    e->destroyWhenDone = true;
    e->Play();
    scene.GetTime().timeScale = 0.0f;
    // 30 * 0.02 = 0.6 seconds, three times the lifetime, so unscaled time would have removed the
    // particles.
    for (int i = 0; i < 30; ++i) scene.Step(0.02f);
    EXPECT_EQ(e->GetParticleCount(), 3);  // paused game, frozen effect
    scene.GetTime().timeScale = 1.0f;
    for (int i = 0; i < 30; ++i) scene.Step(0.02f);
    // Looked up by name because the object behind obj and e is gone by now.
    EXPECT_EQ(scene.Find("Fx"), nullptr);
}

TEST_F(Particles, ShapeRotationAimsTheCone) {
    obj->GetTransform().SetRotation(Euler(0, 90, 0));    // forward = +X ...
    // The pitch turns local forward to up, and the object's yaw about the vertical axis leaves up
    // unchanged.
    e->shapeRotation = Vec3(-90, 0, 0);                   // ... but the cone points up
    e->rateOverTime = 0;
    e->coneAngle = 20;
    e->Emit(100);
    for (const auto& p : e->GetParticles()) EXPECT_LE(Angle(p.velocity, Vec3(0, 1, 0)), 20.0f + 1e-3f);
}

// A spray thrown up from 3 units over ground at 0.5: every drop rises, falls, stops on the
// ground and lies there flat and spread, never below it; the colour holds while they fly (the
// first half of the lifetime) and fades to nothing by its end, when the effect's object goes.
TEST_F(Particles, ASprayFallsLandsOnTheGroundAndFades) {
    obj->GetTransform().SetPosition({0, 3, 0});
    e->playOnEnable = false;
    e->looping = false;
    e->duration = 0.01f;
    e->rateOverTime = 0;
    e->burstCount = 24;
    e->shape = EmitterShape::Cone;
    e->shapeRotation = Vec3(-90, 0, 0);
    e->coneAngle = 40;
    e->startSpeed = 3;
    e->speedVariation = 0.5f;
    e->startLifetime = 3.0f;
    e->startSize = e->endSize = 0.1f;
    e->sizeVariation = 0.5f;
    e->startColor = Color{0.6f, 0.0f, 0.0f, 1.0f};
    e->endColor = Color{0.6f, 0.0f, 0.0f, 0.0f};
    e->fadeStart = 0.5f;
    e->gravityModifier = 1.0f;
    e->landOnGround = true;
    e->groundHeight = 0.5f;
    e->landedSizeScale = 3.0f;
    e->destroyWhenDone = true;
    e->Play();
    ASSERT_EQ(e->GetParticleCount(), 24);
    // Landed drops rest groundOffset above the plane.
    const float ground = 0.5f + e->groundOffset;
    std::vector<float> peak(24, 3.0f);
    float t = 0.0f;
    // Ends before the fade begins at 0.5 * 3.0 = 1.5 seconds. A drop thrown straight up at speed 3
    // needs about 1.1 seconds to reach the ground.
    for (; t < 1.3f; t += 1.0f / 60.0f) {
        e->Simulate(1.0f / 60.0f);
        // Fatal, since the loop below indexes all 24, and peak[i] must keep following the same
        // drop.
        ASSERT_EQ(e->GetParticleCount(), 24);
        for (size_t i = 0; i < 24; ++i) {
            const auto& p = e->GetParticles()[i];
            EXPECT_GE(p.position.y, ground - 1e-5f);
            peak[i] = std::max(peak[i], p.position.y);
            // Opaque in flight (the first half of the lifetime).
            EXPECT_FLOAT_EQ(e->ColorOf(p).a, 1.0f);
        }
    }
    for (size_t i = 0; i < 24; ++i) {
        const auto& p = e->GetParticles()[i];
        EXPECT_GT(peak[i], 3.0f) << "thrown up";
        EXPECT_TRUE(p.landed) << i;
        EXPECT_FLOAT_EQ(p.position.y, ground);
        EXPECT_EQ(p.velocity, Vec3(0.0f));
        // Start and end sizes are equal, so age has no effect and only the drop's own scale and
        // the landed factor remain.
        EXPECT_NEAR(e->SizeOf(p), 0.1f * p.sizeScale * 3.0f, 1e-6f);
        EXPECT_GE(p.sizeScale, 0.5f);
    }
    // Still, and fading: alpha falls to zero over the second half.
    const Vec3 lying = e->GetParticles()[0].position;
    float alpha = 1.0f;
    // Stops just short of the 3 second lifetime. At 2.95 a linear fade leaves 1 - (0.983 - 0.5) /
    // 0.5, about 0.03.
    for (; t < 2.95f; t += 1.0f / 60.0f) {
        e->Simulate(1.0f / 60.0f);
        if (e->GetParticleCount() < 24) break;
        const float a = e->ColorOf(e->GetParticles()[0]).a;
        EXPECT_LE(a, alpha + 1e-6f);
        alpha = a;
    }
    EXPECT_EQ(e->GetParticles()[0].position, lying);
    EXPECT_LT(alpha, 0.1f);
    ParticleEmitter::Particle last;
    last.lifetime = 3.0f;
    last.age = 3.0f;
    EXPECT_FLOAT_EQ(e->ColorOf(last).a, 0.0f);
    for (int i = 0; i < 10; ++i) e->Simulate(1.0f / 60.0f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    // Simulate was called directly, without a scene step, and the object is still readable here,
    // marked for destruction.
    EXPECT_TRUE(obj->IsBeingDestroyed());
}

// Over a terrain the drops stop on the terrain's surface under them, not on the plane.
TEST_F(Particles, DropsLandOnTheTerrainUnderThem) {
    auto data = std::make_shared<TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({40, 10, 40});
    std::vector<float> heights(17 * 17);
    // Heights are fractions of the terrain's vertical size, so 0 to 1 becomes 0 to 10 units.
    for (int z = 0; z < 17; ++z)
        for (int x = 0; x < 17; ++x) heights[size_t(z * 17 + x)] = float(x) / 16.0f;  // rises along +x
    data->SetHeights(0, 0, 17, 17, heights);
    GameObject* t = scene.CreateObject("Terrain");
    // Centres the 40 by 40 terrain on the origin and raises its base to 2.
    t->GetTransform().SetPosition({-20, 2, -20});
    t->AddComponent<Terrain>(data);

    obj->GetTransform().SetPosition({0, 20, 0});
    e->rateOverTime = 0;
    e->shape = EmitterShape::Sphere;
    // With no start speed the drops fall straight down, so x stays within -8 to 8, where the
    // surface runs from 5 to 9.
    e->shapeRadius = 8.0f;
    e->startSpeed = 0.0f;
    e->startLifetime = 10.0f;
    e->gravityModifier = 1.0f;
    e->landOnGround = true;
    e->groundHeight = -100.0f;  // off the terrain only
    e->Emit(30);
    // Three seconds of free fall cover about 44 units, more than the longest drop here.
    for (int i = 0; i < 180; ++i) e->Simulate(1.0f / 60.0f);
    for (const auto& p : e->GetParticles()) {
        ASSERT_TRUE(p.landed);
        // Terrain height at x: 2 + 10 * (x + 20) / 40.
        EXPECT_NEAR(p.position.y, 2.0f + 10.0f * (p.position.x + 20.0f) / 40.0f + e->groundOffset, 0.05f);
        EXPECT_NEAR(e->GroundUnder(p.position), p.position.y - e->groundOffset, 1e-4f);
    }
}

TEST_F(Particles, SeededEmittersRepeatAndDoNotShareTheirSequence) {
    auto run = [&](uint32_t seed) {
        // Without this, index 2 would still be a particle from the previous run.
        e->Clear();
        e->SetRandomSeed(seed);
        e->shape = EmitterShape::Sphere;
        e->shapeRadius = 1;
        e->Emit(3);
        return e->GetParticles()[2].position;
    };
    const Vec3 a = run(5), b = run(5), c = run(6);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace vx
