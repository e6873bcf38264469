#pragma once
// ParticleEmitter: simple CPU particles (blood sprays, markers, rain) drawn as soft round
// camera-facing sprites or streaks, alpha blended. The scene's Renderer advances every enabled
// emitter once per frame in scaled time (so a paused game freezes them), also headless. Each
// emitter has its own random sequence: effects never disturb the game's random source.
//
// Particles may land: with landOnGround, a particle that falls to the ground (the scene's
// terrain under it, else the plane y = groundHeight) stops there and lies flat, a round splat
// on the ground, for the rest of its lifetime; with fadeStart its colour holds until that part
// of the lifetime has passed and then blends to endColor (an endColor of alpha 0 fades it out).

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
    Drop,       // the same streak drawn as a soft ellipse (a drop drawn out by its speed)
};

class ParticleEmitter : public Behaviour {
public:
    struct Particle {
        Vec3 position{0.0f};  // world space (or local when worldSpace is false)
        Vec3 velocity{0.0f};  // units per second
        float age = 0.0f;     // seconds
        float lifetime = 1.0f;
        float sizeScale = 1.0f;  // this particle's share of the emitter's size
        bool landed = false;     // lies on the ground (landOnGround), still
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
    Vec3 shapeRotation{0.0f}; // Euler degrees: the shape turned on the object (a cone aimed up)

    // --- particles ---
    float startLifetime = 1.0f;      // seconds
    float lifetimeVariation = 0.0f;  // 0..1 fraction removed at random
    float startSpeed = 5.0f;
    float speedVariation = 0.0f;     // 0..1 fraction removed at random
    float startSize = 0.2f;          // world units
    float endSize = 0.2f;
    float sizeVariation = 0.0f;      // 0..1 fraction removed at random, per particle
    Color startColor{};
    Color endColor{};
    float fadeStart = 0.0f;          // 0..1 of the lifetime the colour holds startColor
    float gravityModifier = 0.0f;    // times 9.81 units/s^2 downwards
    float drag = 0.0f;               // velocity loss per second (fraction)
    bool worldSpace = true;          // particles stay where emitted when the object moves
    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    float lengthScale = 0.05f;       // Stretched and Drop modes
    bool destroyWhenDone = false;    // destroy the object once stopped with no particles left

    // --- ground (world-space particles) ---
    bool landOnGround = false;       // falling particles stop on the ground and lie flat
    float groundHeight = 0.0f;       // world Y of the ground off every terrain
    float groundOffset = 0.03f;      // landed particles lie this far above the ground
    float landedSizeScale = 1.0f;    // a landed particle spreads to this times its size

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
    // Colour and size of a particle at its current age (a landed one spread by
    // landedSizeScale).
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // Height of the ground under a world point: the scene's terrain there, else groundHeight.
    float GroundUnder(Vec3 world) const;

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
