#pragma once
// One level hosted by a campaign scene. The weather enumerations live here because the level
// configuration is where a level's weather is authored; SavedValues and sandbox files store
// them as plain integers.
// The record's authored fields (name, budget, camera markers, grids, next level, pan limits)
// belong to the level setup and are added beside the enumerations.

#include <cstdint>

struct LevelConfiguration {
    enum class Daytime : int32_t { Afternoon = 0, Night = 1, Evening = 2, Morning = 3 };
    enum class Rain : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };
    enum class Fog : int32_t { None = 0, Low = 1, Medium = 2, High = 3 };
};
