#include "engine/audio/ClipLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace vx {
namespace {

constexpr int kRate = 48000;
constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;

// ============================================================================================
// Synthesis toolkit
// ============================================================================================

// Deterministic white noise in [-1, 1] (xorshift32), private to the synthesiser.
struct Noise {
    uint32_t state;
    explicit Noise(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    float operator()() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return float(state) / 2147483648.0f - 1.0f;
    }
};

// One-pole low-pass at `cutoff` Hz.
struct LowPass {
    float y = 0.0f;
    float cutoff = -1.0f, a = 0.0f;  // coefficient cached for a steady cutoff
    float Process(float x, float hz) {
        if (hz != cutoff) {
            cutoff = hz;
            a = 1.0f - std::exp(-kTwoPi * std::max(hz, 1.0f) / kRate);
        }
        y += a * (x - y);
        return y;
    }
};

// Band-pass biquad (constant peak gain), re-tuned per sample for sweeps.
struct BandPass {
    float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    float Process(float x, float centre, float q) {
        float w = kTwoPi * std::clamp(centre, 20.0f, kRate * 0.45f) / kRate;
        float alpha = std::sin(w) / (2.0f * q);
        float a0 = 1.0f + alpha;
        float b0 = alpha / a0, b2 = -alpha / a0;
        float a1 = -2.0f * std::cos(w) / a0, a2 = (1.0f - alpha) / a0;
        float y = b0 * x + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// Sum of sin(h * phase) / h for h = 1..n from sin and cos of the phase (Chebyshev recurrence).
float HarmonicSum(float sinPhase, float cosPhase, int n) {
    float c = 2.0f * cosPhase;
    float prev = 0.0f, cur = sinPhase, sum = 0.0f;
    for (int h = 1; h <= n; ++h) {
        sum += cur / float(h);
        float next = c * cur - prev;
        prev = cur;
        cur = next;
    }
    return sum;
}

float HarmonicSum(float phase, int n) { return HarmonicSum(std::sin(phase), std::cos(phase), n); }

// A sine oscillator by rotation (no trig per sample), renormalised now and then.
struct Rotator {
    double c = 1.0, s = 0.0, dc = 1.0, ds = 0.0;
    int count = 0;
    explicit Rotator(float hz) : dc(std::cos(2.0 * 3.14159265358979 * hz / kRate)), ds(std::sin(2.0 * 3.14159265358979 * hz / kRate)) {}
    void Step() {
        double nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
        if (++count == 4096) {
            count = 0;
            double m = 1.0 / std::sqrt(c * c + s * s);
            c *= m;
            s *= m;
        }
    }
};

float MidiToHz(float note) { return 440.0f * std::pow(2.0f, (note - 69.0f) / 12.0f); }

// Attack-then-exponential-decay envelope at time t (seconds).
float Ad(float t, float attack, float decay) {
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// A buffer that notes are written into; with `wrap`, writes past the end land at the start,
// which makes a seamless loop.
struct Track {
    std::vector<float> data;
    bool wrap = false;
    explicit Track(float seconds, bool wrapAround = false)
        : data(size_t(std::max(1.0f, seconds * kRate)), 0.0f), wrap(wrapAround) {}
    void Add(size_t index, float v) {
        if (index < data.size()) data[index] += v;
        else if (wrap) data[index % data.size()] += v;
    }
    int Start(float seconds) const { return int(seconds * kRate); }
};

// Brass-like tone: a handful of harmonics whose brightness follows the envelope, with a
// gentle vibrato entering after the attack.
void Brass(Track& tr, float start, float dur, float note, float amp, float bright = 1.0f) {
    float f = MidiToHz(note);
    float release = 0.25f;
    int n = int((dur + release) * kRate);
    int s0 = tr.Start(start);
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        float env = t < 0.04f ? t / 0.04f : (t < dur ? 1.0f - 0.25f * (t - 0.04f) / dur : 0.0f);
        if (t >= dur) env = 0.75f * std::exp(-(t - dur) / (release * 0.3f));
        float vib = 1.0f + 0.004f * std::sin(kTwoPi * 5.2f * t) * std::min(1.0f, t * 3.0f);
        phase += kTwoPi * f * vib / kRate;
        if (phase > kTwoPi) phase -= kTwoPi;
        float v = HarmonicSum(phase, int(2 + 6 * env * bright));
        tr.Add(size_t(s0 + i), v * env * amp);
    }
}

// Plucked string (Karplus-Strong): a noise burst circulating in a damped delay line.
void Pluck(Track& tr, float start, float dur, float note, float amp, uint32_t seed, float damping = 0.996f) {
    float f = MidiToHz(note);
    int period = std::max(2, int(kRate / f));
    std::vector<float> line(static_cast<size_t>(period));
    Noise noise(seed);
    for (float& v : line) v = noise();
    int n = int(dur * kRate);
    int s0 = tr.Start(start);
    size_t idx = 0;
    for (int i = 0; i < n; ++i) {
        size_t next = (idx + 1) % line.size();
        float out = line[idx];
        line[idx] = damping * 0.5f * (line[idx] + line[next]);
        idx = next;
        float fade = i > n - 480 ? float(n - i) / 480.0f : 1.0f;
        tr.Add(size_t(s0 + i), out * amp * fade);
    }
}

// Soft pad: detuned saw-like partials through a low-pass, slow attack and release.
void Pad(Track& tr, float start, float dur, float note, float amp) {
    float f = MidiToHz(note);
    int n = int((dur + 0.6f) * kRate);
    int s0 = tr.Start(start);
    LowPass lp;
    Rotator r1(f * 1.003f), r2(f * 0.997f);
    for (int i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        float env = std::min(1.0f, t / 0.5f);
        if (t > dur) env *= std::exp(-(t - dur) / 0.2f);
        r1.Step();
        r2.Step();
        float v = HarmonicSum(float(r1.s), float(r1.c), 5) + HarmonicSum(float(r2.s), float(r2.c), 5);
        tr.Add(size_t(s0 + i), lp.Process(v, 900.0f) * env * amp);
    }
}

// Drum: a sine whose pitch falls from `f0` to `f1`, plus a noise skin hit.
void Drum(Track& tr, float start, float f0, float f1, float decay, float amp, float noiseAmt, uint32_t seed) {
    int n = int(decay * 6.0f * kRate);
    int s0 = tr.Start(start);
    Noise noise(seed);
    LowPass lp;
    float phase = 0.0f;
    for (int i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        float f = f1 + (f0 - f1) * std::exp(-t / 0.03f);
        phase += kTwoPi * f / kRate;
        float body = std::sin(phase) * std::exp(-t / decay);
        float skin = lp.Process(noise(), 2500.0f) * std::exp(-t / 0.02f) * noiseAmt;
        tr.Add(size_t(s0 + i), (body + skin) * amp);
    }
}

// Bell/chime: inharmonic partials with long decays.
void Bell(Track& tr, float start, float note, float amp, float decay) {
    float f = MidiToHz(note);
    const float ratios[] = {1.0f, 2.01f, 2.76f, 4.07f};
    const float gains[] = {1.0f, 0.5f, 0.3f, 0.15f};
    int n = int(decay * 5.0f * kRate);
    int s0 = tr.Start(start);
    for (int i = 0; i < n; ++i) {
        float t = float(i) / kRate;
        float v = 0.0f;
        for (int k = 0; k < 4; ++k) v += gains[k] * std::sin(kTwoPi * f * ratios[k] * t) * std::exp(-t * (1.0f + k) / decay);
        tr.Add(size_t(s0 + i), v * amp * std::min(1.0f, t / 0.002f));
    }
}

// Scales the samples so the peak is `peak` (silence stays silent).
std::vector<float> Normalised(std::vector<float> v, float peak) {
    float m = 0.0f;
    for (float s : v) m = std::max(m, std::fabs(s));
    if (m > 0.0f)
        for (float& s : v) s *= peak / m;
    return v;
}

// A short fade at both ends so one-shots never click.
std::vector<float> Faded(std::vector<float> v, int fadeIn = 48, int fadeOut = 240) {
    int n = int(v.size());
    for (int i = 0; i < std::min(fadeIn, n); ++i) v[size_t(i)] *= float(i) / fadeIn;
    for (int i = 0; i < std::min(fadeOut, n); ++i) v[size_t(n - 1 - i)] *= float(i) / fadeOut;
    return v;
}

// ============================================================================================
// The clips
// ============================================================================================

// A blade or blunt strike on armour: a metallic clang over a body thump.
std::vector<float> MakeHit() {
    Track tr(0.35f);
    Noise noise(11);
    BandPass ring;
    LowPass thumpLp;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float n = noise();
        float clang = ring.Process(n, 2300.0f, 12.0f) * std::exp(-t / 0.07f) * 3.0f;
        float metal = (std::sin(kTwoPi * 1870.0f * t) + 0.6f * std::sin(kTwoPi * 3130.0f * t)) * std::exp(-t / 0.05f) * 0.3f;
        float thump = std::sin(kTwoPi * (70.0f + 80.0f * std::exp(-t / 0.02f)) * t) * std::exp(-t / 0.06f);
        float crack = thumpLp.Process(n, 4000.0f) * std::exp(-t / 0.008f);
        tr.data[i] = clang + metal + thump + crack;
    }
    return Faded(Normalised(tr.data, 0.9f));
}

// A strike on leather or cloth: a dull, dark thud without ring.
std::vector<float> MakeLeatherHit() {
    Track tr(0.22f);
    Noise noise(23);
    LowPass lp;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float slap = lp.Process(noise(), 900.0f) * std::exp(-t / 0.03f) * 2.5f;
        float body = std::sin(kTwoPi * (110.0f + 60.0f * std::exp(-t / 0.015f)) * t) * std::exp(-t / 0.045f);
        tr.data[i] = slap + body;
    }
    return Faded(Normalised(tr.data, 0.85f));
}

// A sword cutting the air: band-passed noise sweeping up and down with a swelling envelope.
std::vector<float> MakeSwordSwing() {
    const float dur = 0.38f;
    Track tr(dur);
    Noise noise(37);
    BandPass bp;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float x = t / dur;
        float env = std::sin(kPi * x) * std::sin(kPi * x) * (0.6f + 0.4f * x);
        float centre = 500.0f + 2200.0f * std::sin(kPi * std::pow(x, 0.8f));
        tr.data[i] = bp.Process(noise(), centre, 2.5f) * env;
    }
    return Faded(Normalised(tr.data, 0.8f));
}

// A bow being drawn: a creaking rub of wood and string, rising in tension.
std::vector<float> MakeArrowDraw() {
    const float dur = 0.65f;
    Track tr(dur);
    Noise noise(41);
    BandPass bp;
    LowPass lp;
    float phase = 0.0f;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float x = t / dur;
        float env = std::min(1.0f, x * 4.0f) * (1.0f - std::pow(x, 6.0f));
        // Creak: an irregular train of tiny clicks whose rate rises with the draw.
        float rate = 35.0f + 90.0f * x + 15.0f * noise();
        phase += rate / kRate;
        float tick = 0.0f;
        if (phase >= 1.0f) {
            phase -= 1.0f;
            tick = 1.0f;
        }
        float creak = bp.Process(tick * 4.0f + noise() * 0.05f, 700.0f + 500.0f * x, 6.0f);
        float rub = lp.Process(noise(), 1500.0f) * 0.25f;
        tr.data[i] = (creak + rub) * env;
    }
    return Faded(Normalised(tr.data, 0.7f));
}

// A bow string let go: a low twang with a short whoosh of the arrow leaving.
std::vector<float> MakeArrowRelease() {
    Track tr(0.45f);
    Pluck(tr, 0.0f, 0.45f, 45.0f, 1.0f, 53, 0.985f);
    Noise noise(59);
    BandPass bp;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float whoosh = bp.Process(noise(), 1800.0f - 1200.0f * t / 0.45f, 3.0f) * std::exp(-t / 0.09f) * 1.5f;
        float snap = std::exp(-t / 0.004f) * noise();
        tr.data[i] += whoosh + snap;
    }
    return Faded(Normalised(tr.data, 0.85f));
}

// A footfall on earth and grass: a soft low thud with a crunch.
std::vector<float> MakeFootstep() {
    Track tr(0.18f);
    Noise noise(67);
    LowPass lp;
    BandPass crunchBp;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float n = noise();
        float thud = lp.Process(n, 250.0f) * std::exp(-t / 0.035f) * 6.0f;
        float crunch = crunchBp.Process(n, 1400.0f, 1.2f) * std::exp(-t / 0.015f) * 0.12f *
                       (0.6f + 0.4f * std::sin(kTwoPi * 45.0f * t));
        tr.data[i] = thud + crunch;
    }
    return Faded(Normalised(tr.data, 0.6f));
}

// A bubbly pop: a sine jumping upward in pitch with a very quick decay.
std::vector<float> MakePop() {
    Track tr(0.09f);
    float phase = 0.0f;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float f = 300.0f + 900.0f * (1.0f - std::exp(-t / 0.012f));
        phase += kTwoPi * f / kRate;
        tr.data[i] = std::sin(phase) * Ad(t, 0.002f, 0.02f);
    }
    return Faded(Normalised(tr.data, 0.8f), 24, 120);
}

// A user-interface click: a very short bright tick.
std::vector<float> MakeClick() {
    Track tr(0.03f);
    Noise noise(71);
    BandPass bp;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        tr.data[i] = (std::sin(kTwoPi * 2400.0f * t) * 0.7f + bp.Process(noise(), 4000.0f, 4.0f)) * std::exp(-t / 0.004f);
    }
    return Faded(Normalised(tr.data, 0.7f), 8, 48);
}

// Removing something: a falling two-tone blip.
std::vector<float> MakeDelete() {
    Track tr(0.3f);
    float phase = 0.0f;
    for (size_t i = 0; i < tr.data.size(); ++i) {
        float t = float(i) / kRate;
        float f = t < 0.1f ? 880.0f : 440.0f;
        f *= 1.0f - 0.3f * std::fmod(t, 0.1f) / 0.1f;
        phase += kTwoPi * f / kRate;
        float square = std::sin(phase) + std::sin(3.0f * phase) / 3.0f;
        tr.data[i] = square * std::exp(-std::fmod(t, 0.1f) / 0.05f) * (t < 0.1f ? 0.8f : 1.0f) * std::exp(-t / 0.25f);
    }
    return Faded(Normalised(tr.data, 0.7f));
}

// Turning to the next chapter: a page swoosh and a two-note chime.
std::vector<float> MakeChapterChange() {
    Track tr(1.0f);
    Noise noise(83);
    BandPass bp;
    for (size_t i = 0; i < size_t(0.25f * kRate); ++i) {
        float t = float(i) / kRate;
        float x = t / 0.25f;
        tr.data[i] += bp.Process(noise(), 1500.0f + 3000.0f * x, 1.5f) * std::sin(kPi * x) * 0.6f;
    }
    Bell(tr, 0.12f, 76.0f, 0.5f, 0.25f);
    Bell(tr, 0.27f, 83.0f, 0.5f, 0.3f);
    return Faded(Normalised(tr.data, 0.7f));
}

// The battle begins: a rising brass call ending on a held chord, with a drum.
std::vector<float> MakeStartFanfare() {
    Track tr(2.1f);
    Brass(tr, 0.00f, 0.16f, 67.0f, 0.5f);
    Brass(tr, 0.18f, 0.16f, 67.0f, 0.5f);
    Brass(tr, 0.36f, 0.16f, 72.0f, 0.5f);
    Brass(tr, 0.54f, 1.10f, 76.0f, 0.5f);
    Brass(tr, 0.54f, 1.10f, 72.0f, 0.35f, 0.8f);
    Brass(tr, 0.54f, 1.10f, 60.0f, 0.35f, 0.6f);
    Drum(tr, 0.0f, 160.0f, 55.0f, 0.12f, 0.6f, 0.3f, 91);
    Drum(tr, 0.54f, 160.0f, 55.0f, 0.2f, 0.8f, 0.3f, 92);
    return Faded(Normalised(tr.data, 0.85f));
}

// A battle won: a bright major arpeggio up to a long triumphant chord.
std::vector<float> MakeVictory() {
    Track tr(3.0f);
    const float notes[] = {60.0f, 64.0f, 67.0f, 72.0f};
    for (int k = 0; k < 4; ++k) Brass(tr, 0.15f * k, 0.14f, notes[k], 0.5f);
    for (float n : {72.0f, 76.0f, 79.0f, 60.0f}) Brass(tr, 0.62f, 1.8f, n, 0.3f, 0.8f);
    Bell(tr, 0.62f, 84.0f, 0.25f, 0.6f);
    Drum(tr, 0.62f, 140.0f, 50.0f, 0.3f, 0.8f, 0.4f, 101);
    return Faded(Normalised(tr.data, 0.85f), 48, 4800);
}

// A battle lost: slow falling minor notes over a dark low chord.
std::vector<float> MakeDefeat() {
    Track tr(3.4f);
    const float notes[] = {69.0f, 67.0f, 65.0f, 64.0f};
    for (int k = 0; k < 4; ++k) Brass(tr, 0.35f * k, 0.32f, notes[k] - 12.0f, 0.45f, 0.5f);
    for (float n : {45.0f, 52.0f, 57.0f, 60.0f}) Pad(tr, 1.4f, 1.5f, n, 0.25f);
    Drum(tr, 1.4f, 90.0f, 40.0f, 0.5f, 0.9f, 0.1f, 107);
    return Faded(Normalised(tr.data, 0.8f), 48, 4800);
}

// Menu theme: 8 bars at 90 beats a minute in A minor (Am F C G): pad chords, harp
// arpeggios and a flute-like melody. A seamless loop.
std::vector<float> MakeMenuMusic() {
    const float beat = 60.0f / 90.0f;
    const int bars = 8;
    Track tr(bars * 4 * beat, true);
    const float chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {55, 59, 62}};
    for (int bar = 0; bar < bars; ++bar) {
        const float* c = chords[bar % 4];
        float t0 = bar * 4 * beat;
        for (int k = 0; k < 3; ++k) Pad(tr, t0, 4 * beat - 0.3f, c[k] - 12.0f, 0.12f);
        for (int e = 0; e < 8; ++e) {
            float note = c[e % 3] + (e >= 3 && e < 6 ? 12.0f : 0.0f);
            Pluck(tr, t0 + e * beat * 0.5f, beat * 2.0f, note, 0.22f, uint32_t(1000 + bar * 8 + e));
        }
    }
    // Melody: one note per beat (0 = rest), A minor pentatonic, answering itself.
    const float melody[32] = {76, 0, 74, 72, 69, 0, 72, 74, 72, 0, 69, 67, 64, 0, 67, 0,
                              69, 0, 72, 74, 76, 79, 76, 74, 72, 0, 74, 71, 69, 0, 0, 0};
    for (int i = 0; i < 32; ++i) {
        if (melody[i] <= 0.0f) continue;
        float f = MidiToHz(melody[i]);
        int s0 = tr.Start(i * beat);
        int n = int(beat * 1.4f * kRate);
        for (int s = 0; s < n; ++s) {
            float t = float(s) / kRate;
            float env = std::min(1.0f, t / 0.06f) * std::exp(-t / (beat * 0.9f));
            float vib = 1.0f + 0.005f * std::sin(kTwoPi * 5.0f * t);
            float v = std::sin(kTwoPi * f * vib * t) + 0.15f * std::sin(kTwoPi * 2.0f * f * t);
            tr.Add(size_t(s0 + s), v * env * 0.18f);
        }
    }
    return Normalised(tr.data, 0.6f);
}

// Battle theme: 8 bars at 120 beats a minute in D minor: war drums, a driving low ostinato
// and horn calls. A seamless loop.
std::vector<float> MakeBattleMusic() {
    const float beat = 0.5f;
    const int bars = 8;
    Track tr(bars * 4 * beat, true);
    const float roots[4] = {50, 50, 46, 48};  // D D Bb C
    for (int bar = 0; bar < bars; ++bar) {
        float t0 = bar * 4 * beat;
        float root = roots[bar % 4];
        // Drums: big drum on 1 and 3, toms on the off-beats, a roll at the end of each 4 bars.
        Drum(tr, t0, 120.0f, 45.0f, 0.25f, 0.9f, 0.3f, uint32_t(2000 + bar));
        Drum(tr, t0 + 2 * beat, 120.0f, 45.0f, 0.25f, 0.8f, 0.3f, uint32_t(2100 + bar));
        Drum(tr, t0 + 1.5f * beat, 220.0f, 110.0f, 0.08f, 0.4f, 0.5f, uint32_t(2200 + bar));
        Drum(tr, t0 + 3.5f * beat, 220.0f, 110.0f, 0.08f, 0.4f, 0.5f, uint32_t(2300 + bar));
        if (bar % 4 == 3)
            for (int r = 0; r < 4; ++r) Drum(tr, t0 + 3 * beat + r * beat * 0.25f, 260.0f, 130.0f, 0.06f, 0.35f, 0.6f, uint32_t(2400 + bar * 4 + r));
        // Ostinato in eighths: root, root, fifth, root ... with the octave on the last.
        for (int e = 0; e < 8; ++e) {
            float note = root + (e % 4 == 2 ? 7.0f : 0.0f) + (e == 7 ? 12.0f : 0.0f) - 12.0f;
            Brass(tr, t0 + e * beat * 0.5f, beat * 0.38f, note, 0.25f, 0.5f);
        }
    }
    // Horn call over bars 3-4 and 7-8.
    const float call[8] = {62, 65, 69, 67, 65, 64, 62, 0};
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 7; ++i) Brass(tr, (half * 16 + 8 + i) * beat, beat * 0.9f, call[i], 0.22f, 0.9f);
    return Normalised(tr.data, 0.6f);
}

struct Entry {
    const char* name;
    std::vector<float> (*make)();
};

const Entry kEntries[] = {
    {"hit", MakeHit},
    {"leather_hit", MakeLeatherHit},
    {"sword_swing", MakeSwordSwing},
    {"arrow_draw", MakeArrowDraw},
    {"arrow_release", MakeArrowRelease},
    {"footstep", MakeFootstep},
    {"pop", MakePop},
    {"click", MakeClick},
    {"delete", MakeDelete},
    {"chapter_change", MakeChapterChange},
    {"start_fanfare", MakeStartFanfare},
    {"victory", MakeVictory},
    {"defeat", MakeDefeat},
    {"menu_music", MakeMenuMusic},
    {"battle_music", MakeBattleMusic},
};

const Entry* FindEntry(std::string_view name) {
    for (const Entry& e : kEntries)
        if (name == e.name) return &e;
    return nullptr;
}

}  // namespace

AudioClipPtr ClipLibrary::Get(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, AudioClipPtr, std::less<>> cache;
    const Entry* entry = FindEntry(name);
    if (!entry) return nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = cache.find(name);
    if (it != cache.end()) return it->second;
    AudioClipPtr clip = AudioClip::Create(entry->name, kRate, 1, entry->make());
    cache.emplace(entry->name, clip);
    return clip;
}

void ClipLibrary::Preload() {
    for (const Entry& e : kEntries) Get(e.name);
}

bool ClipLibrary::Has(std::string_view name) { return FindEntry(name) != nullptr; }

const std::vector<std::string>& ClipLibrary::Names() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Entry& e : kEntries) v.emplace_back(e.name);
        return v;
    }();
    return names;
}

}  // namespace vx
