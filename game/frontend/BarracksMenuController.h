#pragma once
// BarracksMenuController: the barracks screen, where the player spends gold on the unit types
// of the campaign side. It raises the level of the selected type (100 gold a level, up to 5),
// opens the equip screen that decides which types fill the deployment's unit buttons, and
// leaves for the main menu. The 3D model of the selected type stands in the scene, and the
// texts show its name, level, health, damage and benefits.
//
// - Side: the Us records (barbarians) when _Faction is non-zero, else the Uk records (Romans).
//   The records stand in _Rank order, so the type at entry i has its level in entry i of the
//   side's level list.
// - Health and damage are the numbers a soldier of the type starts a battle with (NumbersOf at
//   the type's level), so the barracks and the battle never disagree.
// - Bound to buttons: SelectUnit(i) on each unit card, UpgradeUnit, EquipUnit, LeaveEquipMenu
//   and LeaveBarracksMenu. The rest is called from code.
// - Refusals are shown, not only heard: an upgrade or a purchase the gold cannot pay for
//   flashes the gold and says what it costs (ShowGoldShortage).

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class Button;
class CanvasGroup;
class Text;
class UiImage;
}  // namespace vx

struct Ranks;
class AudioManager;
class ScenesController;
class BarracksEquipManager;
class BuyingPopupController;

class BarracksMenuController : public vx::Behaviour {
    VX_OPERATIONS(BarracksMenuController, vx::Behaviour, VX_OP_INT(SelectUnit), VX_OP(UpgradeUnit), VX_OP(EquipUnit),
                  VX_OP(LeaveEquipMenu), VX_OP(LeaveBarracksMenu))

    // ---- the unit types ---------------------------------------------------------------------
    std::vector<const Ranks*> _UsUnitRecords;   // the Us side's types in unit type order
    std::vector<const Ranks*> _UkUnitRecords;   // the Uk side's
    int32_t _SelectedUnit = 0;                  // selected unit type index
    vx::Ref<::ScenesController> _ScenesController;

    // ---- texts ------------------------------------------------------------------------------
    vx::Ref<vx::Text> _PlayerGoldText;          // the gold
    vx::Ref<vx::Text> _UnitLevelText1;          // "LVL : " + level
    vx::Ref<vx::Text> _UnitLevelText2;          // the bare level number
    vx::Ref<vx::Text> _UnitName;
    vx::Ref<vx::Text> _UnitHpText;              // "HP : " + health
    vx::Ref<vx::Text> _UnitDmgText;             // "DMG : " + damage
    vx::Ref<vx::Text> _UnitInfoText;            // benefits of the selected type
    std::vector<vx::Ref<vx::Text>> _UnitNamesTexts;      // names of all types, by index
    std::vector<vx::Ref<vx::UiImage>> _UnitScrollIcons;  // icons of all types, by index
    std::vector<std::string> _UnitsUSSprites;   // unit pictures of the Us side, by index
    std::vector<std::string> _UnitsUKSprites;   // of the Uk side

    // ---- the scene ----------------------------------------------------------------------------
    std::vector<vx::ObjectRef> _UsUnitModels;   // 3D model of each Us type
    std::vector<vx::ObjectRef> _UkUnitModels;   // of each Uk type
    vx::ObjectRef _UpgradeButtonText;           // label of the upgrade button below the top level
    vx::Ref<vx::Text> _UpgradeButtonMaxLevelText;  // label at the top level
    vx::ObjectRef _LevelUpEffect;               // replayed at each upgrade
    vx::ObjectRef _MainScreen;                  // the barracks screen
    vx::ObjectRef _EditUnitsScreen;             // the equip screen
    vx::Ref<::BarracksEquipManager> _BarracksEquipManager;

    // ---- the unit cards, the level marks and refusals ---------------------------------------
    std::vector<vx::Ref<vx::Button>> _UnitSelectButtons;  // per card; pressable while the type is owned
    std::vector<vx::ObjectRef> _UnitLockBadges;           // per card; the lock with the price, while locked
    std::vector<vx::Ref<vx::Text>> _UnitPriceTexts;       // per card; the gold price on the lock
    std::vector<vx::Ref<vx::Text>> _UnitCardLevelTexts;   // per card; "Lv " + level while owned
    std::vector<vx::ObjectRef> _UnitCardHighlights;       // per card; the frame of the selected card
    std::vector<vx::Ref<vx::UiImage>> _LevelPips;         // one mark per level, lit up to the level
    vx::Ref<vx::Text> _NextLevelText;           // what the next level gives
    vx::Ref<vx::Text> _UpgradePriceText;        // the upgrade's price on its button
    vx::Ref<::BuyingPopupController> _BuyingPopupController;  // the prices on the locks
    vx::Ref<vx::Text> _NoticeText;              // a refusal, for a moment
    vx::Ref<vx::CanvasGroup> _NoticeGroup;      // its panel

    static constexpr int32_t kUpgradePrice = 100;  // gold per level
    static constexpr int32_t kMaxLevel = 5;
    static constexpr float kNoticeSeconds = 2.5f;  // a refusal stays this long, then fades
    static constexpr float kGoldFlashSeconds = 0.8f;
    // Colours of the level marks and of the gold while it flashes.
    static constexpr vx::Color kPipLit{0.98f, 0.80f, 0.30f, 1.0f};
    static constexpr vx::Color kPipDark{0.22f, 0.18f, 0.14f, 1.0f};
    static constexpr vx::Color kGoldShort{0.95f, 0.25f, 0.18f, 1.0f};
    // Prices the gold can pay, and those it cannot.
    static constexpr vx::Color kAffordable{1.0f, 0.83f, 0.33f, 1.0f};
    static constexpr vx::Color kUnaffordable{0.93f, 0.42f, 0.34f, 1.0f};

    // ---- bound to buttons ---------------------------------------------------------------------
    // Selects a unit type: texts and model follow; click sound.
    void SelectUnit(int pSelectedUnit);
    // With 100 gold and a level below 5: one level up for 100 gold, stored at once, and the
    // level-up effect replays. Otherwise the refusal is shown. The texts follow in every case.
    void UpgradeUnit();
    // The equip screen replaces the barracks screen.
    void EquipUnit();
    // Back from the equip screen (ignored while a card is flying into its slot).
    void LeaveEquipMenu();
    // Back to the main menu.
    void LeaveBarracksMenu();

    // ---- called from code ---------------------------------------------------------------------
    // Every text, card and label from the stored lists.
    void UpdateTexts();
    // Shows the model of the selected type only.
    void UpdatePhysicalUnit();
    // Shows the model of type pSoldierIndex of the side only.
    void ShowSpecificSoldier(int pSoldierIndex);
    // Hides both labels of the upgrade button.
    void DisableUpgradeButtonTexts();
    // Back from the equip screen at once, without sound (the end of the equip animation).
    void ForceLeaveEquipMenu();
    // The gold cannot pay `price`: the gold flashes and the notice says what is missing.
    void ShowGoldShortage(int32_t price);

    // The side's records and lists, by _Faction.
    const std::vector<const Ranks*>& SideRecords() const;
    const std::vector<std::string>& SideSprites() const;
    const std::vector<vx::ObjectRef>& SideModels() const;
    // The record of a type of the side; nullptr outside the list.
    const Ranks* RecordOf(int32_t unitIndex) const;
    // Whether the side owns the type.
    static bool IsUnlocked(int32_t unitIndex);
    // The side's stored level of the type (1 outside the list).
    static int32_t LevelOf(int32_t unitIndex);

    // Plays a sound of the scene's sound table at the world origin.
    static void PlaySound(vx::Template AudioManager::*sound);

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    float noticeTimer_ = 0.0f;
    float goldFlashTimer_ = 0.0f;
    int32_t shownGold_ = -1;  // the gold the purse shows (a reward can arrive at any time)
    vx::Color goldColor_{1.0f, 1.0f, 1.0f, 1.0f};
};
