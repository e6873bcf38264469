/*
 * Feeds small hand-made clips through private AudioMixer instances and compares the output with
 * numbers worked out in advance. A block is BeginBlock, then MixVoice for each voice, then
 * EndBlock, after which the samples and the peak can be read. The play position lives in the
 * caller's AudioVoice, so passing the same voice again continues the sound, while the mixer keeps
 * the volume ramp, the clock and the play log. No device is opened, so the null device applies and
 * the block length follows from the seconds passed in.
 */
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// A constant signal looks the same at any position or pitch, so the output level shows the gain
// alone.
AudioClipPtr ConstantClip(float value, int frames, int channels = 1) {
    return AudioClip::Create("dc", AudioMixer::kSampleRate, channels, std::vector<float>(size_t(frames * channels), value));
}

// Mixes one block of `seconds` with `voice` at unit gain and returns the block.
std::vector<float> MixOnce(AudioMixer& mixer, AudioVoice& voice, double seconds, bool* finished = nullptr) {
    mixer.BeginBlock(seconds);
    bool done = mixer.MixVoice(voice, 1.0f, 1.0f);
    if (finished) *finished = done;
    mixer.EndBlock();
    // Returned by value, so a block that a test holds on to is not changed by the next one.
    return mixer.GetLastBlock();
}

// The gain is 10^(dB / 20) after clamping to -80..20: -20 gives 0.1, and 40 is stored as 20 and
// gives 10. The bottom of the range counts as silence instead of 0.0001; the silence test below
// checks for the exact zero.
struct DbCase {
    float set;
    float stored;
    float gain;
};

TEST(AudioMixerTest, VolumeParameterInDecibels) {
    const DbCase cases[] = {
        {0.0f, 0.0f, 1.0f},       {-6.0206f, -6.0206f, 0.5f}, {-20.0f, -20.0f, 0.1f},
        {-80.0f, -80.0f, 0.0f},   {-200.0f, -80.0f, 0.0f},    {40.0f, 20.0f, 10.0f},
    };
    for (const DbCase& c : cases) {
        AudioMixer mixer;
        ASSERT_TRUE(mixer.SetFloat("volume", c.set));
        float read = 1234.0f;
        ASSERT_TRUE(mixer.GetFloat("volume", read));
        EXPECT_FLOAT_EQ(read, c.stored) << "set " << c.set;
        EXPECT_NEAR(mixer.GetMasterGain(), c.gain, 1e-4f) << "set " << c.set;
    }
}

TEST(AudioMixerTest, UnknownParameterAndBadValuesChangeNothing) {
    AudioMixer mixer;
    ASSERT_TRUE(mixer.SetFloat("volume", -12.0f));
    EXPECT_FALSE(mixer.SetFloat("Volume", 0.0f));
    EXPECT_FALSE(mixer.SetFloat("music", 0.0f));
    // NaN compares false with both limits and could slip through a clamp, and infinity is refused
    // here instead of being clamped to 20.
    EXPECT_FALSE(mixer.SetFloat("volume", std::nanf("")));
    EXPECT_FALSE(mixer.SetFloat("volume", INFINITY));
    float v = 0.0f;
    EXPECT_FALSE(mixer.GetFloat("pitch", v));
    ASSERT_TRUE(mixer.GetFloat("volume", v));
    EXPECT_FLOAT_EQ(v, -12.0f);
}

TEST(AudioMixerTest, MasterVolumeScalesTheMixAndMinus80IsSilence) {
    AudioMixer mixer;
    AudioVoice voice{ConstantClip(0.5f, 48000), 0.0, 1.0f, true};
    // Full volume: the clip passes unchanged.
    auto full = MixOnce(mixer, voice, 0.01);
    // 0.01 s at 48000 Hz is 480 frames, each with an interleaved left and right sample.
    ASSERT_EQ(full.size(), 480u * 2);
    EXPECT_FLOAT_EQ(full.back(), 0.5f);
    // Half amplitude: the first block ramps from the old gain, the next one holds.
    mixer.SetFloat("volume", -6.0206f);
    auto ramp = MixOnce(mixer, voice, 0.01);
    EXPECT_NEAR(ramp.front(), 0.5f, 1e-4f);
    EXPECT_NEAR(ramp.back(), 0.25f, 1e-4f);
    auto half = MixOnce(mixer, voice, 0.01);
    for (float s : half) ASSERT_NEAR(s, 0.25f, 1e-4f);
    // Silent: exactly zero once the ramp is over, while the voice keeps advancing.
    mixer.SetFloat("volume", -80.0f);
    // This block holds the ramp down to silence, so its samples are dropped and the next block is
    // the one checked.
    MixOnce(mixer, voice, 0.01);
    double before = voice.position;
    auto silent = MixOnce(mixer, voice, 0.01);
    for (float s : silent) ASSERT_EQ(s, 0.0f);
    EXPECT_GT(voice.position, before);
    EXPECT_EQ(mixer.GetLastBlockPeak(), 0.0f);
}

TEST(AudioMixerTest, SumIsClampedToFullScale) {
    AudioMixer mixer;
    AudioVoice a{ConstantClip(0.8f, 4800), 0.0, 1.0f, false};
    AudioVoice b{ConstantClip(0.8f, 4800), 0.0, 1.0f, false};
    mixer.BeginBlock(0.01);
    mixer.MixVoice(a, 1.0f, 1.0f);
    mixer.MixVoice(b, 1.0f, 1.0f);
    mixer.EndBlock();
    // 0.8 + 0.8 = 1.6 is cut to 1.0; either voice alone would stay below the limit.
    for (float s : mixer.GetLastBlock()) ASSERT_FLOAT_EQ(s, 1.0f);
}

TEST(AudioMixerTest, PitchChangesHowFastAClipEnds) {
    // A 0.1 s clip at pitch 2 ends within 0.05 s; at pitch 0.5 it still plays after 0.15 s.
    AudioMixer mixer;
    AudioVoice fast{ConstantClip(0.1f, 4800), 0.0, 2.0f, false};
    bool done = false;
    // 0.049 s is 2352 output frames, which at pitch 2 uses 4704 of the 4800 clip frames. The next
    // 96 frames need 192 more and run past the end.
    MixOnce(mixer, fast, 0.049, &done);
    EXPECT_FALSE(done);
    MixOnce(mixer, fast, 0.002, &done);
    EXPECT_TRUE(done);

    AudioVoice slow{ConstantClip(0.1f, 4800), 0.0, 0.5f, false};
    // 7200 output frames at pitch 0.5 use 3600 clip frames; the following 2880 use 1440 more,
    // reaching 5040 and passing the end at 4800.
    MixOnce(mixer, slow, 0.15, &done);
    EXPECT_FALSE(done);
    MixOnce(mixer, slow, 0.06, &done);
    EXPECT_TRUE(done);
}

TEST(AudioMixerTest, LoopingVoiceWrapsAndNeverEnds) {
    AudioMixer mixer;
    std::vector<float> ramp(100);
    for (int i = 0; i < 100; ++i) ramp[size_t(i)] = float(i) / 100.0f;
    AudioVoice voice{AudioClip::Create("ramp", 48000, 1, ramp), 0.0, 1.0f, true};
    bool done = true;
    // Exactly 250 frames, so the 100-frame clip wraps twice and the position ends at 250 - 200 =
    // 50. The flag starts as true so that the mixer has to report false itself.
    auto block = MixOnce(mixer, voice, 250.0 / 48000.0, &done);
    EXPECT_FALSE(done);
    ASSERT_EQ(block.size(), 500u);
    EXPECT_FLOAT_EQ(block[2 * 100], 0.0f);   // frame 100 is the clip's frame 0 again
    EXPECT_FLOAT_EQ(block[2 * 249], 0.49f);  // frame 249 -> clip frame 49
    EXPECT_NEAR(voice.position, 50.0, 1e-9);
}

TEST(AudioMixerTest, StereoGainsAndStereoClips) {
    AudioMixer mixer;
    // A stereo clip keeps its channels apart; gains apply per channel.
    std::vector<float> lr;
    for (int i = 0; i < 480; ++i) {
        lr.push_back(0.2f);
        lr.push_back(-0.4f);
    }
    AudioVoice voice{AudioClip::Create("lr", 48000, 2, lr), 0.0, 1.0f, false};
    mixer.BeginBlock(0.005);
    // 0.2 * 0.5 = 0.1 and -0.4 * 2 = -0.8, both inside full scale so that clamping cannot hide a
    // wrong gain.
    mixer.MixVoice(voice, 0.5f, 2.0f);
    mixer.EndBlock();
    const auto& b = mixer.GetLastBlock();
    EXPECT_FLOAT_EQ(b[0], 0.1f);
    EXPECT_FLOAT_EQ(b[1], -0.8f);
}

TEST(AudioMixerTest, NullDeviceFollowsTheFrameClockExactly) {
    AudioMixer mixer;
    EXPECT_TRUE(mixer.GetDevice().IsNull());
    for (int i = 0; i < 60; ++i) {
        mixer.BeginBlock(1.0 / 60.0);
        mixer.EndBlock();
    }
    // 60 blocks of 800 frames make 48000. The count has to match exactly, since a frame lost to
    // rounding per block would let audio drift from the frame clock.
    EXPECT_EQ(mixer.GetDevice().GetFramesSubmitted(), 48000u);
    EXPECT_NEAR(mixer.GetMixedTime(), 1.0, 1e-9);
    // A stalled frame is capped instead of mixing seconds of audio at once.
    EXPECT_EQ(mixer.BeginBlock(5.0), AudioMixer::kSampleRate / 4);
    EXPECT_EQ(mixer.BeginBlock(-1.0), 0);
}

TEST(AudioMixerTest, PlayLogRecordsClipNamesAndStaysBounded) {
    AudioMixer mixer;
    mixer.NoteStarted("hit");
    mixer.NoteStarted("pop");
    mixer.NoteStarted("hit");
    EXPECT_EQ(mixer.CountStarted("hit"), 2);
    EXPECT_EQ(mixer.GetPlayLog()[1].clipName, "pop");
    for (size_t i = 0; i < AudioMixer::kPlayLogLimit * 2; ++i) mixer.NoteStarted("footstep");
    // Twice the limit has been logged by now, so older entries must have been dropped while the
    // newest stays at the back.
    EXPECT_LE(mixer.GetPlayLog().size(), AudioMixer::kPlayLogLimit);
    EXPECT_EQ(mixer.GetPlayLog().back().clipName, "footstep");
    mixer.ClearPlayLog();
    EXPECT_TRUE(mixer.GetPlayLog().empty());
}

TEST(AudioMixerTest, VoiceWithoutClipFinishesAtOnce) {
    AudioMixer mixer;
    AudioVoice empty;
    mixer.BeginBlock(0.01);
    EXPECT_TRUE(mixer.MixVoice(empty, 1.0f, 1.0f));
    mixer.EndBlock();
    // Looping is on, yet a clip with no frames has nothing to wrap around, so the voice must
    // finish instead of looping forever.
    AudioVoice zeroLength{AudioClip::Create("none", 48000, 1, {}), 0.0, 1.0f, true};
    EXPECT_TRUE(AudioMixer::AdvanceVoice(zeroLength, 100));
}

// Without sample mixing a voice keeps the positions (to rounding) and the finishing block it
// has while mixed (pitched, looping and one-shot alike), and the blocks are silence.
TEST(AudioMixerTest, UnmixedVoicesAdvanceAndFinishExactlyAsMixedOnes) {
    struct Case {
        float pitch;
        bool loop;
        int frames;
        int rate;
    };
    // The clip rates differ from the mixer's 48000 Hz, so pitch and rate conversion act together:
    // 1.37 at 44100 Hz moves about 1.259 clip frames per output frame.
    const Case cases[] = {{1.0f, false, 4000, 48000}, {1.37f, false, 3001, 44100}, {0.61f, true, 2500, 22050},
                          {3.9f, true, 777, 48000}};
    for (const Case& c : cases) {
        auto clip = AudioClip::Create("c", c.rate, 1, std::vector<float>(size_t(c.frames), 0.25f));
        AudioMixer mixed, unmixed;
        unmixed.SetMixSamples(false);
        AudioVoice a{clip, 0.0, c.pitch, c.loop}, b{clip, 0.0, c.pitch, c.loop};
        for (int block = 0; block < 40; ++block) {
            // Block lengths vary, and 48000 / 47 is about 1021.3 frames, so the whole-frame
            // rounding of blocks is covered too. The first case ends in its fifth block: 800 +
            // 1021 + 1021 + 800 is still short of 4000.
            const double dt = block % 3 == 0 ? 1.0 / 60.0 : 1.0 / 47.0;
            bool doneA = false, doneB = false;
            MixOnce(mixed, a, dt, &doneA);
            const std::vector<float> silent = MixOnce(unmixed, b, dt, &doneB);
            ASSERT_EQ(doneA, doneB) << "pitch " << c.pitch << " block " << block;
            // Positions are compared only while the voices play; where a finished voice stands is
            // not part of the rule.
            if (!doneA) {
                ASSERT_NEAR(a.position, b.position, 1e-6) << "pitch " << c.pitch << " block " << block;
            }
            ASSERT_EQ(silent.size(), mixed.GetLastBlock().size());
            EXPECT_EQ(unmixed.GetLastBlockPeak(), 0.0f);
            for (float s : silent) ASSERT_EQ(s, 0.0f);
            if (doneA) break;
        }
        EXPECT_EQ(mixed.GetMixedTime(), unmixed.GetMixedTime());
    }
    // Switching off after a loud block leaves no stale sound behind.
    AudioMixer mixer;
    AudioVoice v{ConstantClip(0.5f, 48000), 0.0, 1.0f, true};
    MixOnce(mixer, v, 1.0 / 60.0);
    ASSERT_GT(mixer.GetLastBlockPeak(), 0.0f);
    mixer.SetMixSamples(false);
    for (float s : MixOnce(mixer, v, 1.0 / 60.0)) ASSERT_EQ(s, 0.0f);
}

}  // namespace
}  // namespace vx
