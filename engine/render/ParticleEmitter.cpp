/*
 * Simulates particles on the CPU: Play and Simulate decide how many to add, Emit caps that at the
 * quality budget, and SpawnOne draws each one's start values from the emitter's own random state.
 * Simulate first ages, moves and lands the live particles, then emits by rate, so new ones stay at
 * their spawn point until the next step. ColorOf and SizeOf derive the look from age without
 * storing it. Enabling registers the emitter with the scene's Renderer.
 */
#include "engine/render/ParticleEmitter.h"

#include "engine/core/Scene.h"
#include "engine/render/Renderer.h"
#include "engine/terrain/TerrainSystem.h"

#include <algorithm>
#include <atomic>

namespace vx {

namespace {
// Distinct default seeds per emitter, independent of the game's random source.
uint32_t NextEmitterSeed() {
    static std::atomic<uint32_t> counter{0x9e3779b9u};
    // Setting the lowest bit rules out a zero seed, on which xorshift would stay at zero forever.
    return counter.fetch_add(0x6d2b79f5u, std::memory_order_relaxed) | 1u;
}
}  // namespace

float ParticleEmitter::Random01() {
    // Zero means not yet seeded. Xorshift never turns a nonzero state into zero, so seeding
    // happens once at most.
    if (rng_ == 0) rng_ = NextEmitterSeed();
    // xorshift32
    rng_ ^= rng_ << 13;
    rng_ ^= rng_ >> 17;
    rng_ ^= rng_ << 5;
    // The top 24 bits fit a float exactly, so the result stays below 1: the largest is 16777215 /
    // 16777216.
    return float(rng_ >> 8) * (1.0f / 16777216.0f);
}

int ParticleEmitter::GetMaxParticlesAtQuality() const {
    const float f = QualitySettings::ParticleFraction(QualitySettings::GetQualityLevel());
    // Any positive limit leaves room for at least one particle: 2 at a fraction of 0.25 truncates
    // to 0 and is raised to 1.
    return maxParticles <= 0 ? 0 : std::max(1, int(float(maxParticles) * f));
}

// Also restarts an emitter that is already playing: the clock and carry reset and the burst fires
// again, while live particles stay.
void ParticleEmitter::Play() {
    playing_ = true;
    playTime_ = 0.0f;
    emitCarry_ = 0.0f;
    if (burstCount > 0) {
        const float f = QualitySettings::ParticleFraction(QualitySettings::GetQualityLevel());
        Emit(std::max(1, int(float(burstCount) * f + 0.5f)));
    }
}

void ParticleEmitter::Stop(bool clear) {
    playing_ = false;
    if (clear) particles_.clear();
}

void ParticleEmitter::SpawnOne(const Mat4& toWorld) {
    Vec3 localPos(0.0f), localDir(0.0f, 0.0f, 1.0f);
    switch (shape) {
        case EmitterShape::Point:
            break;
        case EmitterShape::Sphere: {
            Vec3 d(Random01() * 2.0f - 1.0f, Random01() * 2.0f - 1.0f, Random01() * 2.0f - 1.0f);
            // A sample almost at the centre has no reliable direction, so it goes up.
            d = LengthSq(d) > 1e-6f ? Normalize(d) : Vec3s::Up;
            localDir = d;
            localPos = d * (shapeRadius * Random01());
            break;
        }
        case EmitterShape::Box:
            localPos = Vec3((Random01() - 0.5f) * boxSize.x, (Random01() - 0.5f) * boxSize.y,
                            (Random01() - 0.5f) * boxSize.z);
            break;
        case EmitterShape::Cone: {
            const float a = Random01() * 2.0f * kPi;
            // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at
            // half the radius, which encloses a quarter of the area.
            const float r = std::sqrt(Random01());
            localPos = Vec3(std::cos(a) * r * shapeRadius, std::sin(a) * r * shapeRadius, 0.0f);
            // Tilt grows from the axis to the rim: at 45 degrees, r = 0.5 leans about 26.6
            // degrees. The clamp keeps the tangent finite.
            const float spread = std::tan(Clamp(coneAngle, 0.0f, 89.0f) * kDeg2Rad) * r;
            localDir = Normalize(Vec3(std::cos(a) * spread, std::sin(a) * spread, 1.0f));
            break;
        }
    }
    if (shapeRotation != Vec3(0.0f)) {
        const Quat turn = Euler(shapeRotation.x, shapeRotation.y, shapeRotation.z);
        localPos = turn * localPos;
        localDir = turn * localDir;
    }
    Particle p;
    const float speed = startSpeed * (1.0f - Clamp01(speedVariation) * Random01());
    if (worldSpace) {
        p.position = Vec3(toWorld * Vec4(localPos, 1.0f));
        // Normalizing again keeps the object's scale out of the speed.
        p.velocity = Normalize(glm::mat3(toWorld) * localDir) * speed;
    } else {
        p.position = localPos;
        p.velocity = localDir * speed;
    }
    // The minimum keeps ColorOf and SizeOf from dividing by zero.
    p.lifetime = std::max(startLifetime * (1.0f - Clamp01(lifetimeVariation) * Random01()), 1e-3f);
    if (sizeVariation > 0.0f) p.sizeScale = 1.0f - Clamp01(sizeVariation) * Random01();
    particles_.push_back(p);
}

void ParticleEmitter::Emit(int count) {
    // Can be negative after the quality level drops; the count then falls below zero and nothing
    // is emitted.
    const int room = GetMaxParticlesAtQuality() - GetParticleCount();
    count = std::min(count, room);
    if (count <= 0) return;
    const Mat4 toWorld = GetTransform().GetLocalToWorldMatrix();
    for (int i = 0; i < count; ++i) SpawnOne(toWorld);
}

void ParticleEmitter::Simulate(float dt) {
    if (dt <= 0.0f) return;
    // Age and move the live particles; dead ones leave by swapping in the last.
    const Vec3 gravity = Vec3(0.0f, -9.81f * gravityModifier, 0.0f);
    // Clamped so strong drag stops a particle instead of reversing it: drag 2 at dt 0.1 keeps 0.8
    // of the velocity.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    const bool land = landOnGround && worldSpace;
    const TerrainSystem* terrains = land ? GetScene().GetSystem<TerrainSystem>() : nullptr;
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            p = particles_.back();
            particles_.pop_back();
            // Skips ++i, because the particle just swapped into this place has not been stepped
            // yet. The list's order is therefore not stable.
            continue;
        }
        if (!p.landed) {
            p.velocity = (p.velocity + gravity * dt) * keep;
            p.position += p.velocity * dt;
            // A falling particle that reaches the ground stays where it met it.
            if (land && p.velocity.y < 0.0f) {
                const float under = terrains ? terrains->GroundHeightAt(p.position, groundHeight) : groundHeight;
                const float ground = under + groundOffset;
                if (p.position.y <= ground) {
                    p.position.y = ground;
                    p.velocity = Vec3(0.0f);
                    p.landed = true;
                }
            }
        }
        ++i;
    }
    // Emit by rate while playing.
    if (playing_) {
        playTime_ += dt;
        // Checked before emitting, so the step that reaches duration adds nothing.
        if (!looping && playTime_ >= duration) {
            playing_ = false;
        } else if (rateOverTime > 0.0f) {
            const float f = QualitySettings::ParticleFraction(QualitySettings::GetQualityLevel());
            emitCarry_ += rateOverTime * f * dt;
            const int n = int(emitCarry_);
            // Keeps the fraction for later steps: 10 per second at full quality and dt 0.05 adds
            // 0.5 a step, one particle every second step. Particles refused by the budget are not
            // carried over.
            emitCarry_ -= float(n);
            Emit(n);
        }
    }
    if (destroyWhenDone && !IsAlive() && !IsBeingDestroyed()) GetScene().Destroy(&GetGameObject());
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
    const float t = Clamp01(p.age / p.lifetime), hold = Clamp01(fadeStart);
    // With hold 0.5 and t 0.75 the blend is 0.5. A hold of 1 would divide by zero, so the colour
    // stays startColor.
    return Color::Lerp(startColor, endColor, hold < 1.0f ? Clamp01((t - hold) / (1.0f - hold)) : 0.0f);
}

float ParticleEmitter::SizeOf(const Particle& p) const {
    const float size = LerpUnclamped(startSize, endSize, Clamp01(p.age / p.lifetime)) * p.sizeScale;
    return p.landed ? size * landedSizeScale : size;
}

float ParticleEmitter::GroundUnder(Vec3 world) const {
    const TerrainSystem* terrains = GetScene().GetSystem<TerrainSystem>();
    return terrains ? terrains->GroundHeightAt(world, groundHeight) : groundHeight;
}

void ParticleEmitter::OnEnable() {
    GetScene().GetOrCreateSystem<Renderer>().Register(this);
    if (playOnEnable) Play();
}

void ParticleEmitter::OnDisable() {
    // Only looks the Renderer up, so disabling never creates one. Live particles are kept.
    if (Renderer* r = GetScene().GetSystem<Renderer>()) r->Unregister(this);
}

}  // namespace vx
