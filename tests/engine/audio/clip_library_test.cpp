/*
 * Examines the library's clips as plain samples fetched by name, with no mixer or scene involved.
 * Levels, lengths, edges and loop joins are held to ranges, and brightness is only compared
 * between clips, so a sound can be retuned without touching the tests while it keeps its
 * character. The last test covers the lookup itself: repeated requests share one clip, and an
 * unknown name yields null.
 */
#include "engine/audio/ClipLibrary.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// Energy of the first difference relative to the signal's: rises with the frequency of
// whatever carries the energy (a brightness measure weighted by loudness).
float Brightness(const AudioClip& clip) {
    const auto& s = clip.GetSamples();
    // Both sums start at the second sample, so they cover the same range, and they use double
    // because a long clip adds up very many small squares.
    double diff = 0.0, sig = 0.0;
    for (size_t i = 1; i < s.size(); ++i) {
        diff += double(s[i] - s[i - 1]) * double(s[i] - s[i - 1]);
        sig += double(s[i]) * double(s[i]);
    }
    // A constant signal gives 0 and one alternating between +1 and -1 gives 2 (differences of 4
    // over squares of 1, then the root). An all-zero clip would divide 0 by 0, so the measure
    // needs an audible clip.
    return float(std::sqrt(diff / sig));
}

TEST(ClipLibraryTest, EveryClipIsAudibleFiniteAndWithinFullScale) {
    // Adding or removing a clip means changing this count too.
    ASSERT_EQ(ClipLibrary::Names().size(), 15u);
    for (const std::string& name : ClipLibrary::Names()) {
        AudioClipPtr clip = ClipLibrary::Get(name);
        ASSERT_TRUE(clip) << name;
        EXPECT_EQ(clip->GetName(), name);
        EXPECT_EQ(clip->GetSampleRate(), 48000) << name;
        EXPECT_GT(clip->Rms(), 0.02f) << name << " is (nearly) silent";
        EXPECT_LE(clip->Peak(), 1.0f) << name;
        EXPECT_GT(clip->Peak(), 0.3f) << name;
        for (float s : clip->GetSamples()) ASSERT_TRUE(std::isfinite(s)) << name;
    }
}

TEST(ClipLibraryTest, LengthsFitWhatEachSoundIs) {
    struct Case {
        const char* name;
        float minSeconds, maxSeconds;
    };
    // The scene tests wait a fixed number of frames for "click" and "hit" to end, so raising those
    // upper limits can require longer waits there.
    const Case cases[] = {{"click", 0.005f, 0.08f},       {"pop", 0.03f, 0.2f},
                          {"footstep", 0.05f, 0.4f},      {"hit", 0.1f, 0.6f},
                          {"sword_swing", 0.2f, 0.8f},    {"arrow_draw", 0.3f, 1.2f},
                          {"start_fanfare", 1.0f, 4.0f},  {"victory", 1.5f, 5.0f},
                          {"defeat", 1.5f, 5.0f},         {"menu_music", 10.0f, 60.0f},
                          {"battle_music", 10.0f, 60.0f}};
    for (const Case& c : cases) {
        AudioClipPtr clip = ClipLibrary::Get(c.name);
        ASSERT_TRUE(clip) << c.name;
        EXPECT_GE(clip->GetLength(), c.minSeconds) << c.name;
        EXPECT_LE(clip->GetLength(), c.maxSeconds) << c.name;
    }
}

TEST(ClipLibraryTest, OneShotsStartAndEndQuietlyAndLoopsJoinSmoothly) {
    for (const char* name : {"hit", "click", "pop", "footstep", "victory"}) {
        const auto& s = ClipLibrary::Get(name)->GetSamples();
        // A clip that starts or stops away from zero makes the output jump from or to silence,
        // which is heard as a click.
        EXPECT_LT(std::fabs(s.front()), 0.01f) << name;
        EXPECT_LT(std::fabs(s.back()), 0.01f) << name;
    }
    // A loop's last sample leads into its first without a jump larger than normal steps.
    for (const char* name : {"menu_music", "battle_music"}) {
        const auto& s = ClipLibrary::Get(name)->GetSamples();
        float maxStep = 0.0f;
        for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
        EXPECT_LE(std::fabs(s.front() - s.back()), maxStep) << name;
    }
}

TEST(ClipLibraryTest, DullSoundsAreDarkerThanBrightOnes) {
    float footstep = Brightness(*ClipLibrary::Get("footstep"));
    float leather = Brightness(*ClipLibrary::Get("leather_hit"));
    float metal = Brightness(*ClipLibrary::Get("hit"));
    float click = Brightness(*ClipLibrary::Get("click"));
    EXPECT_LT(leather, metal);
    EXPECT_LT(footstep, click);
}

TEST(ClipLibraryTest, ClipsAreCachedAndDeterministic) {
    AudioClipPtr a = ClipLibrary::Get("sword_swing");
    AudioClipPtr b = ClipLibrary::Get("sword_swing");
    // The pointers are compared, not the samples: both requests must return the same object.
    EXPECT_EQ(a.get(), b.get());
    EXPECT_FALSE(ClipLibrary::Get("no_such_clip"));
    EXPECT_FALSE(ClipLibrary::Has(""));
    EXPECT_TRUE(ClipLibrary::Has("arrow_release"));
}

}  // namespace
}  // namespace vx
