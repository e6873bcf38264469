#include "content/sounds/SoundClips.h"

#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace content {
namespace {

constexpr int kRate = 48000;
constexpr float kTwoPi = 6.28318531f;

using Samples = std::vector<float>;

// The synthesis' own noise source, so clips never touch the game's random numbers.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed ? seed : 1u) {}
    float Next() {  // [-1, 1]
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return float(state_ & 0xffffff) / float(0x7fffff) - 1.0f;
    }

private:
    uint32_t state_;
};

int Frames(float seconds) { return std::max(1, int(seconds * kRate)); }

// One-pole low-pass coefficient for a cut-off in Hz.
float LowPassCoef(float hz) { return 1.0f - std::exp(-kTwoPi * hz / kRate); }

// Scales the clip so its loudest sample is `peak`.
void Normalise(Samples& s, float peak = 0.8f) {
    float m = 0.0f;
    for (float v : s) m = std::max(m, std::fabs(v));
    if (m > 0.0f)
        for (float& v : s) v *= peak / m;
}

// Adds `src` into `dst` from frame `at`; with `wrap`, what runs past the end comes round to
// the start (for loops).
void MixInto(Samples& dst, const Samples& src, int at, float gain, bool wrap) {
    for (size_t i = 0; i < src.size(); ++i) {
        int64_t j = at + int64_t(i);
        if (wrap) j %= int64_t(dst.size());
        if (j >= 0 && j < int64_t(dst.size())) dst[size_t(j)] += src[i] * gain;
    }
}

// A low thump: a sine falling from f0 to f1 with a short attack and an exponential decay.
Samples Thump(float seconds, float f0, float f1, float decay) {
    Samples s(size_t(Frames(seconds)));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float f = f1 + (f0 - f1) * std::exp(-t / (decay * 0.5f));
        phase += kTwoPi * f / kRate;
        const float env = std::min(1.0f, t / 0.003f) * std::exp(-t / decay);
        s[i] = std::sin(phase) * env;
    }
    return s;
}

// Low-passed noise with an attack and an exponential decay.
Samples NoiseBurst(float seconds, float cutoffHz, float attack, float decay, uint32_t seed) {
    Samples s(size_t(Frames(seconds)));
    Noise n(seed);
    const float k = LowPassCoef(cutoffHz);
    float y = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        y += k * (n.Next() - y);
        const float env = std::min(1.0f, t / std::max(attack, 1e-4f)) * std::exp(-t / decay);
        s[i] = y * env;
    }
    return s;
}

// A drum stroke: skin thump plus a little rattle.
Samples DrumStroke(float gain) {
    Samples s = Thump(0.45f, 180.0f, 95.0f, 0.12f);
    MixInto(s, NoiseBurst(0.2f, 2500.0f, 0.001f, 0.04f, 77), 0, 0.35f, false);
    for (float& v : s) v *= gain;
    return s;
}

// A voice-like glide: a buzzy source through two formant-ish peaks, falling in pitch from
// `startHz` by `dropHz` with a vibrato of `vibratoHz`. Three voices make the battle's screams.
Samples DyingScream(float startHz, float dropHz, float vibratoHz, float seconds, uint32_t seed) {
    Samples s(size_t(Frames(seconds)));
    float phase = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float f = startHz - dropHz * std::min(1.0f, t / (seconds - 0.1f)) + 9.0f * std::sin(kTwoPi * vibratoHz * t);
        phase += kTwoPi * f / kRate;
        float v = 0.0f;
        for (int h = 1; h <= 12; ++h) {
            const float fh = f * h;
            // Formants near 800 Hz and 1200 Hz ("ah").
            const float w = std::exp(-std::pow((fh - 800.0f) / 300.0f, 2.0f)) +
                            0.6f * std::exp(-std::pow((fh - 1250.0f) / 350.0f, 2.0f)) + 0.15f / h;
            v += w * std::sin(phase * h);
        }
        const float hold = seconds - 0.4f;
        const float env = std::min(1.0f, t / 0.05f) * (t < hold ? 1.0f : std::exp(-(t - hold) / 0.15f));
        s[i] = v * env;
    }
    MixInto(s, NoiseBurst(0.2f, 1800.0f, 0.001f, 0.05f, seed), 0, 2.0f, false);
    Normalise(s, 0.7f);
    return s;
}

Samples BodyFall() {
    Samples s = Thump(0.5f, 120.0f, 55.0f, 0.09f);
    MixInto(s, NoiseBurst(0.5f, 350.0f, 0.002f, 0.08f, 5), 0, 2.5f, false);
    MixInto(s, NoiseBurst(0.4f, 5000.0f, 0.01f, 0.1f, 6), int(0.02f * kRate), 0.25f, false);  // grass
    Normalise(s, 0.8f);
    return s;
}

// Footsteps every `period` seconds over `seconds`, from the library's footstep; `feet` steps
// a little apart per beat make a column marching.
Samples Steps(float seconds, float period, int feet, bool wrap, uint32_t seed) {
    Samples out(size_t(Frames(seconds)));
    const vx::AudioClipPtr step = vx::ClipLibrary::Get("footstep");
    if (!step) return out;
    const Samples& one = step->GetSamples();
    Noise n(seed);
    for (float t = 0.0f; t < seconds - 1e-4f; t += period)
        for (int f = 0; f < feet; ++f) {
            const float jitter = feet > 1 ? 0.03f * n.Next() : 0.0f;
            const float gain = feet > 1 ? 0.5f + 0.2f * n.Next() : 1.0f;
            MixInto(out, one, int((t + jitter) * kRate), gain, wrap);
        }
    Normalise(out, 0.8f);
    return out;
}

Samples March() {
    Samples s = Steps(3.0f, 0.5f, 6, false, 21);
    for (float t = 0.0f; t < 3.0f; t += 1.0f) MixInto(s, DrumStroke(0.5f), int(t * kRate), 1.0f, false);
    Normalise(s, 0.8f);
    return s;
}

Samples HornCall() {
    // Three rising brass notes: harmonics falling off as 1/n with a soft attack.
    struct Note {
        float at, length, hz;
    } notes[] = {{0.0f, 0.3f, 392.0f}, {0.32f, 0.3f, 523.25f}, {0.64f, 0.6f, 659.25f}};
    Samples s(size_t(Frames(1.4f)));
    for (const Note& note : notes) {
        const int start = int(note.at * kRate);
        for (int i = 0; i < Frames(note.length + 0.15f); ++i) {
            const float t = float(i) / kRate;
            const float env = std::min(1.0f, t / 0.04f) * (t < note.length ? 1.0f : std::exp(-(t - note.length) / 0.05f));
            float v = 0.0f;
            for (int h = 1; h <= 8; ++h) v += std::sin(kTwoPi * note.hz * h * t) / h;
            if (start + i < int(s.size())) s[size_t(start + i)] += v * env;
        }
    }
    Normalise(s, 0.7f);
    return s;
}

Samples Paper() {
    // Rustling: bright noise, chopped into crackles of random strength.
    Samples s(size_t(Frames(0.6f)));
    Noise n(31), crackle(32);
    float low = 0.0f, gate = 0.0f;
    const float k = LowPassCoef(900.0f);
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        const float x = n.Next();
        low += k * (x - low);
        if (i % 480 == 0) gate = std::max(0.0f, crackle.Next());
        const float env = std::min(1.0f, t / 0.02f) * std::exp(-t / 0.3f);
        s[i] = (x - low) * gate * env;
    }
    Normalise(s, 0.6f);
    return s;
}

Samples Explosion() {
    Samples s = NoiseBurst(1.8f, 500.0f, 0.002f, 0.45f, 41);
    MixInto(s, Thump(1.2f, 90.0f, 35.0f, 0.35f), 0, 0.6f, false);
    MixInto(s, NoiseBurst(0.3f, 6000.0f, 0.0005f, 0.05f, 42), 0, 0.5f, false);
    Normalise(s, 0.9f);
    return s;
}

Samples CannonWheels() {
    Samples s = NoiseBurst(2.0f, 140.0f, 0.15f, 3.0f, 51);
    for (float& v : s) v *= 3.0f;
    const Samples creak = NoiseBurst(0.08f, 1500.0f, 0.002f, 0.02f, 52);
    for (float t = 0.05f; t < 1.9f; t += 0.23f) MixInto(s, creak, int(t * kRate), 0.4f, false);
    // Fade out over the last half second.
    for (size_t i = 0; i < s.size(); ++i) {
        const float left = float(s.size() - i) / kRate;
        if (left < 0.5f) s[i] *= left / 0.5f;
    }
    Normalise(s, 0.7f);
    return s;
}

Samples MetalHit() {
    const float partials[][2] = {{1180.0f, 0.5f}, {2560.0f, 0.35f}, {3720.0f, 0.25f}, {5150.0f, 0.15f}};
    Samples s(size_t(Frames(0.9f)));
    for (size_t i = 0; i < s.size(); ++i) {
        const float t = float(i) / kRate;
        float v = 0.0f;
        for (const auto& p : partials) v += std::sin(kTwoPi * p[0] * t) * std::exp(-t / p[1] * 2.5f);
        s[i] = v * std::min(1.0f, t / 0.001f);
    }
    MixInto(s, NoiseBurst(0.05f, 8000.0f, 0.0005f, 0.01f, 61), 0, 1.0f, false);
    Normalise(s, 0.7f);
    return s;
}

Samples DrumLoop() {
    // Two bars of a marching drum at 120 beats a minute; seamless when looped.
    Samples s(size_t(Frames(2.0f)));
    const float beats[] = {0.0f, 0.5f, 1.0f, 1.25f, 1.5f};
    for (float b : beats) MixInto(s, DrumStroke(b == 0.0f || b == 1.0f ? 1.0f : 0.7f), int(b * kRate), 1.0f, true);
    Normalise(s, 0.8f);
    return s;
}

Samples ArrowHit() {
    Samples s = Thump(0.3f, 260.0f, 120.0f, 0.04f);
    MixInto(s, NoiseBurst(0.1f, 3000.0f, 0.0005f, 0.015f, 71), 0, 0.8f, false);
    Normalise(s, 0.7f);
    return s;
}

const std::map<std::string, std::function<Samples()>, std::less<>>& Synths() {
    static const std::map<std::string, std::function<Samples()>, std::less<>> synths = {
        {"dying_scream", [] { return DyingScream(430.0f, 210.0f, 5.5f, 1.1f, 11); }},
        {"dying_scream_low", [] { return DyingScream(300.0f, 150.0f, 4.5f, 1.25f, 12); }},
        {"dying_scream_short", [] { return DyingScream(520.0f, 260.0f, 7.0f, 0.8f, 13); }},
        {"body_fall", BodyFall},
        {"march", March},
        {"walking_loop", [] { return Steps(1.0f, 0.5f, 1, true, 1); }},
        {"horn_call", HornCall},
        {"paper", Paper},
        {"explosion", Explosion},
        {"cannon_wheels", CannonWheels},
        {"metal_hit", MetalHit},
        {"drum_loop", DrumLoop},
        {"arrow_hit", ArrowHit},
    };
    return synths;
}

}  // namespace

vx::AudioClipPtr GetSoundClip(std::string_view name) {
    static std::map<std::string, vx::AudioClipPtr, std::less<>> cache;
    if (auto it = cache.find(name); it != cache.end()) return it->second;
    const auto& synths = Synths();
    const auto synth = synths.find(name);
    if (synth == synths.end()) return vx::ClipLibrary::Get(name);
    vx::AudioClipPtr clip = vx::AudioClip::Create(std::string(name), kRate, 1, synth->second());
    cache.emplace(std::string(name), clip);
    return clip;
}

}  // namespace content
