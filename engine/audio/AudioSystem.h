#pragma once
// AudioSystem: the scene's audio service. Keeps the enabled sources and listeners and, once a
// frame (LateFrame), mixes the playing sources through AudioMixer::Main() into its device.
// With the null device (the default; headless runs) sources still advance, finish, loop and
// remove their one-shot objects exactly as they would with a sound card.

#include "engine/core/SceneSystem.h"

#include <vector>

namespace vx {

class AudioSource;
class AudioListener;
class AudioMixer;

class AudioSystem : public SceneSystem {
public:
    int GetOrder() const override { return 200; }
    // Mixes one block for this frame's unscaled time.
    void LateFrame() override;

    // The first enabled listener, or null (then spatial sources play as plain stereo).
    AudioListener* GetListener() const;
    // Enabled sources, in registration order.
    const std::vector<AudioSource*>& GetSources() const { return sources_; }
    // Number of sources playing now.
    int CountPlaying() const;
    AudioMixer& GetMixer() const;

    // --- registration (called by the components) ---
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);

private:
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;
};

}  // namespace vx
