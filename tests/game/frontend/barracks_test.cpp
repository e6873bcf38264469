// The barracks as a player uses it, headless: the real scene is built and stepped frame by
// frame, buttons are pressed by name (and keys by the keyboard), and what the screen shows and
// what the preference store holds are checked after each action. The deployment of a campaign
// level is then started from the store to see the equipped slots on its unit buttons.
#include "tests/game/FreshGameTest.h"
#include "content/ArmyData.h"
#include "content/Content.h"
#include "content/barracks/BarracksScene.h"
#include "content/levels/CampaignScenes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Ui.h"
#include "game/battle/SoldierRecord.h"
#include "game/audio/MusicManager.h"
#include "game/core/Army.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/BarracksEquipManager.h"
#include "game/frontend/BarracksMenuController.h"
#include "game/frontend/BuyingPopupController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Sets up a barracks scene for one side, drives it with named clicks, key presses and pointer
// events, and compares the result with the army data, the saved values in memory and the
// preference store. A test first sets the saved values it needs, then calls Open, which loads the
// scene and fetches the three controllers; Click, Key and Run then advance the scene through Frame
// in steps of this fixed length. The checks read controller fields, look up scene objects by name,
// or ask the store. Saved values and the store outlive a scene, so tests that run several cases
// reset both before each Open.
constexpr float kDt = 1.0f / 60.0f;

class BarracksTest : public vxtest::FreshGameTest {
protected:

    // The barracks of a side (1 barbarians, 0 Romans), past its opening fade.
    void Open(int32_t faction = 1) {
        // The side has to be set before the scene loads, so that anything the scene reads from it
        // while starting already sees the requested side.
        SavedValues::_Faction = faction;
        // When Open runs again within a test, the new scene is built first and the assignment then
        // destroys the old one. MakeCurrent comes after that, so the new scene is the current one
        // once the old is gone. Pointers fetched from the old scene must not be used past this
        // line.
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(content::kBarracksScene));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        // 1.2 seconds come to 72 frames. The controllers are fetched and the first checks made
        // only after these.
        Run(1.2f);
        barracks = scene->FindObjectOfType<BarracksMenuController>(true);
        shop = scene->FindObjectOfType<BuyingPopupController>(true);
        equip = scene->FindObjectOfType<BarracksEquipManager>(true);
        ASSERT_TRUE(barracks && shop && equip);
        // Expected names, prices and numbers come from this army through Record, so the tests
        // follow changes in the army data. Only a faction of 1 picks the barbarians; any other
        // value picks the Romans.
        army = ArmyData::Default().FindArmy(faction == 1 ? ArmyData::kBarbarians : ArmyData::kRomans);
        ASSERT_NE(army, nullptr);
    }
    // Feeds one frame of input and then steps the scene, in that order, so the step sees the
    // events given here. Without an argument it is a frame with no input. Input and scene get the
    // same time step.
    void Frame(std::vector<vx::InputEvent> events = {}) {
        vx::Input::State().BeginFrame(events, kDt);
        scene->Step(kDt);
    }
    void Run(float seconds) {
        // Adding a half rounds to the nearest frame, so a product that lands just under a whole
        // number loses none: 0.1 seconds gives 6 frames and 1.5 seconds gives 90.
        const int frames = static_cast<int>(seconds * 60.0f + 0.5f);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // The key goes down in one frame and up in the next, so each call takes two frames and
    // pressing the same key twice in a row counts as two presses.
    void Key(vx::Key key) {
        Frame({vx::InputEvent::KeyDown(key)});
        Frame({vx::InputEvent::KeyUp(key)});
    }
    // Presses a named object as a click does; false when no active object has the name.
    bool Click(const std::string& name) {
        // The click is delivered between frames, and the frame after it lets the scene react
        // before the test looks. A true result says only that the name was found, not that the
        // press did anything: slot presses made while the card flies also return true.
        const bool found = scene->GetOrCreateSystem<vx::UiSystem>().ClickByName(name);
        Frame();
        return found;
    }
    bool IsShown(const std::string& name) const {
        // The search includes inactive objects, so a hidden object and an absent one both end up
        // as false. An object that is active itself but sits under a hidden parent counts as
        // hidden too.
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    std::string TextOf(const vx::Ref<vx::Text>& t) const { return t ? t->text : std::string("<none>"); }
    // A child of the named object, by its path under it (nullptr when absent).
    const vx::GameObject* Child(const std::string& name, const std::string& path) const {
        const vx::GameObject* o = scene->FindIncludingInactive(name);
        const vx::Transform* t = o ? o->GetTransform().Find(path) : nullptr;
        return t ? &t->GetGameObject() : nullptr;
    }
    // Gives the marker text when the object, the path under it or its text component is missing,
    // so a wrong path shows up as a failed comparison and not as a crash.
    std::string TextAt(const std::string& name, const std::string& path) const {
        const vx::GameObject* o = Child(name, path);
        const vx::Text* t = o ? o->GetComponent<vx::Text>() : nullptr;
        return t ? t->text : std::string("<none>");
    }
    bool IsShownAt(const std::string& name, const std::string& path) const {
        const vx::GameObject* o = Child(name, path);
        return o != nullptr && o->IsActiveInHierarchy();
    }
    // The models that stand in the scene.
    std::vector<std::string> ShownModels() const {
        std::vector<std::string> out;
        // Both sides' lists are searched whichever side is open, so a model of the wrong side left
        // standing would appear in the result. Comparing with a list of one name therefore proves
        // that nothing else is shown.
        for (const auto* models : {&barracks->_UsUnitModels, &barracks->_UkUnitModels})
            for (const vx::ObjectRef& m : *models)
                if (m && m->IsActiveInHierarchy()) out.push_back(m->GetName());
        return out;
    }
    std::string ModelName(int unit) const { return "Model_" + ArmyData::Default().UnitId(army->_AllRanks[size_t(unit)]); }
    const Ranks& Record(int unit) const { return *army->_AllRanks[size_t(unit)]; }
    bool Stored(const std::string& key) const { return vx::PlayerPrefs::HasKey(key); }
    // The fallback lies outside every value the tests expect, so a key that was never written
    // cannot pass for a stored 0.
    int32_t StoredInt(const std::string& key) const { return vx::PlayerPrefs::GetInt(key, -999); }
    // Sounds are checked through this count, as a played sound appears as an object with a known
    // name. Objects already on their way out are skipped.
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (const vx::GameObject* o : scene->GetAllObjects()) n += o->GetName() == name && !o->IsBeingDestroyed();
        return n;
    }
    // Without a notice group the result is -1, which matches neither the 0 of a faded notice nor
    // the 1 of a fresh one.
    float NoticeAlpha() const { return barracks->_NoticeGroup ? barracks->_NoticeGroup->alpha : -1.0f; }

    // These three point into the loaded scene and are not owned here. They hold until the scene is
    // reset or Open builds another.
    BarracksMenuController* barracks = nullptr;
    BuyingPopupController* shop = nullptr;
    BarracksEquipManager* equip = nullptr;
    // Comes from the shared army data and not from the scene, so Record may still be used after
    // the scene has been reset.
    const Army* army = nullptr;
};

// ---- the first visit ------------------------------------------------------------------------------

TEST_F(BarracksTest, AFirstVisitShowsTheFourOwnedTypesTheLockedOnesWithTheirPricesAndTheSelectedModel) {
    Open(1);
    EXPECT_TRUE(SavedValues::_BackFromBarracks);  // the menu will open the level selection
    EXPECT_EQ(TextOf(barracks->_PlayerGoldText), "0");
    EXPECT_EQ(barracks->_SelectedUnit, 0);
    EXPECT_EQ(TextOf(barracks->_UnitName), Record(0)._Name);
    EXPECT_EQ(TextOf(barracks->_UnitLevelText1), "LVL : 1");
    EXPECT_EQ(TextOf(barracks->_UnitLevelText2), "1");
    EXPECT_EQ(ShownModels(), std::vector<std::string>{ModelName(0)});
    // The menu's music plays here too.
    const MusicManager* music = scene->FindObjectOfType<MusicManager>(true);
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->_MusicAudioSource);
    EXPECT_EQ(music->_MusicAudioSource->GetClip(), music->_MenuMusic);
    EXPECT_TRUE(music->_MusicAudioSource->IsPlaying());

    // Indexed by unit type. The first four entries only keep the positions right: owned types show
    // no price, so just 500, 1000 and 3000 are compared.
    const int prices[] = {0, 0, 0, 0, 500, 1000, 3000};
    ASSERT_EQ(army->_AllRanks.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const std::string n = std::to_string(i);
        const bool owned = i < 4;
        EXPECT_EQ(TextOf(barracks->_UnitNamesTexts[size_t(i)]), Record(i)._Name);
        // A card is in one of two states: locked, with its buy button shown and its select button
        // not interactable, or owned, with the reverse.
        EXPECT_EQ(IsShown("OpenBuyPopupButton" + n), !owned);
        EXPECT_EQ(scene->Find("SelectUnitButton" + n)->GetComponent<vx::Button>()->IsInteractable(), owned);
        if (!owned) {
            EXPECT_EQ(TextAt("OpenBuyPopupButton" + n, "PriceTag/Price"), std::to_string(prices[i]));
            EXPECT_EQ(barracks->_UnitPriceTexts[size_t(i)]->color, BarracksMenuController::kUnaffordable);  // no gold yet
        }
        EXPECT_EQ(pictures::Shown(barracks->_UnitScrollIcons[size_t(i)]), Record(i)._LightboxViewImage);
    }
}

TEST_F(BarracksTest, WithTheInitialSlotListsTheFifthAndSixthSlotButtonsAreEmptyAndShowNoTexts) {
    Open(1);
    ASSERT_TRUE(Click("EquipUnitButton"));
    ASSERT_TRUE(IsShown("EditUnitsScreen"));
    EXPECT_FALSE(IsShown("MainScreen"));
    ASSERT_EQ(equip->_ButtonImages.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The initial list fills the first four slots with types 0 to 3 in order, which is why
        // slot i is compared with record i.
        if (i < 4) {
            EXPECT_EQ(pictures::Shown(equip->_ButtonImages[i]), Record(int(i))._LightboxViewImage);
            EXPECT_TRUE(equip->_PriceTexts[i]->GetGameObject().IsActiveInHierarchy());
            EXPECT_EQ(TextOf(equip->_PriceTexts[i]), std::to_string(Record(int(i))._RecruitmentPrice));
            EXPECT_EQ(TextOf(equip->_UnitNameTexts[i]), Record(int(i))._Name);
        } else {
            EXPECT_EQ(pictures::Shown(equip->_ButtonImages[i]), equip->_EmptySprite);
            EXPECT_FALSE(equip->_PriceTexts[i]->GetGameObject().IsActiveInHierarchy());
            EXPECT_FALSE(equip->_UnitNameTexts[i]->GetGameObject().IsActiveInHierarchy());
        }
    }
    // The card is the selected type's.
    EXPECT_EQ(pictures::Shown(equip->_SelectedUnitButtonImage), Record(0)._LightboxViewImage);
    EXPECT_EQ(TextOf(equip->_SelectedUnitNameText), Record(0)._Name);
}

TEST_F(BarracksTest, PricesTheGoldCannotPayForAreMarked) {
    // 600 covers type 4 at 500 but neither 1000 nor 3000. The purchase leaves 100, exactly the
    // price of an upgrade, which must still count as affordable; the upgrade then leaves 0.
    SavedValues::_Gold = 600;
    Open(1);
    EXPECT_EQ(barracks->_UnitPriceTexts[4]->color, BarracksMenuController::kAffordable);
    EXPECT_EQ(barracks->_UnitPriceTexts[5]->color, BarracksMenuController::kUnaffordable);
    EXPECT_EQ(barracks->_UnitPriceTexts[6]->color, BarracksMenuController::kUnaffordable);
    EXPECT_EQ(barracks->_UpgradePriceText->color, BarracksMenuController::kAffordable);
    ASSERT_TRUE(Click("OpenBuyPopupButton4"));
    ASSERT_TRUE(Click("PressYesBuyPopupButton"));  // 100 gold left: one more level, no more types
    EXPECT_EQ(barracks->_UpgradePriceText->color, BarracksMenuController::kAffordable);
    ASSERT_TRUE(Click("UpgradeUnitButton"));
    EXPECT_EQ(barracks->_UpgradePriceText->color, BarracksMenuController::kUnaffordable);
    EXPECT_EQ(barracks->_UnitPriceTexts[5]->color, BarracksMenuController::kUnaffordable);
}

// ---- buying -----------------------------------------------------------------------------------------

TEST_F(BarracksTest, BuyingATypeNeedsItsPriceInGoldAndIsStoredAtOnce) {
    // One gold short of the price, exactly the price, and more than the price. The last two must
    // end with 0 and 750.
    struct Case {
        int32_t gold;
        bool bought;
    } cases[] = {{499, false}, {500, true}, {1250, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gold);
        // Must come before the gold is set, since it puts all saved values back. Without it, the
        // type bought in the 500 case would still be unlocked in the 1250 case and there would be
        // no lock to press.
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        SavedValues::_Gold = c.gold;
        Open(1);
        ASSERT_TRUE(Click("OpenBuyPopupButton4"));
        // The index is set even when the gold is short, so this check stands before the two
        // outcomes part.
        EXPECT_EQ(shop->GetBuyingUnitIndex(), 4);
        if (!c.bought) {
            // Refused where the player looks: the question stays shut, the notice says the price.
            EXPECT_FALSE(IsShown("BuyUnitPopup"));
            EXPECT_TRUE(IsShown("MainScreen"));
            EXPECT_FLOAT_EQ(NoticeAlpha(), 1.0f);
            EXPECT_NE(TextOf(barracks->_NoticeText).find("500"), std::string::npos) << TextOf(barracks->_NoticeText);
            EXPECT_EQ(SavedValues::_Gold, c.gold);
            EXPECT_EQ(SavedValues::_UsUnitsUnlocked[4], 0);
            // A refusal at the lock writes nothing to the store. A refusal at the yes button does
            // save, as the next test shows.
            EXPECT_FALSE(Stored("GoldKey"));
            // Six frames beyond the notice time, so the alpha must be down to exactly zero and not
            // merely falling.
            Run(BarracksMenuController::kNoticeSeconds + 0.1f);
            EXPECT_FLOAT_EQ(NoticeAlpha(), 0.0f);
            continue;
        }
        // The question shows the type being bought, and its model stands on the dais.
        ASSERT_TRUE(IsShown("BuyUnitPopup"));
        EXPECT_FALSE(IsShown("MainScreen"));
        EXPECT_TRUE(IsShown("GoldPanel"));  // the gold stays in view where it is spent
        EXPECT_EQ(TextAt("BuyUnitPopup", "PopupBox/UnitName"), Record(4)._Name);
        EXPECT_EQ(TextAt("BuyUnitPopup", "PopupBox/Cost"), "500");
        EXPECT_EQ(ShownModels(), std::vector<std::string>{ModelName(4)});
        // Counted just before the press, so that only the sound added by the purchase matters,
        // whatever else is still playing.
        const int sounds = CountNamed("Sound_DeleteSoldier");
        ASSERT_TRUE(Click("PressYesBuyPopupButton"));
        EXPECT_EQ(CountNamed("Sound_DeleteSoldier"), sounds + 1);  // the purchase is heard
        EXPECT_FALSE(IsShown("BuyUnitPopup"));
        EXPECT_TRUE(IsShown("MainScreen"));
        EXPECT_EQ(SavedValues::_Gold, c.gold - 500);
        EXPECT_EQ(SavedValues::_UsUnitsUnlocked[4], 1);
        EXPECT_EQ(SavedValues::_UkUnitsUnlocked[4], 0);  // the other side's list is its own
        EXPECT_EQ(StoredInt("GoldKey"), c.gold - 500);
        EXPECT_EQ(StoredInt("UsUnitsUnlockedKey4"), 1);
        // Reading 0 here, and not the fallback, shows that a purchase saves the other side's list
        // as well, with its values unchanged.
        EXPECT_EQ(StoredInt("UkUnitsUnlockedKey4"), 0);
        // The new type is selected, its card open and its lock gone.
        EXPECT_EQ(barracks->_SelectedUnit, 4);
        EXPECT_EQ(ShownModels(), std::vector<std::string>{ModelName(4)});
        EXPECT_FALSE(IsShown("OpenBuyPopupButton4"));
        EXPECT_TRUE(scene->Find("SelectUnitButton4")->GetComponent<vx::Button>()->IsInteractable());
        EXPECT_EQ(TextOf(barracks->_PlayerGoldText), std::to_string(c.gold - 500));
    }
}

TEST_F(BarracksTest, TheAnswerNoAndGoldThatFellMeanwhileBuyNothing) {
    SavedValues::_Gold = 1000;
    Open(0);
    ASSERT_TRUE(Click("OpenBuyPopupButton5"));
    ASSERT_TRUE(IsShown("BuyUnitPopup"));
    ASSERT_TRUE(Click("PressNoBuyPopupButton"));
    EXPECT_FALSE(IsShown("BuyUnitPopup"));
    EXPECT_EQ(ShownModels(), std::vector<std::string>{ModelName(0)});  // the selected type again
    EXPECT_EQ(SavedValues::_Gold, 1000);
    EXPECT_EQ(SavedValues::_UkUnitsUnlocked[5], 0);

    // The question is open when the gold drops below the price: the second check refuses,
    // and the progress is stored all the same.
    ASSERT_TRUE(Click("OpenBuyPopupButton5"));
    // The gold is changed behind the open question, to one below the price of 1000. The check made
    // when the question opened has already passed, so only the one on the yes button can stop the
    // sale.
    SavedValues::_Gold = 999;
    ASSERT_TRUE(Click("PressYesBuyPopupButton"));
    EXPECT_EQ(SavedValues::_UkUnitsUnlocked[5], 0);
    EXPECT_EQ(SavedValues::_Gold, 999);
    EXPECT_EQ(StoredInt("GoldKey"), 999);
    EXPECT_EQ(StoredInt("UkUnitsUnlockedKey5"), 0);
}

TEST_F(BarracksTest, ATypeAlreadyOwnedIsNeverSoldTwice) {
    // More than the 3000 that type 6 costs, so it is ownership and not a lack of gold that must
    // stop the sale.
    SavedValues::_Gold = 5000;
    SavedValues::_UsUnitsUnlocked[6] = 1;
    Open(1);
    EXPECT_FALSE(IsShown("OpenBuyPopupButton6"));  // no lock to press
    // The shop is called directly because an owned type has no buy button to click.
    shop->OpenBuyPopup(6);
    shop->PressYesBuyPopup();
    EXPECT_EQ(SavedValues::_Gold, 5000);
    EXPECT_EQ(SavedValues::_UsUnitsUnlocked[6], 1);
}

// ---- upgrading ----------------------------------------------------------------------------------------

TEST_F(BarracksTest, AnUpgradeCostsOneHundredGoldAndRaisesHealthAndDamageAsInBattle) {
    SavedValues::_Gold = 250;
    Open(1);
    ASSERT_TRUE(Click("SelectUnitButton1"));
    const Ranks& r = Record(1);
    EXPECT_EQ(TextOf(barracks->_UnitHpText), "HP : " + std::to_string(r._Health));
    EXPECT_EQ(TextOf(barracks->_UnitDmgText), "DMG : " + std::to_string(r._Damage));
    ASSERT_TRUE(Click("UpgradeUnitButton"));
    EXPECT_EQ(SavedValues::_Gold, 150);
    EXPECT_EQ(SavedValues::_UsUnitLevels[1], 2);
    EXPECT_EQ(TextOf(barracks->_UnitLevelText1), "LVL : 2");
    EXPECT_EQ(TextOf(barracks->_UnitLevelText2), "2");
    EXPECT_EQ(TextOf(barracks->_PlayerGoldText), "150");
    // The soldier a battle makes of this type now has these numbers.
    const SoldierNumbers battle = NumbersOf(r, UnitStrength::OfPlayer(r));
    EXPECT_EQ(battle.health, r._Health + 10);
    EXPECT_EQ(TextOf(barracks->_UnitHpText), "HP : " + std::to_string(battle.health));
    EXPECT_EQ(TextOf(barracks->_UnitDmgText), "DMG : " + std::to_string(battle.damage));
    EXPECT_EQ(TextAt("SelectUnitButton1", "LevelBadge/Level"), "Lv 2");
    EXPECT_TRUE(barracks->_LevelUpEffect->IsActiveSelf());  // replayed
    // Stored at once, with the gold it cost.
    EXPECT_EQ(StoredInt("UsUnitLevelsKey1"), 2);
    EXPECT_EQ(StoredInt("GoldKey"), 150);
    EXPECT_EQ(StoredInt("UkUnitLevelsKey1"), 1);
}

TEST_F(BarracksTest, UpgradesStopAtLevelFiveAndWithoutOneHundredGold) {
    // One gold short at the first level, exactly enough for the last step from 4 to 5, and plenty
    // of gold at the top level.
    struct Case {
        int32_t gold, level;
        bool raised;
    } cases[] = {{99, 1, false}, {100, 4, true}, {1000, 5, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.gold) + " gold at level " + std::to_string(c.level));
        SavedValues::ResetToInitialValues();
        // The second case stores its gold. If that stayed, the third case would find GoldKey
        // although its own press stores nothing.
        vx::PlayerPrefs::DeleteAll();
        SavedValues::_Gold = c.gold;
        SavedValues::_UkUnitLevels[2] = c.level;
        Open(0);
        ASSERT_TRUE(Click("SelectUnitButton2"));
        ASSERT_TRUE(Click("UpgradeUnitButton"));
        const int32_t level = c.raised ? c.level + 1 : c.level;
        EXPECT_EQ(SavedValues::_UkUnitLevels[2], level);
        EXPECT_EQ(SavedValues::_Gold, c.raised ? c.gold - 100 : c.gold);
        EXPECT_EQ(TextOf(barracks->_UnitLevelText1), "LVL : " + std::to_string(level));
        // Below the top level the button offers the upgrade; at it, it says so.
        EXPECT_EQ(IsShownAt("UpgradeUnitButton", "UpgradeLabel"), level < 5);
        EXPECT_EQ(IsShownAt("UpgradeUnitButton", "MaxLevel"), level == 5);
        EXPECT_EQ(Stored("GoldKey"), c.raised);
        // Short of gold the refusal is shown; at the top level a press simply does nothing.
        EXPECT_EQ(NoticeAlpha() > 0.0f, c.gold < 100);
        // Each lit pip adds one to the count, so a type at level 4 that is raised must light all
        // five.
        int lit = 0;
        for (const auto& pip : barracks->_LevelPips) lit += pip->color == BarracksMenuController::kPipLit;
        EXPECT_EQ(lit, level);
    }
}

TEST_F(BarracksTest, ATypeWithoutDamageOfItsOwnShowsNoDamageAtEveryLevel) {
    Open(1);
    // A copy, so that setting the damage to zero leaves the shared army data alone for other
    // tests. The barracks is then given a pointer to it, so the copy has to live as long as the
    // texts are refreshed.
    Ranks drummer = Record(0);
    drummer._Damage = 0;
    barracks->_UsUnitRecords[0] = &drummer;
    for (int level = 1; level <= 5; ++level) {
        SavedValues::_UsUnitLevels[0] = level;
        // The level is written straight into the saved values with no button pressed, so the texts
        // have to be refreshed by hand. Health still grows by 10 a level, up to 40 above the base
        // at level 5, while damage stays 0.
        barracks->UpdateTexts();
        EXPECT_EQ(TextOf(barracks->_UnitDmgText), "DMG : 0") << level;
        EXPECT_EQ(TextOf(barracks->_UnitHpText), "HP : " + std::to_string(drummer._Health + 10 * (level - 1))) << level;
    }
}

// ---- equipping ----------------------------------------------------------------------------------------

TEST_F(BarracksTest, EquippingFillsTheSlotStoresItAndFliesTheCardIntoItsButton) {
    // Unlocked before the scene opens, because the select button of a locked type cannot be used.
    SavedValues::_UsUnitsUnlocked[6] = 1;
    Open(1);
    ASSERT_TRUE(Click("SelectUnitButton6"));
    ASSERT_TRUE(Click("EquipUnitButton"));
    Run(0.2f);
    vx::RectTransform* card = equip->_SelectedUnitCard.Get();
    ASSERT_NE(card, nullptr);
    // Kept to show later that the card is back at its starting place on the next visit to the
    // screen.
    const vx::Vec2 home = card->anchoredPosition;
    const vx::RectTransform* slot = scene->Find("EquipUnitToButtonButton3")->GetComponent<vx::RectTransform>();
    const vx::Vec2 from = card->GetScreenCenter(), to = slot->GetScreenCenter();
    // The later check wants the card within a tenth of this distance, which would prove little if
    // the two began close together.
    ASSERT_GT(vx::Distance(from, to), 100.0f);
    ASSERT_TRUE(Click("EquipUnitToButtonButton3"));
    EXPECT_EQ(CountNamed("Sound_StartBattle"), 1);
    // Slot lists hold the type index plus one, with 0 for an empty slot, while button names count
    // from one. Type 6 put on button 3 is therefore a 7 at index 2.
    EXPECT_EQ(SavedValues::_UsSlotUnits[2], 7);
    EXPECT_EQ(StoredInt("UsSlotUnitsKey2"), 7);
    EXPECT_EQ(StoredInt("UkSlotUnitsKey2"), 3);  // the other side keeps its own
    EXPECT_TRUE(equip->_SomeUnitButtonPressed);

    // While the card flies, further slot presses and the way back are ignored.
    ASSERT_TRUE(Click("EquipUnitToButtonButton4"));
    // The click finds its button and returns true, yet the screen must stay open. The fourth slot
    // keeps its 4, which stands for type 3.
    ASSERT_TRUE(Click("LeaveEquipMenuButton"));
    EXPECT_EQ(SavedValues::_UsSlotUnits[3], 4);
    EXPECT_TRUE(IsShown("EditUnitsScreen"));
    // With the three frames used by the clicks, this is 39 frames or 0.65 seconds after the slot
    // press. The 48 frames run further down bring it to 1.45 seconds, just past the moment the
    // screen closes.
    Run(0.6f);
    // The card has nearly reached the third button and shrinks toward its size there.
    EXPECT_LT(vx::Distance(card->GetScreenCenter(), to), vx::Distance(from, to) * 0.1f);
    EXPECT_LT(card->GetTransform().GetLocalScale().x, equip->_SelectedButtonStartScale.x);
    EXPECT_LT(equip->_DissapearCanvasGroup->alpha, 0.1f);

    // 1.4 s after the press the barracks screen returns, and the next visit starts over.
    Run(0.8f);
    EXPECT_FALSE(IsShown("EditUnitsScreen"));
    EXPECT_TRUE(IsShown("MainScreen"));
    ASSERT_TRUE(Click("EquipUnitButton"));
    EXPECT_FALSE(equip->_SomeUnitButtonPressed);
    EXPECT_EQ(card->anchoredPosition, home);
    EXPECT_EQ(pictures::Shown(equip->_ButtonImages[2]), Record(6)._LightboxViewImage);
    EXPECT_EQ(TextOf(equip->_UnitNameTexts[2]), Record(6)._Name);
    ASSERT_TRUE(Click("LeaveEquipMenuButton"));
    EXPECT_TRUE(IsShown("MainScreen"));
}

TEST_F(BarracksTest, TheDeploymentsUnitButtonsShowWhatTheBarracksEquipped) {
    // The unit counts from zero and the slot from one, as in the button names. Type 4 has to be
    // bought first, while type 2 is owned from the start and goes into a slot that held another
    // type.
    struct Case {
        const char* side;
        int32_t faction;
        int unit, slot;
    } cases[] = {{"barbarians", 1, 4, 5}, {"romans", 0, 2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        SavedValues::ResetToInitialValues();
        vx::PlayerPrefs::DeleteAll();
        SavedValues::_Gold = 600;
        Open(c.faction);
        const std::string unit = std::to_string(c.unit);
        if (c.unit >= 4) {
            ASSERT_TRUE(Click("OpenBuyPopupButton" + unit));
            ASSERT_TRUE(Click("PressYesBuyPopupButton"));
        }
        ASSERT_TRUE(Click("SelectUnitButton" + unit));
        ASSERT_TRUE(Click("EquipUnitButton"));
        ASSERT_TRUE(Click("EquipUnitToButtonButton" + std::to_string(c.slot)));
        const std::string expected = Record(c.unit)._Name;
        // The scene goes one frame after the slot press, well before the card has landed, so the
        // press itself must have stored the slot.
        scene.reset();

        // A new start of the game: the level selection hands a level over from the store.
        SavedValues::ResetToInitialValues();
        std::string error, sceneName;
        ASSERT_TRUE(StartCampaignLevel("Level1", c.side, error, &sceneName)) << error;
        scene = std::make_unique<vx::Scene>("Boot");
        scene->MakeCurrent();
        ASSERT_TRUE(scene->LoadNow(sceneName));
        scene->GetOrCreateSystem<vx::AnimationSystem>().SetApplyPoses(false);
        Run(0.1f);  // past the unit buttons' filling
        const std::string button = "UnitButton" + std::to_string(c.slot - 1);
        EXPECT_TRUE(IsShown(button));
        EXPECT_EQ(TextAt(button, "Name"), expected);
        EXPECT_EQ(TextAt(button, "Price"), std::to_string(Record(c.unit)._RecruitmentPrice));
        // This list holds plain type indices, unlike the stored ones: type 4 is stored as 5 for
        // its side and appears here as 4.
        EXPECT_EQ(SavedValues::_SlotUnits[size_t(c.slot - 1)], c.unit);
        scene.reset();
    }
}

// ---- leaving, and the keyboard ------------------------------------------------------------------------

TEST_F(BarracksTest, LeavingGoesBackToTheMenu) {
    Open(1);
    ASSERT_TRUE(Click("LeaveBarracksMenuButton"));
    // What is checked is the request to change scene. The barracks scene is still the loaded one
    // here, so the flow object can be looked up in it.
    const ScenesController* flow = scene->FindObjectOfType<ScenesController>(true);
    ASSERT_NE(flow, nullptr);
    EXPECT_TRUE(flow->_PlayerReachedEnd);
    EXPECT_EQ(flow->_SceneIwillLoad, "Scene_Menu");
}

TEST_F(BarracksTest, TheKeyboardWalksTheCardsBuysEquipsAndEscapeBacksOutOneScreenAtATime) {
    // Too little for the 3000 of the last card but enough for type 4. The purchase leaves 200,
    // which then pays for the upgrade made with the U key.
    SavedValues::_Gold = 700;
    Open(1);
    Key(vx::Key::DownArrow);
    EXPECT_EQ(barracks->_SelectedUnit, 1);
    EXPECT_TRUE(IsShownAt("SelectUnitButton1", "Focus"));
    // From card 1 the first press goes to card 0 and the second wraps round to card 6. The focus
    // moves onto locked cards too, while the selected type changes only on owned ones.
    Key(vx::Key::UpArrow);
    Key(vx::Key::UpArrow);  // round to the last card: locked, so only in focus
    EXPECT_EQ(barracks->_SelectedUnit, 0);
    EXPECT_TRUE(IsShownAt("SelectUnitButton6", "Focus"));
    EXPECT_FALSE(IsShownAt("SelectUnitButton1", "Focus"));
    Key(vx::Key::Return);   // 3000 gold is more than there is: refused
    EXPECT_FALSE(IsShown("BuyUnitPopup"));
    EXPECT_GT(NoticeAlpha(), 0.0f);
    Key(vx::Key::UpArrow);
    Key(vx::Key::UpArrow);  // the Slinger, 500 gold
    Key(vx::Key::Return);
    ASSERT_TRUE(IsShown("BuyUnitPopup"));
    Key(vx::Key::Escape);   // declines
    EXPECT_FALSE(IsShown("BuyUnitPopup"));
    EXPECT_EQ(SavedValues::_UsUnitsUnlocked[4], 0);
    // Declining leaves the focus on card 4, so Enter asks the same question again.
    Key(vx::Key::Return);
    Key(vx::Key::Y);        // buys
    EXPECT_EQ(SavedValues::_UsUnitsUnlocked[4], 1);
    EXPECT_EQ(barracks->_SelectedUnit, 4);

    Key(vx::Key::U);
    EXPECT_EQ(SavedValues::_UsUnitLevels[4], 2);
    Key(vx::Key::E);
    ASSERT_TRUE(IsShown("EditUnitsScreen"));
    Key(vx::Key::Escape);   // back from the equip screen
    EXPECT_TRUE(IsShown("MainScreen"));
    Key(vx::Key::Return);   // an owned type: Enter equips
    ASSERT_TRUE(IsShown("EditUnitsScreen"));
    Key(vx::Key::Alpha6);
    // The digit is the slot number counted from one, so 6 fills index 5, and type 4 is stored as
    // 5.
    EXPECT_EQ(SavedValues::_UsSlotUnits[5], 5);
    // The way back is ignored while the card flies, so the 1.4 seconds must pass before Escape can
    // leave the barracks.
    Run(1.5f);
    ASSERT_TRUE(IsShown("MainScreen"));
    Key(vx::Key::Escape);   // leaves
    const ScenesController* flow = scene->FindObjectOfType<ScenesController>(true);
    EXPECT_EQ(flow->_SceneIwillLoad, "Scene_Menu");
}

TEST_F(BarracksTest, ADragOffTheScreensTurnsTheModelAndItTurnsBackAfterAWhile) {
    Open(1);
    const vx::GameObject* stand = scene->Find("UnitStand");
    ASSERT_NE(stand, nullptr);
    const float rest = stand->GetTransform().GetEulerAngles().y;
    // Measures how far the stand is from its resting angle, whichever way it turned, so the
    // direction of the turn is not checked.
    auto turned = [&] { return std::abs(vx::DeltaAngle(rest, stand->GetTransform().GetEulerAngles().y)); };

    // On the unit list the drag turns nothing.
    const vx::Vec2 list = scene->Find("SelectUnitButton2")->GetComponent<vx::RectTransform>()->GetScreenCenter();
    // The press begins on a card, and the ten moves add up to a drag of 80 to the right, long
    // enough to turn the stand visibly had it counted.
    Frame({vx::InputEvent::PointerDown(list)});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove(list + vx::Vec2(8.0f * float(i), 0.0f))});
    Frame({vx::InputEvent::PointerUp(list + vx::Vec2(80.0f, 0.0f))});
    EXPECT_LT(turned(), 0.01f);

    // Over the yard it turns the model with the pointer.
    const vx::Vec2 yard{640.0f, 300.0f};
    Frame({vx::InputEvent::PointerDown(yard)});
    for (int i = 1; i <= 10; ++i) Frame({vx::InputEvent::PointerMove(yard + vx::Vec2(-10.0f * float(i), 0.0f))});
    Frame({vx::InputEvent::PointerUp(yard + vx::Vec2(-100.0f, 0.0f))});
    // A drag of 100 at 0.35 degrees for each unit turns the stand by 35 degrees, give or take one.
    EXPECT_NEAR(turned(), 100.0f * 0.35f, 1.0f);
    Run(1.0f);
    EXPECT_NEAR(turned(), 100.0f * 0.35f, 1.0f);  // it waits a moment
    // Together with the second before it, 3.5 seconds have passed since the release, which must
    // cover both the wait and the turn back.
    Run(2.5f);
    EXPECT_LT(turned(), 0.01f);                    // then faces the player again
}

TEST_F(BarracksTest, EveryTypeOfBothSidesHasAModelThatCastsShadowsAsInBattle) {
    for (int32_t faction : {0, 1}) {
        Open(faction);
        // Both sides' models are checked for each side opened, as the scene holds all fourteen and
        // shows only the selected one.
        for (const auto* models : {&barracks->_UsUnitModels, &barracks->_UkUnitModels}) {
            ASSERT_EQ(models->size(), 7u);
            for (const vx::ObjectRef& m : *models) {
                ASSERT_TRUE(m);
                const std::vector<vx::MeshRenderer*> parts = m->GetComponentsInChildren<vx::MeshRenderer>(true);
                EXPECT_GE(parts.size(), 7u) << m->GetName();  // every body part, dressed
                for (const vx::MeshRenderer* p : parts) {
                    EXPECT_TRUE(p->castShadows && !p->unlit) << m->GetName();
                }
            }
        }
        // Selecting a type shows that one model only.
        ASSERT_TRUE(Click("SelectUnitButton3"));
        EXPECT_EQ(ShownModels(), std::vector<std::string>{ModelName(3)});
    }
}

}  // namespace
