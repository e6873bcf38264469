// The self-playing sound behaviours: delayed copies of sound objects, random clip and pitch,
// pitch variation and the delayed voice-over; the battle's sound objects that vary; the two
// small visual effects (scrolling water, clothing variety) and the screen capture's file names.

#include "content/Content.h"
#include "content/looks/Looks.h"
#include "content/sounds/SoundClips.h"
#include "content/sounds/SoundTemplates.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/core/Time.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/MeshRenderer.h"
#include "game/audio/AnimationWater.h"
#include "game/audio/RandomPantsTexture.h"
#include "game/audio/TinyScreenCapture.h"
#include "game/audio/SoundBehaviours.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <map>
#include <set>
#include <vector>

namespace {

// Covers the sound behaviours, the two texture effects and the picture numbering in a small scene
// without a battle. Each test gets a fresh current scene and a random source seeded with 3, so
// random choices repeat from run to run. Make builds one emitter with the behaviour under test, or
// a test instantiates a content template; Run then passes whole frames and the test reads the
// behaviour's fields, the audio source or the renderer. Choices made while an object is built can
// be read at once, those made on start need a frame first.
class Ambience : public ::testing::Test {
protected:
    // Content is registered before anything else because the tests look up clips and templates by
    // name. A failure here ends the set-up with its message, and the test body does not run.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(content::RegisterContent(error)) << error;
        vx::Log::SetQuiet(true);
        vx::Random::Seed(3);
        scene = std::make_unique<vx::Scene>("Scene_Ambience");
        scene->MakeCurrent();
    }
    // Adding 0.5 before the cut rounds to the nearest whole frame: 0.9 s gives 54 steps and 0.02 s
    // gives int(1.7) = 1. Less than half a frame gives no step at all.
    void Run(float seconds) {
        for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) scene->Step(1.0f / 60.0f);
    }
    // Matches the exact name, and leaves out objects still listed by the scene although their
    // destruction has begun.
    int Count(const std::string& name) const {
        int n = 0;
        for (vx::GameObject* o : scene->GetAllObjects())
            if (o->GetName() == name && !o->IsBeingDestroyed()) ++n;
        return n;
    }
    // An object with an audio source (not playing on its own) and behaviour T, set up by `author`.
    template <class T, class F>
    T* Make(F author) {
        // The scope stays open until the return, so `author` fills in the fields before it closes.
        // The random sound depends on this: its clip and pitch come from those fields and are read
        // straight after Make, with no frame between.
        vx::Scene::BuildScope build(*scene);
        vx::GameObject* o = scene->CreateObject("Emitter");
        o->GetTransform().SetPosition({5, 0, 2});
        // With playing on awake turned off, a source found playing later was started by the
        // behaviour.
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
    // 54 frames, just short of the one second delay; the next 12 bring the total to 66, or 1.1 s.
    Run(0.9f);
    EXPECT_EQ(Count("Sound_March"), 0);
    Run(0.2f);
    EXPECT_EQ(Count("Sound_March"), 1);
    // The list yields one copy, not one of each entry. Which of the two it is depends on the draw,
    // so the counts are added.
    EXPECT_EQ(Count("Sound_Explosion") + Count("Sound_CannonWheels"), 1);
    EXPECT_EQ(scene->Find("Sound_March")->GetTransform().GetPosition(), vx::Vec3(5, 0, 2));
}

TEST_F(Ambience, ARandomSoundPlaysOneOfItsClipsAtAPitchInItsRange) {
    const vx::AudioClipPtr clips[] = {content::GetSoundClip("hit"), content::GetSoundClip("pop"),
                                      content::GetSoundClip("click")};
    std::set<int> chosen;
    // Thirty equal draws from three clips would miss a given one with a chance of (2/3)^30, about
    // 5 in a million, and the fixed seed keeps the outcome the same in each run.
    for (int i = 0; i < 30; ++i) {
        RandomSound* r = Make<RandomSound>([&](RandomSound& s) {
            s._Clips.assign(std::begin(clips), std::end(clips));
            s._PitchMin = 0.8f;
            s._PitchMax = 1.2f;
        });
        vx::AudioSource* source = r->_AudioSource.Get();
        ASSERT_NE(source, nullptr);
        EXPECT_TRUE(source->IsPlaying());
        // Both bounds are asserted, not just expected, because the index is used on `clips` right
        // after.
        ASSERT_GE(r->_RandomClipIndex, 0);
        ASSERT_LT(r->_RandomClipIndex, 3);
        EXPECT_EQ(source->GetClip(), clips[r->_RandomClipIndex]);
        EXPECT_GE(source->GetPitch(), 0.8f);
        EXPECT_LE(source->GetPitch(), 1.2f);
        chosen.insert(r->_RandomClipIndex);
    }
    EXPECT_EQ(chosen.size(), 3u);  // every clip gets its turn

    // With no pitch range set the pitch stays at 1; with no clips, as in the next case, nothing
    // plays.
    RandomSound* plain = Make<RandomSound>([&](RandomSound& s) { s._Clips = {clips[0]}; });
    EXPECT_FLOAT_EQ(plain->_AudioSource->GetPitch(), 1.0f);
    RandomSound* empty = Make<RandomSound>([](RandomSound&) {});
    EXPECT_FALSE(empty->_AudioSource->IsPlaying());
}

TEST_F(Ambience, APitchChangerSetsAPitchInItsRangeWhenItStarts) {
    PitchChanger* p = Make<PitchChanger>([](PitchChanger&) {});
    vx::AudioSource* source = p->GetGameObject().GetComponent<vx::AudioSource>();
    // Before the first frame the pitch is still the plain 1. Since 1 also lies inside the range,
    // the last check is the one that proves a change.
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
    // The clip is already on the source before any frame has run, long before it is due to play.
    EXPECT_EQ(later->_As->GetClip(), line);
    Run(1.0f / 60.0f);
    EXPECT_TRUE(now->_AudioPlayed);
    EXPECT_TRUE(now->_As->IsPlaying());
    // 1 + 168 frames make about 2.82 s, still under the delay of 3 s; 18 more make about 3.12 s,
    // just past it.
    Run(2.8f);
    EXPECT_FALSE(later->_AudioPlayed);
    EXPECT_FALSE(later->_As->IsPlaying());
    Run(0.3f);
    EXPECT_TRUE(later->_AudioPlayed);
    EXPECT_TRUE(later->_As->IsPlaying());
    // Stopped by hand, so that a second start during the following second would show up as
    // playing.
    later->_As->Stop();
    Run(1.0f);
    EXPECT_FALSE(later->_As->IsPlaying());  // never again
}

// The battle's blows, steps and screams vary from copy to copy: a pitch in their range and, for
// the screams, one of three voices. The buttons' click never varies.
TEST_F(Ambience, TheBattlesRepeatedSoundsVaryFromCopyToCopy) {
    // Sets keep only distinct values, so their sizes tell how much the copies differ.
    std::set<float> pitches;
    std::set<std::string> screams;
    for (int i = 0; i < 24; ++i) {
        vx::GameObject* hit = vx::Instantiate(*scene, vx::Template("Sound_Hit"), {0, 0, 0}, vx::IdentityQuat());
        ASSERT_NE(hit, nullptr);
        const auto* source = hit->GetComponent<vx::AudioSource>();
        EXPECT_TRUE(source->IsPlaying());
        EXPECT_GE(source->GetPitch(), 0.9f);
        EXPECT_LE(source->GetPitch(), 1.1f);
        pitches.insert(source->GetPitch());
        vx::GameObject* scream =
            vx::Instantiate(*scene, vx::Template("Sound_DyingScream"), {0, 0, 0}, vx::IdentityQuat());
        ASSERT_NE(scream, nullptr);
        screams.insert(scream->GetComponent<vx::AudioSource>()->GetClip()->GetName());
    }
    // More than half of the 24 copies must differ in pitch; a fixed pitch, or a choice among a
    // few, would fail.
    EXPECT_GT(pitches.size(), 12u);
    // Compares the whole set: each of the three voices must turn up in 24 screams, and no other
    // clip may.
    EXPECT_EQ(screams, (std::set<std::string>{"dying_scream", "dying_scream_low", "dying_scream_short"}));
    vx::GameObject* click = vx::Instantiate(*scene, vx::Template("Sound_Click"), {0, 0, 0}, vx::IdentityQuat());
    EXPECT_FLOAT_EQ(click->GetComponent<vx::AudioSource>()->GetPitch(), 1.0f);
    // A loop keeps playing its one clip at a pitch of its own.
    vx::GameObject* drum = vx::Instantiate(*scene, vx::Template("Sound_DrumLoop"), {0, 0, 0}, vx::IdentityQuat());
    // One frame passes before the loop's pitch is read, whereas the blows above have theirs as
    // soon as they are placed.
    Run(0.02f);
    const auto* loop = drum->GetComponent<vx::AudioSource>();
    EXPECT_TRUE(loop->IsPlaying());
    EXPECT_TRUE(loop->GetLoop());
    EXPECT_NE(loop->GetPitch(), 1.0f);
    EXPECT_GE(loop->GetPitch(), 0.95f);
    EXPECT_LE(loop->GetPitch(), 1.05f);
}

// The water's texture drifts with game time - its X offset by scrollSpeedY, its Y offset by
// scrollSpeedX - and stands still while the game is paused.
TEST_F(Ambience, WaterScrollsItsTextureWithGameTime) {
    AnimationWater* water = nullptr;
    AnimationWater* still = nullptr;
    {
        vx::Scene::BuildScope build(*scene);
        // Both pools get the same speeds, so the flag cleared below is the one difference that can
        // keep `still` from moving.
        for (AnimationWater** w : {&water, &still}) {
            vx::GameObject* o = scene->CreateObject("Pool");
            o->AddComponent<vx::MeshRenderer>();
            *w = o->AddComponent<AnimationWater>();
            (*w)->scrollSpeedY = 0.25f;
            (*w)->scrollSpeedX = 0.1f;
        }
        still->_IsMainTex = false;
    }
    Run(2.0f);
    const vx::Vec2 offset = water->rend->textureOffset;
    const float t = vx::Time::GetTime();
    EXPECT_NEAR(offset.x, 0.25f * t, 1e-4f);
    EXPECT_NEAR(offset.y, 0.1f * t, 1e-4f);
    // After 120 frames x is near 0.25 * 2 = 0.5. Without this check a clock stuck at zero would
    // satisfy both comparisons above.
    EXPECT_GT(offset.x, 0.45f);
    EXPECT_EQ(still->rend->textureOffset, vx::Vec2(0.0f));
    // Sixty frames still run at time scale 0, and the offset must come out exactly equal, not
    // merely close.
    vx::Time::SetTimeScale(0.0f);
    Run(1.0f);
    EXPECT_EQ(water->rend->textureOffset, offset);
    vx::Time::SetTimeScale(1.0f);
    Run(3.0f);  // past a whole texture width: the offset wraps
    // At about 5 s of game time 0.25 * 5 = 1.25, which wraps to 0.25.
    EXPECT_NEAR(water->rend->textureOffset.x, std::fmod(0.25f * vx::Time::GetTime(), 1.0f), 1e-4f);
}

// Clothing variety: every soldier lays one cloth of its side over all its clothes, and the
// ranks together wear every cloth of the side.
TEST_F(Ambience, SoldiersOfOneUnitTypeWearDifferentCloths) {
    for (const char* unit : {"Soldier_Barbarian_Tribesman", "Soldier_Roman_Legionary"}) {
        SCOPED_TRACE(unit);
        const bool roman = std::string(unit).find("Roman") != std::string::npos;
        const auto& cloths = content::looks::ClothTextures(roman ? content::looks::Side::Roman
                                                                 : content::looks::Side::Barbarian);
        // With fewer cloths the variety check at the end of the loop would say little.
        ASSERT_GE(cloths.size(), 4u);
        std::vector<vx::GameObject*> ranks;
        // Sixty soldiers make a missed cloth very unlikely: with four equally likely cloths, a
        // given one is missed with a chance of (3/4)^60, far below one in a million.
        for (int i = 0; i < 60; ++i) {
            ranks.push_back(vx::Instantiate(*scene, vx::Template(unit), {float(i), 0, 0}, vx::IdentityQuat()));
            ASSERT_NE(ranks.back(), nullptr);
        }
        Run(0.02f);  // each soldier chooses when it starts
        std::map<uint32_t, int> worn;
        for (vx::GameObject* soldier : ranks) {
            const auto* variety = soldier->GetComponent<RandomPantsTexture>();
            ASSERT_NE(variety, nullptr);
            // A legionary has one clothing renderer and a tribesman three; the first one's cloth
            // is the measure for the others.
            ASSERT_EQ(variety->_PantsRenderers.size(), roman ? 1u : 3u);
            const vx::TextureHandle cloth = variety->_PantsRenderers[0]->texture;
            ASSERT_TRUE(cloth);
            for (const auto& r : variety->_PantsRenderers) EXPECT_EQ(r->texture, cloth);
            ++worn[cloth.index];
            scene->Destroy(soldier);
        }
        EXPECT_EQ(worn.size(), cloths.size()) << "some cloth is never worn";
        Run(0.02f);
    }
    // Without cloths the clothes keep what they wear.
    const vx::TextureHandle own = content::looks::ClothTextures(content::looks::Side::Roman)[1];
    // Only a renderer is added and no cloths are given. The choice is then called directly, so no
    // frame is needed.
    RandomPantsTexture* bare = Make<RandomPantsTexture>([&](RandomPantsTexture& r) {
        auto* clothes = r.GetGameObject().AddComponent<vx::MeshRenderer>();
        clothes->texture = own;
        r._PantsRenderers.push_back(clothes);
    });
    bare->SetRandomPantsTexture();
    EXPECT_EQ(bare->_PantsRenderers[0]->texture, own);
}

// The screen capture's pictures go to the data directory's "Screenshots", numbered from 1,
// never over an older one.
TEST_F(Ambience, ScreenPicturesTakeTheFirstFreeNumber) {
    // mkdtemp replaces the six X in place, so `pattern` must be a writable string and holds the
    // real directory name afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-capture-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    // The root is shared by the whole process, so it is set back to the default before the test
    // ends. The checks in between are EXPECTs, which let the test go on to that step and the
    // clean-up even when they fail.
    vx::DataDirectory::SetCurrentRoot(root);
    EXPECT_EQ(TinyScreenCapture::NextPicturePath(), "Screenshots/Vexilla-1.png");
    std::filesystem::create_directories(root / "Screenshots");
    std::ofstream(root / "Screenshots" / "Vexilla-1.png") << "x";
    // Leaves a gap: 1 and 3 are taken, so the answer must be 2. Counting on from the highest
    // number would give 4.
    std::ofstream(root / "Screenshots" / "Vexilla-3.png") << "x";
    EXPECT_EQ(TinyScreenCapture::NextPicturePath(), "Screenshots/Vexilla-2.png");
    vx::DataDirectory::SetCurrentRoot(vx::DataDirectory::DefaultRoot());
    // With an error code remove_all reports a failure there instead of throwing, so a failed
    // clean-up does not fail the test.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
