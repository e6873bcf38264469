// The battle's sounds: the sound table's objects (one-shots that remove themselves, loops that
// stay), their clips, and the music manager's choice of music and volume.

#include "tests/game/screen/ScreenFixture.h"

#include "content/sounds/SoundClips.h"
#include "content/sounds/SoundTemplates.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Template.h"
#include "engine/ui/RectTransform.h"
#include "game/audio/MusicManager.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"

#include <set>

namespace {

using SoundTable = ScreenFixture;

// Every entry of the table, in its field order.
const std::pair<const char*, vx::Template AudioManager::*> kTableFields[] = {
    {"_HitBulletAndDyingScream", &AudioManager::_HitBulletAndDyingScream},
    {"_Pop", &AudioManager::_Pop},
    {"_FallBodyOnTheGrass", &AudioManager::_FallBodyOnTheGrass},
    {"_March", &AudioManager::_March},
    {"_Walking", &AudioManager::_Walking},
    {"_CommandFire", &AudioManager::_CommandFire},
    {"_Paper", &AudioManager::_Paper},
    {"_Click", &AudioManager::_Click},
    {"_StartBattle", &AudioManager::_StartBattle},
    {"_ChangeChapter", &AudioManager::_ChangeChapter},
    {"_DeleteSoldier", &AudioManager::_DeleteSoldier},
    {"_Explosion", &AudioManager::_Explosion},
    {"_CannonWheels", &AudioManager::_CannonWheels},
    {"_HitBulletMetal", &AudioManager::_HitBulletMetal},
    {"_Drum", &AudioManager::_Drum},
    {"_Step", &AudioManager::_Step},
    {"_Whoosh", &AudioManager::_Whoosh},
    {"_DrawArrow", &AudioManager::_DrawArrow},
    {"_ArrowRelease", &AudioManager::_ArrowRelease},
    {"_ArrowHit", &AudioManager::_ArrowHit},
    {"_HitSound", &AudioManager::_HitSound},
    {"_LeatherHitSound", &AudioManager::_LeatherHitSound},
};

TEST_F(SoundTable, EveryEntryIsAnAudibleSoundObject) {
    const AudioManager* table = hub->_AudioManager.Get();
    ASSERT_NE(table, nullptr);
    std::set<std::string> names;
    for (const auto& [field, member] : kTableFields) {
        // The member pointer picks the field out of the live table, so one loop checks all the
        // entries and the name beside it tells which one failed.
        const vx::Template& t = table->*member;
        ASSERT_TRUE(t.IsValid()) << field << " -> '" << t.GetName() << "'";
        // A set drops repeats, so two fields that share a template leave it smaller than the table
        // and the size check after the loop fails. With 22 fields, one shared pair gives 21 names.
        names.insert(t.GetName());
        vx::GameObject* copy = vx::Instantiate(*scene, t, {0, 0, 0}, vx::IdentityQuat());
        ASSERT_NE(copy, nullptr) << field;
        const auto* source = copy->GetComponent<vx::AudioSource>();
        ASSERT_NE(source, nullptr) << field;
        ASSERT_NE(source->GetClip(), nullptr) << field;
        // A clip can be present and still hold only silence, so its loudness is measured as well
        // as its existence.
        EXPECT_GT(source->GetClip()->Rms(), 0.005f) << field << " is silent";
        EXPECT_TRUE(source->IsPlaying()) << field << " does not start when placed";
        scene->Destroy(copy);
    }
    EXPECT_EQ(names.size(), std::size(kTableFields)) << "two entries share a sound object";
    Run(0.02f);
}

TEST_F(SoundTable, AOneShotPlaysOnceAndRemovesItselfWhileALoopStaysUntilDestroyed) {
    const AudioManager* table = hub->_AudioManager.Get();
    ASSERT_NE(table, nullptr);
    // The mixer outlives this test's scene and may already have counted starts of this clip, so
    // the test compares the difference and not the total.
    const int before = vx::AudioMixer::Main().CountStarted("delete");
    const vx::ObjectRef shot = AudioManager::PlayAt(table->_DeleteSoldier, {3, 0, 3});
    const vx::ObjectRef loop = AudioManager::PlayAt(table->_Walking, {0, 0, 0});
    ASSERT_TRUE(shot);
    ASSERT_TRUE(loop);
    // Both lengths are read while the objects exist; once the one-shot has removed itself there is
    // no source left to ask.
    const float length = shot->GetComponent<vx::AudioSource>()->GetClip()->GetLength();
    const float loopLength = loop->GetComponent<vx::AudioSource>()->GetClip()->GetLength();
    ASSERT_LT(length, 3.0f);

    Run(length * 0.5f);
    EXPECT_TRUE(shot) << "removed before its clip ended";
    // Together with the first half this reaches the full length plus 0.2 s. A clip of 1 s is
    // looked at after about 0.5 s, when it must still be there, and after about 1.2 s, when it
    // must be gone.
    Run(length * 0.5f + 0.2f);
    EXPECT_FALSE(shot);
    EXPECT_EQ(vx::AudioMixer::Main().CountStarted("delete") - before, 1);

    // Two more full lengths on top of the time already run: a source that did not repeat would
    // have stopped by now.
    Run(loopLength * 2.0f);
    ASSERT_TRUE(loop);
    EXPECT_TRUE(loop->GetComponent<vx::AudioSource>()->IsPlaying());
    scene->Destroy(loop.Get());
    Run(0.02f);
    EXPECT_FALSE(loop);
}

TEST(SoundClips, LoopsSoundThroughoutAndNamesAreKnown) {
    for (const content::SoundObjectDef& def : content::SoundObjects()) {
        vx::AudioClipPtr clip = content::GetSoundClip(def.clip);
        ASSERT_NE(clip, nullptr) << def.name << " -> " << def.clip;
        if (!def.loop) continue;
        // A loop has sound in each half, so repeating it never leaves a long gap.
        const int half = clip->GetFrameCount() / 2;
        // The halves are [0, half) and [half, 2 * half). With 101 frames half is 50, so the last
        // frame is not looked at. With fewer than two frames nothing is read, the peak stays 0 and
        // the check fails.
        for (int part = 0; part < 2; ++part) {
            float peak = 0.0f;
            for (int i = part * half; i < (part + 1) * half; ++i) peak = std::max(peak, std::fabs(clip->Sample(i, 0)));
            EXPECT_GT(peak, 0.2f) << def.name << " half " << part;
        }
    }
    EXPECT_EQ(content::GetSoundClip("no_such_clip"), nullptr);
}

// ---- music ---------------------------------------------------------------------------------

class Music : public ::testing::Test {
protected:
    // A bare scene of that name with a music manager, and (optionally) a screen fade.
    void Make(const std::string& name, bool withFade = false) {
        scene = std::make_unique<vx::Scene>(name);
        // The assignment above has already destroyed the scene of an earlier Make, and with it the
        // objects that music and source pointed to; both are set again below.
        scene->MakeCurrent();
        {
            // The scope closes before the source is looked up and before any frame is stepped, so
            // the manager and the fade are both in place by the first frame.
            vx::Scene::BuildScope build(*scene);
            music = content::AddMusicManager(*scene);
            if (withFade) {
                vx::GameObject* f = scene->CreateObject("Fade");
                // The manager is handed no pointer to the fade; the tag is what marks this object
                // as the screen fade.
                f->SetTag("UIfade");
                fade = f->AddComponent<vx::CanvasGroup>();
            }
        }
        source = music->_MusicAudioSource.Get();
        ASSERT_NE(source, nullptr);
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame, so a product just below a whole number does
        // not lose one: 0.05 s is 3 frames, 0.3 s is 18.
        for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) scene->Step(1.0f / 60.0f);
    }
    // Owns the objects that the three pointers below refer to; they are valid only as long as this
    // scene is.
    std::unique_ptr<vx::Scene> scene;
    MusicManager* music = nullptr;
    vx::AudioSource* source = nullptr;
    vx::CanvasGroup* fade = nullptr;
};

TEST_F(Music, ABattleSceneHoldsHalfASecondThenPlaysCombatMusicThatFollowsTheFade) {
    Make("Scene_Battle_Plains", true);
    fade->alpha = 0.5f;
    // 0.3 s lies before the end of the half-second hold, and the 0.4 s that follow bring the total
    // to 0.7 s, past it.
    Run(0.3f);
    EXPECT_FALSE(source->IsPlaying());
    Run(0.4f);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(source->GetClip(), music->_CombatMusic);
    EXPECT_TRUE(source->GetLoop());
    // The full combat volume is 0.22, as the next test shows without a fade; a fade at 0.5 leaves
    // half of it, 0.11.
    EXPECT_NEAR(source->GetVolume(), 0.11f, 1e-4f);
    fade->alpha = 1.0f;
    Run(0.05f);
    EXPECT_FLOAT_EQ(source->GetVolume(), 0.0f);
    // With the fade fully open it takes nothing away, so the 0.075 expected below is the
    // cutscene's own level.
    fade->alpha = 0.0f;
    music->_IsPlayingCutscene = true;
    Run(0.05f);
    EXPECT_NEAR(source->GetVolume(), 0.075f, 1e-4f);
}

TEST_F(Music, AfterTheBattleEndsTheCombatMusicIsQuieter) {
    Make("Scene_Battle_Plains");
    vx::GameObject* hubObject = nullptr;
    {
        vx::Scene::BuildScope build(*scene);
        hubObject = scene->CreateObject("GameController");
        hubObject->AddComponent<GameController>();
    }
    // Long enough to pass the half-second hold, so the volume before the end is measured on music
    // that is already playing.
    Run(0.6f);
    EXPECT_NEAR(source->GetVolume(), 0.22f, 1e-4f);
    GameController::_I->_GameEnded = true;
    Run(0.05f);
    EXPECT_NEAR(source->GetVolume(), 0.09f, 1e-4f);
}

TEST_F(Music, TheMenuMusicIsNotRestartedInTheBarracksAndTheLobbyIsLeftAlone) {
    Make("Scene_Barracks");
    // The clip is put on before the first frame, as if it had come from the menu. A restart after
    // the half-second hold would leave the playing time near 0.5 s at the end of the run, well
    // short of 0.9.
    source->SetClip(music->_MenuMusic);
    source->Play();
    Run(1.0f);
    EXPECT_GT(source->GetTime(), 0.9f) << "restarted";
    EXPECT_FLOAT_EQ(music->_MaxMusicVolume, 0.3f);  // unchanged: the clip was already on

    // Here the new manager's source has not been given the menu clip, so the manager has to choose
    // it, and the maximum volume goes from 0.3 to 0.35.
    Make("Scene_Menu");
    Run(0.6f);
    EXPECT_EQ(source->GetClip(), music->_MenuMusic);
    EXPECT_FLOAT_EQ(music->_MaxMusicVolume, 0.35f);

    Make("Scene_Lobby");
    // Past the hold as well, so the silence is the manager's choice and not just the wait.
    Run(0.6f);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(Music, TheStingsArePlacedAtTheOrigin) {
    Make("Scene_Battle_Plains");
    Run(0.05f);
    const int before = vx::AudioMixer::Main().CountStarted("victory");
    music->InstantiateVictorySound();
    music->InstantiateDefeatSound();
    vx::GameObject* v = scene->Find(content::kVictorySound);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->GetTransform().GetPosition(), vx::Vec3(0.0f));
    EXPECT_NE(scene->Find(content::kDefeatSound), nullptr);
    EXPECT_EQ(vx::AudioMixer::Main().CountStarted("victory") - before, 1);
}

// The menu and the barracks ask for the music manager as every battle does; the first one
// made lives on across scene loads, so the menu music runs on into the barracks without a
// break, and a battle after them gets the combat music from the same manager.
TEST(MusicAcrossScenes, OneManagerPlaysOnFromTheMenuIntoTheBarracksAndIntoABattle) {
    const std::vector<std::string> names = {"Scene_Menu", "Scene_Barracks", "Scene_Battle_MusicTest"};
    std::vector<std::pair<std::string, vx::SceneRegistry::Builder>> kept;  // the game's own, put back after
    for (const std::string& name : names) {
        // The builder is copied before Register replaces the entry under the same name. A name
        // with no builder is not kept and ends up unregistered again.
        if (const vx::SceneRegistry::Builder* b = vx::SceneRegistry::Find(name)) kept.emplace_back(name, *b);
        // Each scene adds a manager of its own, so a count of one after a load shows that no
        // second one stays beside the first.
        vx::SceneRegistry::Register(name, [](vx::Scene& scene) { content::AddMusicManager(scene); });
    }
    auto run = [](vx::Scene& scene, float seconds) {
        for (int i = 0, n = int(seconds * 60.0f + 0.5f); i < n; ++i) scene.Step(1.0f / 60.0f);
    };
    {
        vx::Scene scene("Boot");
        scene.MakeCurrent();
        ASSERT_TRUE(scene.LoadNow("Scene_Menu"));
        MusicManager* music = scene.FindObjectOfType<MusicManager>(true);
        ASSERT_NE(music, nullptr);
        // The reference turns false if the manager is destroyed, which the raw pointer could not
        // tell.
        const vx::Ref<MusicManager> manager = music;
        run(scene, 1.0f);
        vx::AudioSource* source = music->_MusicAudioSource.Get();
        ASSERT_TRUE(source->IsPlaying());
        ASSERT_EQ(source->GetClip(), music->_MenuMusic);
        const float before = source->GetTime();

        ASSERT_TRUE(scene.LoadNow("Scene_Barracks"));
        EXPECT_TRUE(manager) << "the music manager went with the menu";
        EXPECT_EQ(scene.FindObjectsOfType<MusicManager>(true).size(), 1u);
        run(scene, 0.5f);
        EXPECT_EQ(source->GetClip(), music->_MenuMusic);
        // Music that runs on stands near before + 0.5 after this half second, while a clip
        // restarted at the load would have reached 0.5 at most. The 0.4 leaves room for a few
        // frames.
        EXPECT_GT(source->GetTime(), before + 0.4f) << "the menu music started again in the barracks";

        ASSERT_TRUE(scene.LoadNow("Scene_Battle_MusicTest"));
        // A single frame is enough: the manager that lived on changes to the combat music without
        // the half-second hold of a newly made one.
        run(scene, 1.0f / 60.0f);
        EXPECT_TRUE(manager);
        EXPECT_EQ(scene.FindObjectsOfType<MusicManager>(true).size(), 1u);
        EXPECT_EQ(source->GetClip(), music->_CombatMusic);
        EXPECT_TRUE(source->IsPlaying());
    }
    // The block above has ended, so the scene is gone before its builders are taken out and the
    // kept ones put back.
    for (const std::string& name : names) vx::SceneRegistry::Unregister(name);
    for (auto& [name, builder] : kept) vx::SceneRegistry::Register(name, std::move(builder));
}

}  // namespace
