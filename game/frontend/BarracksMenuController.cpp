/*
 * Runs the main barracks screen: it selects and upgrades unit types, switches to and from the
 * equip screen, and reports a lack of gold. Gold, levels, unlocks and the faction live in
 * SavedValues, shared with the rest of the game; _SelectedUnit picks the type all the displays
 * describe. The button handlers change that state and then call UpdateTexts, which redraws
 * everything from it, so any new code that changes levels, unlocks or the selection has to call it
 * too. Update handles what runs over time: the gold figure, the notice and the red flash.
 */
#include "game/frontend/BarracksMenuController.h"

#include "game/frontend/Localization.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/battle/SoldierRecord.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/core/ScenesController.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/BarracksEquipManager.h"
#include "game/frontend/BuyingPopupController.h"

#include <algorithm>
#include <string>

namespace {
constexpr const char* kMenuScene = "Scene_Menu";

// The per-card lists may differ in length, so an index past the end gives null just as an empty
// reference does, and callers need one check.
template <class T>
T* At(const std::vector<vx::Ref<T>>& list, size_t i) {
    return i < list.size() ? list[i].Get() : nullptr;
}
vx::GameObject* At(const std::vector<vx::ObjectRef>& list, size_t i) { return i < list.size() ? list[i].Get() : nullptr; }

void SetText(const vx::Ref<vx::Text>& ref, const std::string& text) {
    if (vx::Text* t = ref.Get()) t->text = text;
}
void SetActive(vx::GameObject* o, bool active) {
    if (o != nullptr) o->SetActive(active);
}
}  // namespace

// ---- the side ---------------------------------------------------------------------------------

const std::vector<const Ranks*>& BarracksMenuController::SideRecords() const {
    // The faction is read at every call, so a change of side shows at the next redraw; any nonzero
    // value selects the Us lists.
    return SavedValues::_Faction != 0 ? _UsUnitRecords : _UkUnitRecords;
}

const std::vector<std::string>& BarracksMenuController::SideSprites() const {
    return SavedValues::_Faction != 0 ? _UnitsUSSprites : _UnitsUKSprites;
}

const std::vector<vx::ObjectRef>& BarracksMenuController::SideModels() const {
    return SavedValues::_Faction != 0 ? _UsUnitModels : _UkUnitModels;
}

// Null for an index outside the side's list; an entry inside it can be null as well, so callers
// test the result.
const Ranks* BarracksMenuController::RecordOf(int32_t unitIndex) const {
    const auto& records = SideRecords();
    return unitIndex >= 0 && unitIndex < int32_t(records.size()) ? records[size_t(unitIndex)] : nullptr;
}

bool BarracksMenuController::IsUnlocked(int32_t unitIndex) {
    const auto& unlocked = SavedValues::UnitsUnlocked();
    return unitIndex >= 0 && unitIndex < int32_t(unlocked.size()) && unlocked[size_t(unitIndex)] != 0;
}

// A type with no stored level counts as level 1.
int32_t BarracksMenuController::LevelOf(int32_t unitIndex) {
    const auto& levels = SavedValues::UnitLevels();
    return unitIndex >= 0 && unitIndex < int32_t(levels.size()) ? levels[size_t(unitIndex)] : 1;
}

// Takes a pointer to the AudioManager member, so callers can name a sound without holding the
// manager. It is looked up at each call, and with no hub or manager the call does nothing.
void BarracksMenuController::PlaySound(vx::Template AudioManager::*sound) {
    GameController* hub = GameController::_I.Get();
    if (AudioManager* table = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(table->*sound, vx::Vec3s::Zero);
}

// ---- life -------------------------------------------------------------------------------------

void BarracksMenuController::Awake() {
    // Remembered before any flash tints the text; Update blends from this colour and returns to
    // it.
    if (vx::Text* gold = _PlayerGoldText.Get()) goldColor_ = gold->color;
}

void BarracksMenuController::Start() {
    // The menu opens the level selection when the player comes back from here.
    SavedValues::_BackFromBarracks = true;
    UpdateTexts();
    UpdatePhysicalUnit();
}

void BarracksMenuController::Update() {
    // Unscaled time keeps the notice and flash running even when game time is slowed or stopped.
    const float dt = vx::Time::UnscaledDeltaTime();
    // Compared every frame, so gold changed by other code reaches the text without a call to
    // UpdateTexts.
    if (shownGold_ != SavedValues::_Gold) {
        shownGold_ = SavedValues::_Gold;
        SetText(_PlayerGoldText, std::to_string(shownGold_));
    }
    if (noticeTimer_ > 0.0f) {
        noticeTimer_ = std::max(0.0f, noticeTimer_ - dt);
        // Full for most of its time, then a half-second fade.
        if (vx::CanvasGroup* group = _NoticeGroup.Get()) group->alpha = vx::Clamp01(noticeTimer_ / 0.5f);
    }
    if (goldFlashTimer_ > 0.0f) {
        goldFlashTimer_ = std::max(0.0f, goldFlashTimer_ - dt);
        if (vx::Text* gold = _PlayerGoldText.Get()) {
            // Two pulses of red over the flash, back to the gold's own colour at its end.
            const float phase = goldFlashTimer_ / kGoldFlashSeconds;
            const float red = goldFlashTimer_ > 0.0f ? 0.5f + 0.5f * std::cos(phase * 4.0f * 3.14159265f) : 0.0f;
            // phase runs from 1 down to 0. The cosine peaks at 1 and 0.5, giving full red, and
            // touches zero at 0.75 and 0.25. In the last quarter the second factor damps the next
            // rise: at phase 0.125 it is 0.5 * 0.5 = 0.25, so the colour settles without a jump.
            gold->color = vx::Color::Lerp(goldColor_, kGoldShort, red * vx::Clamp01(phase * 4.0f));
        }
    }
}

// ---- texts ------------------------------------------------------------------------------------

void BarracksMenuController::DisableUpgradeButtonTexts() {
    SetActive(_UpgradeButtonText.Get(), false);
    if (vx::Text* t = _UpgradeButtonMaxLevelText.Get()) t->GetGameObject().SetActive(false);
}

void BarracksMenuController::UpdateTexts() {
    const auto& records = SideRecords();
    const auto& sprites = SideSprites();
    const int32_t s = _SelectedUnit;
    const int32_t level = LevelOf(s);

    SetText(_PlayerGoldText, std::to_string(SavedValues::_Gold));
    // Both button labels are hidden first and the level test further down shows one again, so the
    // two never stay on together.
    DisableUpgradeButtonTexts();
    SetText(_UnitLevelText1, WordTable::Format("barracks.level_long", {std::to_string(level)}));
    SetText(_UnitLevelText2, std::to_string(level));

    const Ranks* record = RecordOf(s);
    // Without a record the name, numbers and next-level text keep what they last showed.
    if (record != nullptr) {
        // The numbers a soldier of this type starts a battle with.
        const SoldierNumbers now = NumbersOf(*record, UnitStrength::OfPlayer(*record));
        SetText(_UnitName, LocalizedName(*record));
        SetText(_UnitHpText, WordTable::Format("barracks.hp", {std::to_string(now.health)}));
        SetText(_UnitDmgText, WordTable::Format("barracks.dmg", {std::to_string(now.damage)}));
        SetText(_UnitInfoText, LocalizedBenefits(*record));
        if (level < kMaxLevel) {
            UnitStrength next = UnitStrength::OfPlayer(*record);
            // The gains come from running the same calculation on a copy one level higher, so they
            // follow any change in NumbersOf. Health 100 now and 112 then is reported as a gain of
            // 12.
            next.level = level + 1;
            const SoldierNumbers then = NumbersOf(*record, next);
            const std::string hp = WordTable::Format("barracks.gain_hp", {std::to_string(then.health - now.health)});
            const std::string dmg = WordTable::Format("barracks.gain_dmg", {std::to_string(then.damage - now.damage)});
            const std::string nextLevel = std::to_string(level + 1);
            // Damage is mentioned just when the level changes it.
            SetText(_NextLevelText, then.damage != now.damage
                                        ? WordTable::Format("barracks.next_level_both", {nextLevel, hp, dmg})
                                        : WordTable::Format("barracks.next_level", {nextLevel, hp}));
        } else {
            SetText(_NextLevelText, WordTable::Word("barracks.highest_level"));
        }
    }
    for (size_t i = 0; i < _UnitNamesTexts.size(); ++i)
        if (i < records.size() && records[i] != nullptr) SetText(_UnitNamesTexts[i], LocalizedName(*records[i]));
    for (size_t i = 0; i < _UnitScrollIcons.size(); ++i)
        pictures::Show(_UnitScrollIcons[i], i < sprites.size() ? sprites[i] : std::string());

    if (vx::Text* price = _UpgradePriceText.Get())
        price->color = SavedValues::_Gold >= kUpgradePrice ? kAffordable : kUnaffordable;
    if (level < kMaxLevel)
        SetActive(_UpgradeButtonText.Get(), true);
    else if (vx::Text* t = _UpgradeButtonMaxLevelText.Get())
        t->GetGameObject().SetActive(true);

    // Pips count from 0, so level 3 lights pips 0, 1 and 2.
    for (size_t i = 0; i < _LevelPips.size(); ++i)
        if (vx::UiImage* pip = _LevelPips[i].Get()) pip->color = int32_t(i) < level ? kPipLit : kPipDark;

    // The cards: an owned type can be selected and shows its level; a locked one shows its
    // price on the lock that buys it.
    const BuyingPopupController* shop = _BuyingPopupController.Get();
    // The longest of these three lists sets the count, and At covers the shorter ones. Price and
    // level texts are not measured, so entries of theirs beyond it are left untouched.
    const size_t cards = std::max({_UnitSelectButtons.size(), _UnitLockBadges.size(), _UnitCardHighlights.size()});
    for (size_t i = 0; i < cards; ++i) {
        const int32_t unit = int32_t(i);
        const bool owned = IsUnlocked(unit);
        // This is what keeps a locked type from being selected: SelectUnit makes no ownership
        // check, and BarracksKeyboard::Press skips a button that is not interactable.
        if (vx::Button* select = At(_UnitSelectButtons, i)) select->interactable = owned;
        SetActive(At(_UnitLockBadges, i), !owned);
        if (vx::Text* price = At(_UnitPriceTexts, i)) {
            // With no shop the price reads 0 and counts as affordable.
            const int32_t cost = shop ? shop->PriceOf(unit) : 0;
            price->text = std::to_string(cost);
            price->color = SavedValues::_Gold >= cost ? kAffordable : kUnaffordable;
        }
        if (vx::Text* lv = At(_UnitCardLevelTexts, i)) {
            lv->text = WordTable::Format("barracks.level_short", {std::to_string(LevelOf(unit))});
            lv->GetGameObject().SetActive(owned);
        }
        SetActive(At(_UnitCardHighlights, i), unit == s);
    }
}

// ---- the model --------------------------------------------------------------------------------

void BarracksMenuController::ShowSpecificSoldier(int pSoldierIndex) {
    // Both sides are cleared, not just the current one, so no model of the other faction stays
    // visible after a change of side.
    for (const auto* models : {&_UsUnitModels, &_UkUnitModels})
        for (const vx::ObjectRef& m : *models) SetActive(m.Get(), false);
    // A negative index becomes model 0 with active false, which leaves no model showing.
    SetActive(At(SideModels(), size_t(std::max(pSoldierIndex, 0))), pSoldierIndex >= 0);
}

void BarracksMenuController::UpdatePhysicalUnit() { ShowSpecificSoldier(_SelectedUnit); }

// ---- bound to buttons -------------------------------------------------------------------------

void BarracksMenuController::SelectUnit(int pSelectedUnit) {
    // Stored as given; the lookups by index all accept a value out of range.
    _SelectedUnit = pSelectedUnit;
    UpdateTexts();
    UpdatePhysicalUnit();
    PlaySound(&AudioManager::_Click);
}

void BarracksMenuController::UpgradeUnit() {
    auto& levels = SavedValues::UnitLevels();
    const int32_t s = _SelectedUnit;
    // LevelOf would report 1 for a type missing from the list, but there is no entry to raise, so
    // the bounds are checked here.
    const bool known = s >= 0 && s < int32_t(levels.size());
    if (known && levels[size_t(s)] < kMaxLevel) {
        if (SavedValues::_Gold >= kUpgradePrice) {
            levels[size_t(s)] += 1;
            // Level and gold both change before the save, so the stored game never holds one
            // without the other.
            SavedValues::_Gold -= kUpgradePrice;
            // Stored at once, as purchases and equipping are: a spent 100 gold is never lost.
            SaveGame::Save();
            if (vx::GameObject* effect = _LevelUpEffect.Get()) {
                // Switching an active object off and on makes it start over, so a second upgrade
                // replays an effect that is still active.
                effect->SetActive(false);
                effect->SetActive(true);
            }
            PlaySound(&AudioManager::_ChangeChapter);
        } else {
            PlaySound(&AudioManager::_Pop);
            ShowGoldShortage(kUpgradePrice);
        }
    }
    // Runs on every path; at the highest level this redraw is all that happens.
    UpdateTexts();
}

void BarracksMenuController::EquipUnit() {
    SetActive(_MainScreen.Get(), false);
    SetActive(_EditUnitsScreen.Get(), true);
    PlaySound(&AudioManager::_ChangeChapter);
}

void BarracksMenuController::LeaveEquipMenu() {
    const BarracksEquipManager* equip = _BarracksEquipManager.Get();
    // Leaving during the flight is refused, since the pending InvokeExitEquipping will close the
    // screen itself.
    if (equip != nullptr && equip->_SomeUnitButtonPressed) return;
    ForceLeaveEquipMenu();
    PlaySound(&AudioManager::_ChangeChapter);
}

void BarracksMenuController::ForceLeaveEquipMenu() {
    SetActive(_EditUnitsScreen.Get(), false);
    SetActive(_MainScreen.Get(), true);
    // The texts are redrawn on the way back, so the main screen shows current values however the
    // equip screen was left.
    UpdateTexts();
}

void BarracksMenuController::LeaveBarracksMenu() {
    // The scene flow plays the click of a scene change itself.
    if (ScenesController* flow = _ScenesController.Get())
        flow->SceneLoad(kMenuScene);
    else
        PlaySound(&AudioManager::_Click);
}

void BarracksMenuController::ShowGoldShortage(int32_t price) {
    // For a price of 100 and 60 gold the notice names 100 and the missing 40; the clamp keeps the
    // second figure from going below 0.
    const int32_t missing = std::max(0, price - SavedValues::_Gold);
    SetText(_NoticeText, WordTable::Format("barracks.no_gold", {std::to_string(price), std::to_string(missing)}));
    if (vx::CanvasGroup* group = _NoticeGroup.Get()) group->alpha = 1.0f;
    // Setting both timers starts the effects that Update plays out; another shortage meanwhile
    // restarts them at full length.
    noticeTimer_ = kNoticeSeconds;
    goldFlashTimer_ = kGoldFlashSeconds;
}
