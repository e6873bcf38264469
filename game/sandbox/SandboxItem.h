#pragma once
// SandboxItem: one entry of the sandbox catalogue - a placeable kind of object. Soldier entries
// make a soldier of a unit record; scenery entries make an object carrying an Item. Entries are
// authored data (content/data/sandbox_catalogue.json), live for the whole process and are
// referred to by pointer from what was placed from them; their position in the catalogue is
// their identity in the scene files.

#include "engine/core/Template.h"

#include <cstdint>
#include <string>

struct Ranks;

struct SandboxItem {
    std::string _NameOfItem;               // display name; no logic reads it
    vx::Template _SandboxTemplate;         // what is created: a soldier or a scenery object with an Item
    vx::Template _SandboxTemplatePlacing;  // the light look-alike that follows the pointer while placing
    std::string _ImageIcon;                // picture name of the catalogue button; no logic reads it
    bool _RotationByTerain = true;         // placing from the catalogue tilts the preview to the slope
    bool _FloatOnWater = false;            // over water the preview rides the water surface
    bool _NonWater = false;                // may not be put where the pointer ray meets the water

    // ---- the game's own additions ---------------------------------------------------------
    const Ranks* _Rank = nullptr;  // unit record of a soldier entry; null for scenery
    float _Spacing = 2.0f;         // distance between soldiers of a formation block, world units
    int32_t _Panel = 0;            // catalogue panel that lists the entry

    bool IsSoldier() const { return _Rank != nullptr; }
};
