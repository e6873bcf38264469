#pragma once
// LevelMenuButton: one button of the level selection. Button k of chapter c stands for campaign
// level n = k + 27 (c - 1): it shows n, a lock while the side has not opened n (the button is
// disabled then), a crown once n is won and a battle mark on the level to play next.
//
// - UpdateButton: lock, number and whether it can be pressed, for the shown chapter and the
//   side (_LevelUnlockedUs when _Faction is non-zero, else _LevelUnlockedUk).
// - The marks are set each time the button becomes active and with every UpdateButton, from
//   the campaign number, so the second chapter carries its own crowns.
// - Pointing at the button (hover, a press, or the keyboard's choice) writes what the level
//   is into the hint line: why it is locked, that it is won, or that it is the next battle.
//   A press on a locked button does nothing else, as the button is disabled.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <string>

namespace vx {
class Button;
class Text;
class UiImage;
}  // namespace vx

class LevelMenuButton : public vx::Behaviour {
public:
    int32_t _LevelIndex = 1;                 // number within its chapter, from 1
    vx::Ref<vx::Text> _LevelNumberText;      // the number in the whole campaign
    vx::Ref<vx::UiImage> _LockedVisual;      // shown while locked
    vx::Ref<vx::UiImage> _CrownImage;        // the level is won
    vx::Ref<vx::UiImage> _BattleImage;       // the level to play next
    vx::Ref<vx::Button> _Button;             // disabled while locked
    vx::Ref<vx::Text> _HintText;             // the level selection's hint line; may be empty

    // Lock, number, interactability and marks for the shown chapter.
    void UpdateButton();

    // The level's number in the whole campaign for the shown chapter.
    int32_t CampaignNumber() const;
    // What the level is, for the hint line ("Level 5 is locked: win Level 4 to open it").
    std::string Describe() const;
    // Writes Describe() into the hint line.
    void ShowHint() const;
    // The hint line while nothing is pointed at: the side's next battle.
    static std::string NextBattleLine();
    // The highest level the side has opened (see above); any _Faction other than 0 or 1 has
    // none for the marks.
    static int32_t SideUnlockedLevel();

    void OnEnable() override;
    void OnPointerEnter(const vx::PointerEvent& e) override;
    void OnPointerExit(const vx::PointerEvent& e) override;
    void OnPointerDown(const vx::PointerEvent& e) override;

private:
    void UpdateMarks();
};
