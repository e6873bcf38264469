#pragma once
// The balance table (vexilla-sim --matrix): every unit type of the Romans against every unit
// type of the tribes at equal cost - as many soldiers of each as the same budget buys - over
// several seeds, each pairing once with the Romans as the player's side and once with the
// tribes, so the side's own advantages cancel out. Prints the Romans' win rate per pairing (a
// battle that runs out of time counts half), each type's win rate over all its battles, and
// whether a type dominates its price band: it wins at least kDominance of its battles against
// every type of the other army in the same band.
//
// Battles run in child processes, up to `jobs` at once (each battle's scene and content are
// the process's own), each with one worker thread; the table is the same for any number.

#include <cstdint>
#include <string>

namespace sim {

struct MatrixOptions {
    int seeds = 3;              // seeds per pairing and side: 1, 2, ...
    int budget = 600;           // recruitment money of each side
    int jobs = 0;               // battles at once; 0: one per core
    float maxSeconds = 300.0f;  // battle time limit
    std::string units;          // comma-separated English names to keep; empty: every type
};

inline constexpr double kDominance = 0.75;

// Runs the table and prints it (text or one JSON object) on stdout. 0 when done; 2 (after one
// line on stderr) when the content cannot be loaded or a battle fails to run.
int RunMatrix(const MatrixOptions& options, bool json);

}  // namespace sim
