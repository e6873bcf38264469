/*
 * Mixes a scene's playing sources into one block per frame and keeps the lists of registered
 * sources and listeners. Each source stores its own index in systemSlot_, so it can leave without
 * a search; the gap stays null until Compact closes it. Code that reads the list compacts it
 * first.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Scene.h"

#include <algorithm>

namespace vx {

AudioMixer& AudioSystem::GetMixer() const { return AudioMixer::Main(); }

AudioListener* AudioSystem::GetListener() const { return listeners_.empty() ? nullptr : listeners_.front(); }

void AudioSystem::Compact() const {
    if (holes_ == 0) return;
    size_t kept = 0;
    for (AudioSource* s : sources_) {
        if (!s) continue;
        // Slots must follow the move, or Unregister would miss the source: [A, null, C] becomes
        // [A, C] with C's slot going from 2 to 1.
        s->systemSlot_ = kept;
        sources_[kept++] = s;
    }
    sources_.resize(kept);
    holes_ = 0;
}

int AudioSystem::CountPlaying() const {
    Compact();
    return int(std::count_if(sources_.begin(), sources_.end(), [](const AudioSource* s) { return s->IsPlaying(); }));
}

void AudioSystem::LateFrame() {
    AudioMixer& mixer = GetMixer();
    const int frames = mixer.BeginBlock(GetScene().GetTime().unscaledDeltaTime);
    const AudioListener* listener = GetListener();
    Compact();
    // Destroys are deferred to the end of the frame, so the list cannot change below.
    for (AudioSource* source : sources_) {
        if (!source || !source->playing_) continue;
        float left = 0.0f, right = 0.0f;
        source->ComputeGains(listener, left, right);
        // Muted or out-of-range voices skip mixing but advance by the same block's frames, so they
        // still finish on time.
        bool finished = (left > 0.0f || right > 0.0f) ? mixer.MixVoice(source->voice_, left, right)
                                                      : AudioMixer::AdvanceVoice(source->voice_, frames);
        if (!finished) continue;
        source->playing_ = false;
        source->voice_.position = 0.0;
        if (source->destroyWhenDone_) GetScene().Destroy(&source->GetGameObject());
    }
    mixer.EndBlock();
}

void AudioSystem::Register(AudioSource* source) {
    const size_t slot = source->systemSlot_;
    // A slot may be stale or still the default 0, so it counts only if the list holds this very
    // source there.
    if (slot < sources_.size() && sources_[slot] == source) return;
    source->systemSlot_ = sources_.size();
    sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    const size_t slot = source->systemSlot_;
    if (slot >= sources_.size() || sources_[slot] != source) return;
    // Blanking instead of erasing keeps the other sources' slots valid.
    sources_[slot] = nullptr;
    ++holes_;
}

void AudioSystem::Register(AudioListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) listeners_.push_back(listener);
}

void AudioSystem::Unregister(AudioListener* listener) { std::erase(listeners_, listener); }

}  // namespace vx
