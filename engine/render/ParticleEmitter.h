#pragma once
// ParticleEmitter: simple CPU particles (blood bursts, markers, rain) drawn as soft round
// camera-facing sprites, alpha blended. The scene's Renderer advances every enabled emitter
// once per frame in scaled time (so a paused game freezes them), also headless. Each emitter
// has its own random sequence: effects never disturb the game's random source.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <vector>

namespace vx {

enum class EmitterShape : uint8_t {
    Point,   // from the object's position
    Sphere,  // from inside a sphere of shapeRadius, flying outwards
    Box,     // from inside boxSize (local axes), flying along the object's forward
    Cone,    // from a disc of shapeRadius, flying within coneAngle of the forward axis
};

enum class ParticleRenderMode : uint8_t {
    Billboard,  // round sprite of the particle's size
    Stretched,  // streak along the velocity (rain): length = size + speed * lengthScale
};

class ParticleEmitter : public Behaviour {
public:
    struct Particle {
        Vec3 position{0.0f};  // world space (or local when worldSpace is false)
        Vec3 velocity{0.0f};  // units per second
        float age = 0.0f;     // seconds
        float lifetime = 1.0f;
    };

    // --- emission ---
    bool playOnEnable = true;
    bool looping = true;          // false: emission stops after `duration`
    float duration = 1.0f;        // seconds of emission when not looping
    float rateOverTime = 10.0f;   // particles per second while playing
    int burstCount = 0;           // particles emitted at once when playing starts
    int maxParticles = 1000;      // at quality 4; fewer at lower levels

    // --- shape ---
    EmitterShape shape = EmitterShape::Cone;
    float shapeRadius = 0.0f;
    Vec3 boxSize{1.0f, 1.0f, 1.0f};
    float coneAngle = 25.0f;  // degrees

    // --- particles ---
    float startLifetime = 1.0f;      // seconds
    float lifetimeVariation = 0.0f;  // 0..1 fraction removed at random
    float startSpeed = 5.0f;
    float speedVariation = 0.0f;     // 0..1 fraction removed at random
    float startSize = 0.2f;          // world units
    float endSize = 0.2f;
    Color startColor{};
    Color endColor{};
    float gravityModifier = 0.0f;    // times 9.81 units/s^2 downwards
    float drag = 0.0f;               // velocity loss per second (fraction)
    bool worldSpace = true;          // particles stay where emitted when the object moves
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 0.05f;       // Stretched mode
    bool destroyWhenDone = false;    // destroy the object once stopped with no particles left

    // --- control ---
    void Play();
    // Stops emitting; with clear, removes the live particles too.
    void Stop(bool clear = false);
    void Clear() { particles_.clear(); }
    // Emits `count` particles now (limited by the particle budget).
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    // Playing or still showing particles.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int GetParticleCount() const { return int(particles_.size()); }
    const std::vector<Particle>& GetParticles() const { return particles_; }
    // The particle budget at the current quality level.
    int GetMaxParticlesAtQuality() const;
    // Seeds this emitter's own random sequence.
    void SetRandomSeed(uint32_t seed) { rng_ = seed ? seed : 1u; }

    // Advances the emitter by dt seconds (called by the Renderer each frame).
    void Simulate(float dt);
    // Colour and size of a particle at its current age.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    float Random01();
    void SpawnOne(const Mat4& toWorld);

    std::vector<Particle> particles_;
    bool playing_ = false;
    float playTime_ = 0.0f;
    float emitCarry_ = 0.0f;
    uint32_t rng_ = 0;
};

}  // namespace vx
