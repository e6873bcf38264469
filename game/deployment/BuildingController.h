#pragma once
// BuildingController: the deployment controller of a campaign level (the hub's
// _BuildingController). It fills the six unit buttons of the deployment panel from the
// player's army and the barracks' button assignment, keeps the unit type a slot tap buys
// (_ActivRank) and switches between buying (_ActivSlot true) and the delete tool (false, in
// which tapping a deployed soldier refunds it).
//
// Start-up: set-up at creation, LoadIcons 0.03 s after its first frame; the buttons read their prices at
// 0.15 s and the level setup sets the money at 0.2 s, which recolours them.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <string>
#include <vector>

struct Army;
struct Ranks;

class BuildingController : public vx::Behaviour {
    VX_OPERATIONS(BuildingController, vx::Behaviour, VX_OP_INT(SpawnSlotSoldier), VX_OP(DeleteSoldier),
                  VX_OP(LoadIcons), VX_OP(ResetBgImage))

    static inline vx::Ref<BuildingController> Instance;  // the single controller

    Army* _Army = nullptr;                  // the player's army; _SetArmy replaces it when set
    const Ranks* _ActivRank = nullptr;      // the unit type a slot tap buys
    bool _ActivSlot = true;                 // a type is selected (false: delete mode)
    std::vector<vx::ObjectRef> _MenuList;   // the six unit buttons, in button order
    std::string _BgImage;                   // pictures: button background, coins
    std::string _CoinIconGray;
    std::string _CoinIcon;

    static constexpr int kButtonCount = 6;
    static constexpr int kDeleteButton = 100;  // _SelectedUnitButton in delete mode
    static constexpr float kLoadIconsDelay = 0.03f;

    // ---- bound to buttons -----------------------------------------------------------------
    // The player picks the unit type of button pButtonIndex (0 to 5).
    void SpawnSlotSoldier(int pButtonIndex);
    // The player picks the delete tool.
    void DeleteSoldier();

    // Fills the unit buttons from _SlotUnits; empty assignments hide their button.
    void LoadIcons();
    // Every unit button shows the background picture again.
    void ResetBgImage();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void UpdateAllButtons();
    void SetOwnSoldiersClickable(bool clickable);
};
