#pragma once
// LevelConfiguration: one level hosted by a campaign scene - its name, budget, where the
// strategy camera stands and how far it may pan for each side, the scene objects that exist
// only for a side, each side's deployment grid, the level and scene that follow, and the
// weather. A plain record with no behaviour; the scene authors it and the level setup applies
// the one whose name matches the level the player asked for.
//
// The weather enumerations live here because the level configuration is where a level's
// weather is authored; SavedValues and sandbox files store them as plain integers. The camera
// fields end in "BARBARIANS"/"ROMANS" and the limit fields in "BARBARIAN"/"ROMANS": the names
// are spelled so.

#include "engine/core/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

class BuildArray;

struct LevelConfiguration {
    enum class Daytime : int32_t { Afternoon = 0, Night = 1, Evening = 2, Morning = 3 };
    enum class Rain : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };
    enum class Fog : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };

    std::string _NameOfLevel;                      // key, compared exactly with _LevelToLoad
    int32_t _LevelMoneyBudget = 0;                 // base deployment budget, coins
    vx::ObjectRef _CameraPositionBARBARIANS;       // camera marker, barbarian side
    vx::ObjectRef _CameraPositionROMANS;           // camera marker, Roman side
    std::vector<vx::ObjectRef> _BarbariansActivate;  // objects of the barbarian side only
    std::vector<vx::ObjectRef> _RomansActivate;      // objects of the Roman side only
    vx::Ref<BuildArray> _BuildArrayBarbarians;     // the player's grid, barbarian side
    vx::Ref<BuildArray> _BuildArrayRomans;         // the player's grid, Roman side
    std::string _NextScene;                        // scene that follows this level
    std::string _NextLevel;                        // _NameOfLevel of the level that follows
    float _MapMinXpositionBARBARIAN = -500.0f;     // camera pan limits in world X
    float _MapMaxXpositionBARBARIAN = 500.0f;
    float _MapMinXpositionROMANS = -500.0f;
    float _MapMaxXpositionROMANS = 500.0f;
    Daytime _Daytime = Daytime::Afternoon;
    Rain _Rain = Rain::None;
    Fog _Fog = Fog::None;
};
