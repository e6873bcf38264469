#pragma once
// Settings: the graphics settings object of a scene. When its scene starts it applies the
// stored options - the graphics quality (the renderer's quality level, the rendering
// resolution and the terrain's grass) and the sound switch - so they hold in every scene,
// however it was entered; the options call SetQuality when the player picks a quality.

#include "engine/core/Behaviour.h"

#include <cstdint>

namespace vx {
class AudioMixer;
}
class ResolutionManager;
class TerrainOptimizations;

class Settings : public vx::Behaviour {
public:
    vx::Ref<ResolutionManager> _ResolutionManager;        // sets the rendering resolution
    vx::Ref<TerrainOptimizations> _TerrainOptimizations;  // sets the grass; none in a scene without terrain
    vx::AudioMixer* _AudioMixer = nullptr;                // "volume" in dB; the main mixer when unset

    // Quality level 0..4: the renderer's quality level, _QualityLevel, the rendering
    // resolution and the grass follow it, and the progress is stored. Another value changes
    // nothing.
    void SetQuality(int32_t pQualityIndex);
    // The mixer's "volume" for the stored sound switch: 0 dB on, -80 dB (silence) off.
    void ApplySoundVolume();

    static constexpr float kSoundOnDb = 0.0f;
    static constexpr float kSoundOffDb = -80.0f;

    void Start() override;
};
