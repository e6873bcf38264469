/*
 * Converts unit types to their data-file names and back through one table, where a name's position
 * is its enum value.
 */
#include "game/core/GlobalEnums.h"

#include <cstring>

namespace {
constexpr const char* kRankNames[GlobalEnums::kRankCount] = {
    "Peasant", "Pikeman", "Archer", "Knight", "Crossbowman", "King", "Cannon",
};
}  // namespace

const char* RankName(GlobalEnums::Rank rank) {
    const auto i = static_cast<int32_t>(rank);
    // A cast integer can lie outside the table, so both ends are checked: -1 and 7 give nullptr.
    if (i < 0 || i >= GlobalEnums::kRankCount) return nullptr;
    return kRankNames[i];
}

bool RankFromName(const char* name, GlobalEnums::Rank& out) {
    if (name == nullptr) return false;
    for (int32_t i = 0; i < GlobalEnums::kRankCount; ++i) {
        if (std::strcmp(name, kRankNames[i]) == 0) {
            out = static_cast<GlobalEnums::Rank>(i);
            return true;
        }
    }
    return false;
}
