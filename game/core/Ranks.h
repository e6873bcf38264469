#pragma once
// Ranks: the authored record of one unit type of one army (loaded from the unit data files).
// Records live for the whole process; soldiers and armies refer to them by pointer.

#include "engine/core/Template.h"
#include "game/core/GlobalEnums.h"

#include <cstdint>
#include <string>
#include <vector>

struct Ranks {
    std::string _Name;                 // display name; replaced by the current language's entry
    int32_t _RecruitmentPrice = 0;     // level money per soldier during deployment
    int32_t _PriceGold = 0;            // gold price in the barracks
    vx::Template _TemplateSoldiersRank;  // the battle soldier (a Soldier template)
    vx::Template _TemplateForFPS;        // the first-person character (a Soldier_FPS template)
    GlobalEnums::Rank _Rank = GlobalEnums::Rank::Peasant;
    int32_t _Health = 0;               // base health before the unit-level bonus
    int32_t _Damage = 0;               // base damage per hit; 0: does no damage of its own
    std::string _Benefits;             // description text; replaced like _Name
    std::string _LightboxViewImage;    // picture names: information box, button icon, greyed icon
    std::string _SmallIcon;
    std::string _GrayscaleIcon;
    std::vector<std::string> _LocalizedNames;     // one per language index
    std::vector<std::string> _LocalizedBenefits;  // one per language index
};
