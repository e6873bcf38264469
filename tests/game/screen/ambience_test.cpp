// The self-playing sound behaviours: delayed copies of sound objects, random clip and pitch,
// pitch variation and the delayed voice-over.

#include "content/Content.h"
#include "content/sounds/SoundClips.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "game/audio/SoundBehaviours.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

class Ambience : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        vx::Random::Seed(3);
        scene = std::make_unique<vx::Scene>("Scene_Ambience");
        scene->MakeCurrent();
    }
    void Run(float seconds) {
        for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) scene->Step(1.0f / 60.0f);
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName() == name && !o->IsBeingDestroyed()) ++n;
        return n;
    }
    // An object with an audio source (not playing on its own) and behaviour T, set up by `author`.
    template <class T, class F>
    T* Make(F author) {
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* o = scene->CreateObject("Emitter");
        o->GetTransform().SetPosition({5, 0, 2});
        o->AddComponent<vx::AudioSource>()->SetPlayOnAwake(false);
        T* t = o->AddComponent<T>();
        author(*t);
        return t;
    }
    std::unique_ptr<vx::Scene> scene;
};

TEST_F(Ambience, NewInstancesAppearAfterTheirDelayAtTheObjectsPlace) {
    Make<NewInstanceAudioSource>([](NewInstanceAudioSource& n) {
        n._SecondToNewInstance = 1.0f;
        n._TemplateAudioSource = vx::Template("Sound_March");
        n._TemplateAudioSourceList = {vx::Template("Sound_Explosion"), vx::Template("Sound_CannonWheels")};
    });
    Run(0.9f);
    EXPECT_EQ(Count("Sound_March"), 0);
    Run(0.2f);
    EXPECT_EQ(Count("Sound_March"), 1);
    EXPECT_EQ(Count("Sound_Explosion") + Count("Sound_CannonWheels"), 1);
    EXPECT_EQ(scene->Find("Sound_March")->GetTransform().GetPosition(), vx::Vec3(5, 0, 2));
}

TEST_F(Ambience, ARandomSoundPlaysOneOfItsClipsAtAPitchInItsRange) {
    const vx::AudioClipPtr clips[] = {content::GetSoundClip("hit"), content::GetSoundClip("pop"),
                                      content::GetSoundClip("click")};
    std::set<int> chosen;
    for (int i = 0; i < 30; ++i) {
        RandomSound* r = Make<RandomSound>([&](RandomSound& s) {
            s._Clips.assign(std::begin(clips), std::end(clips));
            s._PitchMin = 0.8f;
            s._PitchMax = 1.2f;
        });
        vx::AudioSource* source = r->_AudioSource.Get();
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->IsPlaying());
        ASSERT_GE(r->_RandomClipIndex, 0);
        ASSERT_LT(r->_RandomClipIndex, 3);
        EXPECT_EQ(source->GetClip(), clips[r->_RandomClipIndex]);
        EXPECT_GE(source->GetPitch(), 0.8f);
        EXPECT_LE(source->GetPitch(), 1.2f);
        chosen.insert(r->_RandomClipIndex);
    }
    EXPECT_EQ(chosen.size(), 3u);  // every clip gets its turn

    RandomSound* plain = Make<RandomSound>([&](RandomSound& s) { s._Clips = {clips[0]}; });
    EXPECT_FLOAT_EQ(plain->_AudioSource->GetPitch(), 1.0f);
    RandomSound* empty = Make<RandomSound>([](RandomSound&) {});
    EXPECT_FALSE(empty->_AudioSource->IsPlaying());
}

TEST_F(Ambience, APitchChangerSetsAPitchInItsRangeWhenItStarts) {
    PitchChanger* p = Make<PitchChanger>([](PitchChanger&) {});
    vx::AudioSource* source = p->GetGameObject().GetComponent<vx::AudioSource>();
    EXPECT_FLOAT_EQ(source->GetPitch(), 1.0f);
    Run(0.02f);
    EXPECT_GE(source->GetPitch(), 0.9f);
    EXPECT_LE(source->GetPitch(), 1.1f);
    EXPECT_NE(source->GetPitch(), 1.0f);
}

TEST_F(Ambience, AVoiceoverPlaysOnceAfterItsDelay) {
    const vx::AudioClipPtr line = content::GetSoundClip("horn_call");
    Voiceover* now = Make<Voiceover>([&](Voiceover& v) { v._EnglishAudio = line; });
    Voiceover* later = Make<Voiceover>([&](Voiceover& v) {
        v._EnglishAudio = line;
        v._DelayInSeconds = 3.0f;
    });
    EXPECT_EQ(later->_As->GetClip(), line);
    Run(1.0f / 60.0f);
    EXPECT_TRUE(now->_AudioPlayed);
    EXPECT_TRUE(now->_As->IsPlaying());
    Run(2.8f);
    EXPECT_FALSE(later->_AudioPlayed);
    EXPECT_FALSE(later->_As->IsPlaying());
    Run(0.3f);
    EXPECT_TRUE(later->_AudioPlayed);
    EXPECT_TRUE(later->_As->IsPlaying());
    later->_As->Stop();
    Run(1.0f);
    EXPECT_FALSE(later->_As->IsPlaying());  // never again
}

}  // namespace
