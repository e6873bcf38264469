// The sandbox controller's start-up, its advertisement tick, the weather buttons and what the
// battle start does to it.
#include "tests/game/sandbox/SandboxFixture.h"

#include "content/sandbox/SandboxCatalogue.h"
#include "engine/core/Template.h"
#include "content/text/Words.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/FactionController.h"
#include "game/battle/ModeManager.h"
#include "game/battle/WinLossChecker.h"
#include "game/battle/Soldier.h"
#include "game/battle/Soldier_FPS.h"
#include "game/core/Ranks.h"
#include "game/frontend/Localization.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxItem.h"
#include "game/sandbox/SandboxWeatherManager.h"
#include "game/terrain/ProEditingHeightCorrector.h"
#include "engine/terrain/TerrainData.h"

namespace {

using Controller = SandboxFixture;

// A stored camera place is taken up at the start when both of its coordinates are set, and
// forgotten; with one of them 0 the map's own view stays.
TEST_F(Controller, AStoredCameraPlaceIsTakenUpOnlyWhenBothCoordinatesAreSet) {
    SavedValues::_CameraPositionX = 30.0f;
    SavedValues::_CameraPositionZ = -40.0f;
    Open("Scene_Sandbox");
    vx::Vec3 p = vx::Camera::Main()->GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 30.0f, 0.01f);
    EXPECT_NEAR(p.z, -40.0f, 0.01f);
    EXPECT_EQ(SavedValues::_CameraPositionX, 0.0f);
    EXPECT_EQ(SavedValues::_CameraPositionZ, 0.0f);
    EXPECT_EQ(sandbox->_ActualCamera, sandbox->_RtsCamera);
    EXPECT_EQ(&sandbox->_RtsCamera->GetGameObject(), scene->Find("RTS Camera"));

    SavedValues::_CameraPositionX = 30.0f;
    SavedValues::_CameraPositionZ = 0.0f;
    Open("Scene_Sandbox");
    p = vx::Camera::Main()->GetTransform().GetPosition();
    EXPECT_NEAR(p.x, 0.0f, 0.01f);
    EXPECT_EQ(SavedValues::_CameraPositionX, 30.0f);  // not taken up, not forgotten
}

// The one-second tick counts sandbox time; past 334 seconds an advertisement is due, but not
// while the camera is held by another screen - the next named save shows it then.
TEST_F(Controller, TheAdvertisementTickWaitsForTheCameraAndANamedSave) {
    Open("Scene_Sandbox");
    SavedValues::_SandboxAdTimer = 400;
    hub->_CameraControll = false;
    Run(1.1f);
    EXPECT_EQ(SavedValues::_SandboxAdTimer, 401);
    EXPECT_FALSE(sandbox->IsInvoking("LoadInterstitialAd"));
    ASSERT_TRUE(sandbox->SaveSandboxLevel("Timed", false));
    sandbox->ShowAd();  // as the name entry does after a save
    EXPECT_EQ(SavedValues::_SandboxAdTimer, 0);
    EXPECT_TRUE(sandbox->IsInvoking("LoadInterstitialAd"));
    // The interstitial is the camp notice board; its close control takes it away.
    const vx::GameObject* notice = scene->FindIncludingInactive("AdPanel");
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->IsActiveInHierarchy());
    ASSERT_TRUE(scene->GetOrCreateSystem<vx::UiSystem>().ClickByName("CloseAdButton"));
    Run(0.1f);
    EXPECT_FALSE(notice->IsActiveInHierarchy());

    SavedValues::_SandboxAdTimer = 334;
    hub->_CameraControll = true;
    Run(1.0f);
    EXPECT_EQ(SavedValues::_SandboxAdTimer, 0);  // 335 on the tick: shown at once
    // A paused game does not count.
    const int32_t before = SavedValues::_SandboxAdTimer;
    vx::Time::SetTimeScale(0.0f);
    Run(2.0f);
    EXPECT_EQ(SavedValues::_SandboxAdTimer, before);
    vx::Time::SetTimeScale(1.0f);
}

TEST_F(Controller, TheWeatherButtonsStepTheValuesAndShowThem) {
    Open("Scene_Sandbox");
    SandboxWeatherManager* weather = sandbox->_SandboxWeatherManager.Get();
    ASSERT_NE(weather, nullptr);
    EXPECT_EQ(weather->_DayTimeText->text, "Afternoon");
    EXPECT_EQ(weather->_FogText->text, "0 %");
    for (const char* expected : {"Night", "Evening", "Morning", "Afternoon"}) {
        Click("ChangeDayTimeButton");
        EXPECT_EQ(weather->_DayTimeText->text, expected);
    }
    for (const char* expected : {"25 %", "50 %", "75 %", "100 %", "0 %"}) {
        Click("ChangeFogLevelButton");
        EXPECT_EQ(weather->_FogText->text, expected);
    }
    Click("ChangeRainLevelButton");
    EXPECT_EQ(SavedValues::_LevelRain, 1);
    EXPECT_EQ(weather->_RainText->text, "25 %");
    // The words follow the language.
    SavedValues::_Language = 1;
    Click("ChangeDayTimeButton");
    EXPECT_EQ(weather->_DayTimeText->text, "Nuit");
}

// The whole screen reads in the player's language and its font: captions, the catalogue's
// names, the counter, the weather and the dialogs' titles.
TEST_F(Controller, TheScreenReadsInThePlayersLanguage) {
    const int japanese = 6;
    SavedValues::_Language = japanese;
    Open("Scene_Sandbox");
    ASSERT_EQ(SavedValues::_Language, japanese);
    auto caption = [&](const std::string& path) -> std::string {
        const vx::GameObject* o = scene->FindIncludingInactive(path);
        if (o == nullptr) return "(no " + path + ")";
        const vx::Transform* t = o->GetTransform().Find("Text");
        if (t == nullptr) t = o->GetTransform().Find("Name");
        return t ? t->GetGameObject().GetComponent<vx::Text>()->text : "(no text under " + path + ")";
    };
    EXPECT_EQ(caption("OpenAllyFactionButton"), "味方：ローマ軍");
    EXPECT_EQ(caption("SetEditModeButtonMove"), "移動");
    EXPECT_EQ(caption("StartBattleButton"), WordTable::Find("deploy.battle")->at(size_t(japanese)));
    EXPECT_EQ(caption("SandboxItemButton_Sandbox_Oak"), "オーク");
    EXPECT_EQ(caption("SandboxItemButton_Sandbox_Holdhere"), "ここを守れ");
    EXPECT_EQ(sandbox->_SandboxWeatherManager->_DayTimeText->text, "午後");
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, 10.0f);
    EXPECT_EQ(sandbox->_CounterText->text.rfind("味方 1   敵 0   費用 ", 0), 0u) << sandbox->_CounterText->text;
    Click("SaveButton");
    EXPECT_EQ(sandbox->_SaveLoadText->text, "戦いを保存");
    Click("ExitListCanvasButton");

    // Every word of the screen is the language's own, in its font.
    const std::string family = content::BuiltInTables()[size_t(japanese)].font;
    size_t words = 0;
    for (LocalizationText* word : scene->FindObjectsOfType<LocalizationText>(true)) {
        const vx::Text* t = word->_Text.Get();
        if (t == nullptr || t->text.empty()) continue;
        SCOPED_TRACE(t->GetGameObject().GetName() + ": " + t->text);
        EXPECT_NE(t->font.find(family), std::string::npos) << t->font;
        if (word->_FontOnly) continue;
        EXPECT_EQ(t->text, word->_JapaneseText);
        const bool number = t->text.find_first_not_of("0123456789") == std::string::npos;
        if (!number) {
            EXPECT_NE(word->_JapaneseText, word->_EnglishText);
        }
        ++words;
    }
    EXPECT_GT(words, 40u);
    SavedValues::_Language = 0;
}

// Every catalogue entry's name and every waypoint's greeting is a word of the tables; a
// placed waypoint greets in the language of the moment it was placed.
TEST_F(Controller, EveryCatalogueEntryHasItsWords) {
    const content::SandboxCatalogue& catalogue = content::SandboxCatalogue::Default();
    size_t greetings = 0;
    for (const SandboxItem* entry : catalogue.Entries()) {
        SCOPED_TRACE(entry->_NameOfItem);
        EXPECT_NE(WordTable::Find(catalogue.WordOf(entry)), nullptr) << catalogue.WordOf(entry);
        std::string greeting;
        if (!catalogue.IsWaypoint(entry, &greeting)) continue;
        EXPECT_NE(WordTable::Find(greeting), nullptr) << greeting;
        ++greetings;
    }
    EXPECT_EQ(greetings, 3u);
    SavedValues::_Language = 1;
    Open("Scene_Sandbox");
    vx::GameObject* rally = PlaceFrom("OpenSubmenuButton4", "Sandbox_Rallypoint", -32.0f, 10.0f);
    ASSERT_NE(rally, nullptr);
    EXPECT_EQ(rally->GetComponent<Item>()->_CheckpointText, WordTable::Find("sandbox.greet.rally")->at(1));
    SavedValues::_Language = 0;
}

// The battle's start: the edit mode back to None, the sandbox screen away, the order buttons
// and the way back up; the soldiers then search for enemies (not while building).
TEST_F(Controller, StartingTheBattleLeavesTheEditModeAndShowsTheBattleScreen) {
    Open("Scene_Sandbox");
    PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, 10.0f);
    Mode("SetEditModeButtonRotate");
    ASSERT_EQ(sandbox->_ActualEditMode, GlobalEnums::EditMode::Rotate);
    // The catalogue bar has the top while building: the pause button, but no speeds.
    Frame();
    EXPECT_NE(scene->Find("PauseButton"), nullptr);
    EXPECT_EQ(scene->Find("TimeScaleBar"), nullptr);
    Click("StartBattleButton");
    Frame();
    EXPECT_NE(scene->Find("TimeScaleBar"), nullptr);  // the speeds come with the battle
    ModeManager* modes = hub->_ModeManager.Get();
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
    EXPECT_EQ(sandbox->_ActualEditMode, GlobalEnums::EditMode::None);
    EXPECT_FALSE(scene->Find("SandboxCanvas"));
    ASSERT_NE(scene->Find("BackToSandboxModeButton"), nullptr);
    EXPECT_NE(scene->Find("AttackButton"), nullptr);
    // The way back reloads the map from the autosave.
    const vx::Ref<GameController> battle = hub;
    Click("BackToSandboxModeButton");
    for (int i = 0; i < 300 && GameController::_I.GetId() == battle.GetId(); ++i) Frame();
    ASSERT_NE(GameController::_I.GetId(), battle.GetId());
    Refresh();
    Run(0.5f);
    EXPECT_EQ(Placed<Soldier>().size(), 1u);
    EXPECT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Sandbox);
}

}  // namespace

namespace {

// A soldier placed just before the battle's start is on its side's list once the battle runs:
// the end check that comes at that moment finds both sides there and ends nothing.
TEST_F(Controller, ASoldierPlacedJustBeforeTheStartIsCountedAtOnce) {
    Open("Scene_Sandbox");
    ASSERT_NE(PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, 10.0f), nullptr);
    Run(0.5f);
    ASSERT_NE(PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", 40.0f, 10.0f), nullptr);
    Click("StartBattleButton");  // within the tenth of a second the placed soldier waits to sign on
    ASSERT_EQ(hub->_ModeManager->_GameMode, GlobalEnums::GameMode::Strategy);
    EXPECT_EQ(hub->_Enemy->_FactionSoldiers.size(), 1u);
    EXPECT_EQ(hub->_Ally->_FactionSoldiers.size(), 1u);
    WinLossChecker* checker = scene->FindObjectOfType<WinLossChecker>();
    ASSERT_NE(checker, nullptr);
    checker->CheckWinAndLoss();
    EXPECT_FALSE(WinLossChecker::HasBattleEnded()) << "the battle ended as it began";
    Run(0.5f);
    EXPECT_EQ(hub->_Enemy->_FactionSoldiers.size(), 1u) << "signed on twice";
}

// While the pro editing tools reshape the ground, placed objects and soldiers keep their
// height above it; without those tools nothing is moved.
TEST_F(Controller, PlacedObjectsKeepToTheGroundWhileItIsReshaped) {
    Open("Scene_Sandbox");
    vx::GameObject* rock = PlaceFrom("OpenSubmenuButton0", "Sandbox_Rock", -40.0f, 10.0f);
    vx::GameObject* man = PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -34.0f, 10.0f);
    ASSERT_TRUE(rock && man);
    ASSERT_NE(rock->GetComponent<ProEditingHeightCorrector>(), nullptr);
    ASSERT_NE(man->GetComponent<ProEditingHeightCorrector>(), nullptr);
    Run(0.3f);
    const float rockY = rock->GetTransform().GetPosition().y, manY = man->GetTransform().GetPosition().y;

    // A raise of the ground around both, while the tools are off: nothing follows.
    vx::Terrain* terrain = scene->FindObjectOfType<vx::Terrain>();
    vx::TerrainData* data = terrain->GetTerrainData();
    auto raise = [&](float by) {
        const int res = data->GetHeightmapResolution();
        std::vector<float> h = data->GetHeights(0, 0, res, res);
        for (float& v : h) v += by / data->GetSize().y;
        data->SetHeights(0, 0, res, res, h);
    };
    raise(1.2f);
    Run(1.0f);
    EXPECT_NEAR(rock->GetTransform().GetPosition().y, rockY, 1e-4f);

    // With the tools on: the first probe takes the height above the ground, the next raise is
    // followed within a second.
    SavedValues::_IsProEditing = true;
    Run(0.2f);
    const float before = rock->GetTransform().GetPosition().y;
    raise(2.4f);
    Run(1.5f);
    EXPECT_NEAR(rock->GetTransform().GetPosition().y, before + 2.4f, 0.05f);
    EXPECT_NEAR(man->GetTransform().GetPosition().y, manY + 2.4f, 0.3f);
    SavedValues::_IsProEditing = false;
}

}  // namespace

namespace {

// The first person in a sandbox battle with rain and fog: the soldier taken over carries the
// first-person rain and fog of the levels set on the sandbox screen (only those levels' effects),
// while the strategy camera's rain is off with its camera; leaving takes them away with the
// character and brings the strategy camera's rain back. In dry, clear weather nothing comes along.
// The unit's status shows the icon of the sandbox's own side.
TEST_F(Controller, TheFirstPersonCharacterCarriesTheSandboxsRainAndFog) {
    struct Case {
        int rain, fog;
    };
    SavedValues::_Faction = 1;  // the campaign on the barbarians' side
    for (const Case c : {Case{2, 1}, Case{0, 3}, Case{0, 0}}) {
        SCOPED_TRACE(testing::Message() << "rain " << c.rain << ", fog " << c.fog);
        Open("Scene_Sandbox");
        ASSERT_EQ(SavedValues::_FactionSandbox, 0);
        for (int i = 0; i < c.rain; ++i) Click("ChangeRainLevelButton");
        for (int i = 0; i < c.fog; ++i) Click("ChangeFogLevelButton");
        ASSERT_EQ(SavedValues::_LevelRain, c.rain);
        ASSERT_EQ(SavedValues::_LevelFog, c.fog);
        vx::GameObject* own = PlaceFrom("OpenAllyFactionButton", "Soldier_Roman_Legionary", -32.0f, 10.0f);
        ASSERT_NE(own, nullptr);
        ASSERT_NE(PlaceFrom("OpenEnemyFactionButton", "Soldier_Barbarian_Tribesman", 40.0f, 10.0f), nullptr);
        Click("StartBattleButton");
        Run(0.5f);
        ModeManager* modes = hub->_ModeManager.Get();
        const std::string rtsRain = "RtsCamRain" + std::to_string(c.rain);
        if (c.rain > 0) {
            ASSERT_NE(scene->Find(rtsRain), nullptr) << "no strategy rain before the take-over";
        }

        // The double tap on the own soldier, where the screen shows it.
        ASSERT_EQ(hub->_Ally->_FactionSoldiers.size(), 1u);
        const vx::GameObject& soldier = hub->_Ally->_FactionSoldiers.front()->GetGameObject();
        Tap(On(soldier));
        Run(0.05f);
        Tap(On(soldier));
        Run(1.1f);
        ASSERT_EQ(modes->_GameMode, GlobalEnums::GameMode::Fps);
        Soldier_FPS* character = modes->_PlayingFpsCharacter.Get();
        ASSERT_NE(character, nullptr);
        // The effects riding on the character, by name, with the levels each keeps.
        auto carried = [&](const std::string& effect) {
            std::vector<std::string> levels;
            bool found = false;
            vx::Transform& t = character->GetTransform();
            for (int i = 0; i < t.GetChildCount(); ++i) {
                vx::GameObject& child = t.GetChild(i)->GetGameObject();
                if (child.GetName() != effect || child.IsBeingDestroyed()) continue;
                found = true;
                for (int k = 0; k < child.GetTransform().GetChildCount(); ++k) {
                    vx::GameObject& level = child.GetTransform().GetChild(k)->GetGameObject();
                    if (!level.IsBeingDestroyed() && level.IsActiveInHierarchy()) levels.push_back(level.GetName());
                }
            }
            return found ? levels : std::vector<std::string>{"(none)"};
        };
        using Names = std::vector<std::string>;
        EXPECT_EQ(carried("Effect_FpsRain"), c.rain > 0 ? Names{"Effect_FpsRain" + std::to_string(c.rain)} : Names{"(none)"});
        EXPECT_EQ(carried("Effect_FpsFog"), c.fog > 0 ? Names{"Effect_FpsFog" + std::to_string(c.fog)} : Names{"(none)"});
        EXPECT_EQ(scene->Find(rtsRain), nullptr) << "the strategy camera's rain falls in first person";
        // The unit's status shows the legionary's icon, of the side commanded here (the Romans),
        // whichever side the campaign is played on.
        ASSERT_NE(character->_Rank, nullptr);
        const std::string rank = std::to_string(static_cast<int>(character->_Rank->_Rank));
        EXPECT_NE(scene->Find("WeaponIcon_romans" + rank), nullptr);
        EXPECT_EQ(scene->Find("WeaponIcon_barbarians" + rank), nullptr);

        // Escape: the strategy view and its rain are back, the first-person effects are gone.
        Frame({vx::InputEvent::KeyDown(vx::Key::Escape)});
        Frame({vx::InputEvent::KeyUp(vx::Key::Escape)});
        Run(1.2f);
        ASSERT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);
        EXPECT_EQ(scene->Find("Effect_FpsRain"), nullptr);
        EXPECT_EQ(scene->Find("Effect_FpsFog"), nullptr);
        if (c.rain > 0) {
            EXPECT_NE(scene->Find(rtsRain), nullptr) << "the strategy camera's rain did not come back";
        }
        SavedValues::_LevelRain = 0;
        SavedValues::_LevelFog = 0;
    }
}

}  // namespace
