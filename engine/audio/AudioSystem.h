#pragma once
// AudioSystem: the scene's audio service. Keeps the enabled sources and listeners and, once a
// frame (LateFrame), mixes the playing sources through AudioMixer::Main() into its device.
// With the null device (the default; headless runs) sources still advance, finish, loop and
// remove their one-shot objects exactly as they would with a sound card.

#include "engine/core/SceneSystem.h"

#include <cstddef>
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
    const std::vector<AudioSource*>& GetSources() const {
        Compact();
        return sources_;
    }
    // Number of sources playing now.
    int CountPlaying() const;
    AudioMixer& GetMixer() const;

    // --- registration (called by the components) ---
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void Register(AudioListener* listener);
    void Unregister(AudioListener* listener);

private:
    // Leaving sources blank their slot (one-shot sounds come and go by the hundred among
    // thousands of soldiers' sources); the list closes up, in order, before it is next read.
    void Compact() const;

    mutable std::vector<AudioSource*> sources_;
    mutable size_t holes_ = 0;
    std::vector<AudioListener*> listeners_;
};

}  // namespace vx
