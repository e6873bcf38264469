#pragma once
// Runs a battle replay again headless, as the game ran it: the same start options, seed and
// frames, the recorded input fed back frame by frame, in a temporary data directory of its own.
// The battle's end is read from the replay the re-run keeps, and compared with the recorded one.

#include <string>

namespace sim {

// Prints the re-run's result (winner, seconds, ally_alive, enemy_alive) as one JSON line or
// `key: value` lines and returns 0 when it matches the recording; 1 with one line on stderr
// when it does not (another build, or a run in a window that followed the clock); 2 for a
// file that is not a valid replay.
int RunReplay(const std::string& path, bool json);

}  // namespace sim
