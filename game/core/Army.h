#pragma once
// Army: the authored record of one army - its unit types in rank order and its flags.
// Armies live for the whole process (see content/ArmyData.h).

#include <string>
#include <vector>

struct Ranks;

struct Army {
    std::string _Name;
    // The army's unit types; entry r is the type whose _Rank is r. Deployment slot
    // assignments of SavedValues index this list.
    std::vector<Ranks*> _AllRanks;
    std::string _Flag;       // picture names
    std::string _SmallFlag;
};
