#pragma once
// InfoController: the information boxes of a battle scene (the hub's _InfoController). Each box
// stops game time while it is open.
//
// - The unit panel (_Lightbox), opened by a long press on a unit button: the unit type's name,
//   recruitment price, health and damage with the player's unit-level bonus, its benefits (the
//   benefits heading only when there are any) and its picture, drawn from the soldier's look.
// - The mode panel (_InfoBox), opened by the mode buttons: a mode's header and description,
//   and the mode's illustration - _Tab2 for "Build mode", _Tab1 for "Strategy mode", _Tab3 for
//   "FPS mode" (a box of any other name shows none).
// - CloseLightBoxView (the close buttons) hides both and lets time run again at the speed the
//   player chose; CloseBox (the pause) only hides them and leaves the time to its caller.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <string>
#include <vector>

namespace vx {
class Text;
class UiImage;
}  // namespace vx
struct Ranks;
struct InfoBox;

class InfoController : public vx::Behaviour {
    VX_OPERATIONS(InfoController, vx::Behaviour, VX_OP_STRING(LightBoxView), VX_OP(CloseLightBoxView))

    // ---- the unit panel -----------------------------------------------------------------------
    vx::ObjectRef _Lightbox;
    vx::Ref<vx::Text> _RanksName;
    vx::Ref<vx::Text> _GoldNumber;
    vx::ObjectRef _HeadOfBenefits;            // the benefits heading
    vx::Ref<vx::Text> _BenefitsText;
    vx::Ref<vx::Text> _CellTextHealth;
    vx::Ref<vx::Text> _CellTextDamage;
    vx::Ref<vx::UiImage> _LightboxView;       // the unit's picture
    // ---- the mode panel -----------------------------------------------------------------------
    vx::ObjectRef _InfoBox;
    vx::Ref<vx::Text> _Head;
    vx::Ref<vx::Text> _Content;
    vx::ObjectRef _Tab1, _Tab2, _Tab3;        // strategy, build and first-person illustrations
    std::vector<InfoBox*> _InfoBoxes;         // the mode records the buttons name

    // Opens the unit panel for a unit record.
    void LightBoxView(const Ranks& ranks);
    // Opens the mode panel for a mode record.
    void LightBoxView(const InfoBox& infobox);
    // Opens the mode panel for the record of _InfoBoxes with that name (the mode buttons).
    void LightBoxView(const std::string& boxName);
    // Closes both panels and lets time run again.
    void CloseLightBoxView();
    // Hides both panels and the illustrations; the time scale stays as it is.
    void CloseBox();
    // Whether a panel is open.
    bool IsOpen() const;

private:
    void PlayClick();
};
