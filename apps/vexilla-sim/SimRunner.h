#pragma once
// Runs one scenario headless: builds the battle scene with its own empty temporary data
// directory, creates the soldiers, starts the battle as the start button would (0.5 s in),
// applies the timed orders and steps frames of 1/60 s until the battle ends or time runs out.

#include "apps/vexilla-sim/Scenario.h"

#include <cstdint>
#include <string>

namespace sim {

struct SimResult {
    std::string winner = "none";  // "ally", "enemy" or "none" (time limit reached)
    double seconds = 0.0;         // battle time when it ended, seconds
    int64_t frames = 0;
    int allyStart = 0, enemyStart = 0;
    int allyAlive = 0, enemyAlive = 0;
    double wallSeconds = 0.0;     // real time the run took
    // Real time of the setup, not printed: content and scene until every soldier is placed, the
    // first frame after that (the soldiers' first updates), and the frame that starts the battle
    // (registration is over by then; groups are formed in it).
    double placeSeconds = 0.0;
    double firstFrameSeconds = 0.0;
    double startFrameSeconds = 0.0;
};

// Frame time of headless battles, seconds.
constexpr float kFrameSeconds = 1.0f / 60.0f;

// False with `error` set when the scenario names something the game does not have (an unknown
// army or unit type) or the content cannot be loaded.
bool RunBattle(const Scenario& scenario, uint64_t seed, SimResult& out, std::string& error);

// One JSON line, or `key: value` lines.
std::string FormatResult(const SimResult& r, bool json);

}  // namespace sim
