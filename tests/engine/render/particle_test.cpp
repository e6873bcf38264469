#include "engine/core/Scene.h"
#include "engine/render/ParticleEmitter.h"
#include "engine/render/Renderer.h"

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
    EXPECT_NEAR(e->GetParticles()[0].position.y, -0.0981f, 1e-4f);
    EXPECT_FALSE(e->IsPlaying());  // duration reached
    EXPECT_TRUE(e->IsAlive());
    for (int i = 0; i < 5; ++i) e->Simulate(0.1f);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_FALSE(e->IsAlive());
}

TEST_F(Particles, RateEmitsOverTimeWithinTheBudget) {
    e->rateOverTime = 100;
    e->startLifetime = 10;
    e->maxParticles = 30;
    e->Play();
    e->Simulate(0.105f);
    EXPECT_EQ(e->GetParticleCount(), 10);
    e->Simulate(1.0f);
    EXPECT_EQ(e->GetParticleCount(), 30);
    QualitySettings::SetQualityLevel(0);  // a quarter of the particles at quality 0
    EXPECT_EQ(e->GetMaxParticlesAtQuality(), 7);
    e->Clear();
    e->Emit(100);
    EXPECT_EQ(e->GetParticleCount(), 7);
}

TEST_F(Particles, ColourAndSizeFollowAge) {
    e->startColor = Color{1, 0, 0, 1};
    e->endColor = Color{0, 0, 1, 0};
    e->startSize = 1;
    e->endSize = 3;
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
    for (int i = 0; i < 30; ++i) scene.Step(0.02f);
    EXPECT_EQ(e->GetParticleCount(), 3);  // paused game, frozen effect
    scene.GetTime().timeScale = 1.0f;
    for (int i = 0; i < 30; ++i) scene.Step(0.02f);
    EXPECT_EQ(scene.Find("Fx"), nullptr);
}

TEST_F(Particles, SeededEmittersRepeatAndDoNotShareTheirSequence) {
    auto run = [&](uint32_t seed) {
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
