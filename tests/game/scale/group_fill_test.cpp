// The group flood fill with its neighbour grid against the same fill scanning the whole list:
// on random layouts every soldier must end up in the same group, in the same member order.

#include "tests/game/battle/BattleFixture.h"

#include "game/battle/FactionController.h"
#include "game/battle/Soldier.h"
#include "game/core/GameController.h"
#include "game/core/Group.h"

#include <random>
#include <string>
#include <vector>

using Faction = GlobalEnums::Faction;

namespace {

class GroupFill : public BattleFixture {
protected:
    // For each soldier in creation order: its group's index in the registry and its place in it.
    std::vector<std::pair<int, int>> Fill(uint32_t seed, bool indexed) {
        FactionController::SetIndexedSearch(indexed);
        std::mt19937 rng(seed);
        std::uniform_real_distribution<float> u(-35.0f, 35.0f);
        std::uniform_real_distribution<float> grid(-6.0f, 6.0f);
        std::bernoulli_distribution onCellBorders(0.3);
        std::vector<Soldier*> made;
        for (int i = 0; i < 90; ++i) {
            // Some soldiers stand on whole multiples of the step: on grid cell borders.
            const float x = onCellBorders(rng) ? std::round(grid(rng)) * 6.0f : u(rng);
            const float z = onCellBorders(rng) ? std::round(grid(rng)) * 6.0f : u(rng);
            made.push_back(Spawn("roman_legionary", Faction::Ally, {x, 0.0f, z}));
        }
        Run(0.05f);
        FactionController* side = hub->_Ally.Get();
        side->CreateArmyGroups();
        FactionController::SetIndexedSearch(true);
        std::vector<std::pair<int, int>> out;
        for (Soldier* s : made) {
            int g = -1, place = -1;
            for (size_t i = 0; i < side->_Groups.size(); ++i)
                if (side->_Groups[i] == s->_MyGroup) {
                    g = static_cast<int>(i);
                    const auto& m = side->_Groups[i]->_Members;
                    for (size_t j = 0; j < m.size(); ++j)
                        if (m[j].Get() == s) place = static_cast<int>(j);
                }
            out.emplace_back(g, place);
        }
        for (Soldier* s : made) scene->Destroy(&s->GetGameObject());
        side->_Groups.clear();
        Run(0.05f);
        return out;
    }
};

TEST_F(GroupFill, TheGridFormsTheSameGroupsAsTheScan) {
    for (uint32_t seed = 1; seed <= 6; ++seed) {
        const auto scan = Fill(seed, false);
        const auto grid = Fill(seed, true);
        ASSERT_EQ(scan, grid) << "seed " << seed;
        int grouped = 0;
        for (const auto& [g, place] : grid) grouped += g >= 0;
        EXPECT_GT(grouped, 0) << "seed " << seed;
    }
}

}  // namespace
