/*
 * Runs AudioSource components inside a live Scene and steps it by hand, then checks what is still
 * registered with AudioSystem, what plays, and what is left in the scene. Each test gets its own
 * scene, but the mixer behind AudioMixer::Main() is shared, so its volume and play log carry over
 * unless SetUp resets them. Most waits are counted in frames of 1/60 s and have to outlast the
 * clip in use. The gain test skips playback and asks the source for its left and right gains
 * directly.
 */
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The volume is in decibels, so 0 means unity gain. A test that left it at -80 would
        // otherwise make later peak checks read silence, and old log entries would inflate
        // CountStarted.
        AudioMixer::Main().SetFloat("volume", 0.0f);
        AudioMixer::Main().ClearPlayLog();
    }

    // A one-shot sound object as a template would author it.
    GameObject* MakeOneShot(const char* name, AudioClipPtr clip) {
        // The scope stays open until the return, so the clip and the destroy flag are in place
        // before it closes. Callers rely on the sound having started once this returns, without a
        // Step.
        Scene::BuildScope build(scene);
        GameObject* o = scene.CreateObject(name);
        auto* src = o->AddComponent<AudioSource>();
        src->SetClip(std::move(clip));
        src->SetDestroyWhenDone(true);
        return o;
    }

    Scene scene{"AudioTest"};
};

TEST_F(AudioSourceTest, OneShotObjectIsRemovedAfterItsClipEnds) {
    AudioClipPtr pop = ClipLibrary::Get("pop");
    MakeOneShot("PopSound", pop);
    ASSERT_NE(scene.Find("PopSound"), nullptr);
    EXPECT_EQ(AudioMixer::Main().CountStarted("pop"), 1);
    auto* sys = scene.GetSystem<AudioSystem>();
    ASSERT_NE(sys, nullptr);
    EXPECT_EQ(sys->CountPlaying(), 1);

    int frames = 0;
    // The cap of 120 frames (2 s) turns an object that is never removed into a failed check
    // instead of an endless loop.
    while (scene.Find("PopSound") && frames < 120) {
        scene.Step(kFrame);
        ++frames;
    }
    EXPECT_EQ(scene.Find("PopSound"), nullptr);
    // Not before the clip has played out, and within a frame after.
    float played = frames * kFrame;
    EXPECT_GE(played, pop->GetLength());
    // Removal happens on whole frames, hence the slack. A 0.09 s clip is over after 6 frames (0.1
    // s); 7 frames would still pass and 8 (0.133 s) would not.
    EXPECT_LE(played, pop->GetLength() + 2 * kFrame);
    EXPECT_TRUE(sys->GetSources().empty());
}

// Sources leave the list wherever they stand (switched off, destroyed, finished one-shots)
// and the rest keep their registration order; a source switched back on joins at the end.
TEST_F(AudioSourceTest, SourceListKeepsOrderAsSourcesComeAndGo) {
    AudioClipPtr hum = ClipLibrary::Get("pop");
    std::vector<AudioSource*> made;
    for (int i = 0; i < 8; ++i) {
        Scene::BuildScope build(scene);
        GameObject* o = scene.CreateObject("S" + std::to_string(i));
        auto* src = o->AddComponent<AudioSource>();
        // With play-on-awake off, the single Play on source 4 below accounts for the whole playing
        // count.
        src->SetPlayOnAwake(false);
        src->SetClip(hum);
        made.push_back(src);
    }
    auto* sys = scene.GetSystem<AudioSystem>();
    ASSERT_NE(sys, nullptr);
    ASSERT_EQ(sys->GetSources(), made);
    made[1]->SetEnabled(false);
    made[6]->GetGameObject().SetActive(false);
    scene.Destroy(&made[3]->GetGameObject());
    made[4]->Play();
    scene.Step(kFrame);
    EXPECT_EQ(sys->CountPlaying(), 1);
    EXPECT_EQ(sys->GetSources(), (std::vector<AudioSource*>{made[0], made[2], made[4], made[5], made[7]}));
    made[1]->SetEnabled(true);
    made[1]->SetEnabled(false);
    made[1]->SetEnabled(true);
    // No Step runs between the switching and this check, so registration has to follow SetEnabled
    // immediately. Going on, off and on again must leave one entry for source 1, not two.
    EXPECT_EQ(sys->GetSources(), (std::vector<AudioSource*>{made[0], made[2], made[4], made[5], made[7], made[1]}));
    made[0]->SetEnabled(false);
    made[7]->SetEnabled(false);
    scene.Step(kFrame);
    EXPECT_EQ(sys->GetSources(), (std::vector<AudioSource*>{made[2], made[4], made[5], made[1]}));
    // Source 4 has played for two frames by now, about 0.033 s, so this count needs the clip to be
    // longer than that.
    EXPECT_EQ(sys->CountPlaying(), 1);
}

TEST_F(AudioSourceTest, OneShotWithoutClipIsRemovedAtOnce) {
    // Without a clip there is no end of playback to wait for, so the source has to count as done
    // on the first step or the object would stay forever.
    MakeOneShot("Silent", nullptr);
    scene.Step(kFrame);
    EXPECT_EQ(scene.Find("Silent"), nullptr);
}

TEST_F(AudioSourceTest, LoopingSourceKeepsPlayingAndStopsOnDisable) {
    GameObject* o = scene.CreateObject("Music");
    auto* src = o->AddComponent<AudioSource>();
    src->SetPlayOnAwake(false);
    src->SetClip(ClipLibrary::Get("click"));
    src->SetLoop(true);
    src->SetDestroyWhenDone(true);  // never done while looping
    src->Play();
    // 30 frames are 0.5 s, far beyond the 0.08 s limit the clip library test sets for "click", so
    // the clip has wrapped several times.
    for (int i = 0; i < 30; ++i) scene.Step(kFrame);
    EXPECT_TRUE(src->IsPlaying());
    EXPECT_NE(scene.Find("Music"), nullptr);
    EXPECT_GT(AudioMixer::Main().GetLastBlockPeak(), 0.0f);
    o->SetActive(false);
    EXPECT_FALSE(src->IsPlaying());
    src->Play();  // refused while inactive
    EXPECT_FALSE(src->IsPlaying());
}

TEST_F(AudioSourceTest, PausedGameStillAdvancesSounds) {
    // A time scale of 0 stops scaled game time, so the sound can only finish if audio advances on
    // unscaled time. The 10 frames below give it about 0.167 s.
    scene.GetTime().timeScale = 0.0f;
    MakeOneShot("Click", ClipLibrary::Get("click"));
    for (int i = 0; i < 10; ++i) scene.Step(kFrame);
    EXPECT_EQ(scene.Find("Click"), nullptr);
}

TEST_F(AudioSourceTest, ChangingTheClipStopsAndPlayRestarts) {
    GameObject* o = scene.CreateObject("Src");
    auto* src = o->AddComponent<AudioSource>();
    src->SetPlayOnAwake(false);
    src->SetClip(ClipLibrary::Get("menu_music"));
    src->Play();
    // A quarter second is the longest block the mixer accepts, so a larger step here would not
    // move the play position by its full length.
    scene.Step(0.25f);
    EXPECT_NEAR(src->GetTime(), 0.25f, 0.01f);
    src->SetClip(ClipLibrary::Get("battle_music"));
    EXPECT_FALSE(src->IsPlaying());
    EXPECT_EQ(src->GetTime(), 0.0f);
    src->Play();
    EXPECT_TRUE(src->IsPlaying());
    // One start is logged, by the explicit Play; swapping the clip alone must not log or start
    // anything.
    EXPECT_EQ(AudioMixer::Main().CountStarted("battle_music"), 1);
}

TEST_F(AudioSourceTest, SpatialSourcesFadeWithDistanceAndPanTowardTheirSide) {
    GameObject* ears = scene.CreateObject("Listener");
    auto* listener = ears->AddComponent<AudioListener>();
    GameObject* o = scene.CreateObject("Src");
    auto* src = o->AddComponent<AudioSource>();
    src->SetPlayOnAwake(false);
    src->SetDistances(1.0f, 100.0f);

    struct Case {
        Vec3 pos;
        float blend;
        float left, right;
    };
    // Blend mixes a flat gain of 1 with the spatial gain: 0.5 * 1 + 0.5 * 0.1 = 0.55. Panning
    // lowers the far side only, so a centred source has the full distance gain on both channels
    // instead of sharing it.
    const Case cases[] = {
        {{0, 0, 10}, 1.0f, 0.1f, 0.1f},    // ahead: 1/d, centred
        {{0, 0, 0.5f}, 1.0f, 1.0f, 1.0f},  // inside the minimum distance
        {{0, 0, 400}, 1.0f, 0.01f, 0.01f}, // beyond the maximum: held at min/max
        {{10, 0, 0}, 1.0f, 0.0f, 0.1f},    // hard right
        {{-10, 0, 0}, 1.0f, 0.1f, 0.0f},   // hard left
        {{10, 0, 0}, 0.0f, 1.0f, 1.0f},    // 2D: position ignored
        {{0, 0, 10}, 0.5f, 0.55f, 0.55f},  // half blend
    };
    for (const Case& c : cases) {
        o->GetTransform().SetPosition(c.pos);
        src->SetSpatialBlend(c.blend);
        // No case expects -1, so a call that leaves the outputs unwritten fails.
        float l = -1, r = -1;
        src->ComputeGains(listener, l, r);
        EXPECT_NEAR(l, c.left, 1e-4f) << c.pos.x << "," << c.pos.z << " blend " << c.blend;
        EXPECT_NEAR(r, c.right, 1e-4f) << c.pos.x << "," << c.pos.z << " blend " << c.blend;
    }
    // Turning the listener to face +X puts a source at +X straight ahead.
    ears->GetTransform().SetRotation(Euler(0, 90, 0));
    o->GetTransform().SetPosition({10, 0, 0});
    src->SetSpatialBlend(1.0f);
    float l, r;
    src->ComputeGains(listener, l, r);
    EXPECT_NEAR(l, r, 1e-4f);
    // Linear rolloff reaches zero at the maximum distance.
    src->SetRolloff(AudioRolloff::Linear);
    o->GetTransform().SetPosition({0, 0, 100});
    src->ComputeGains(listener, l, r);
    EXPECT_EQ(l + r, 0.0f);
    src->SetMute(true);
    // At distance 10 the linear rolloff is well above zero, so the silence checked next has to
    // come from the mute and not from the distance.
    o->GetTransform().SetPosition({10, 0, 0});
    src->ComputeGains(listener, l, r);
    EXPECT_EQ(l + r, 0.0f);
}

TEST_F(AudioSourceTest, MixerVolumeSilencesTheSceneButSoundsStillFinish) {
    AudioMixer::Main().SetFloat("volume", -80.0f);
    MakeOneShot("Hit", ClipLibrary::Get("hit"));
    // A volume change is ramped across a block, so the first block may still carry sound; the peak
    // is read after three.
    for (int i = 0; i < 3; ++i) scene.Step(kFrame);
    EXPECT_EQ(AudioMixer::Main().GetLastBlockPeak(), 0.0f);
    // Together with the 3 frames above this makes 1.05 s, more than the 0.6 s allowed for "hit".
    for (int i = 0; i < 60; ++i) scene.Step(kFrame);
    EXPECT_EQ(scene.Find("Hit"), nullptr);
    AudioMixer::Main().SetFloat("volume", 0.0f);
}

}  // namespace
}  // namespace vx
