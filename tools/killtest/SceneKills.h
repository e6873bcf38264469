// killtest's other save paths: a sandbox scene saved as the Save button saves it (its terrain
// file, its item file, its record of the list) and a replay kept as a battle's end keeps it,
// each in a child forked from a sandbox map built once, killed at random moments.
#pragma once

#include <filesystem>
#include <string>

namespace killtest {

struct PathFigures {
    int kills = 0;
    int keptOld = 0;          // the files held the last save the child told of
    int keptNew = 0;          // a save the child had not told of yet was complete (in part or whole)
    int mixed = 0;            // kills between the files of one save: loadable, the order as written
    int temporariesLeft = 0;  // kills that left a temporary (all removed at the next start)
    int saves = 0;            // saves completed in all
    int gameStarts = 0;
    double seconds = 0.0;
};

// Both return 0 when nothing was lost, 1 at the first loss (named on stderr).
int SandboxKills(const std::filesystem::path& dir, int kills, uint32_t seed, const std::string& game, int gameEvery,
                 PathFigures& f);
int ReplayKills(const std::filesystem::path& dir, int kills, uint32_t seed, const std::string& game, int gameEvery,
                PathFigures& f);

}  // namespace killtest
