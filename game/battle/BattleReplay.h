#pragma once
// BattleReplay: a battle kept so that it can be run again. The simulation is deterministic, so
// a replay holds only how the run began (seed, scene, the game's start options such as the level
// and side), the input the player gave frame by frame, and the result the battle had:
//
//   {"format": "vexilla-replay", "version": 1, "build": "<game build>", "seed": 1,
//    "scene": "", "arguments": ["--level", "Level2"], "frame_seconds": 0.01666667,
//    "fixed_frames": true, "width": 1280, "height": 720, "frames": 812,
//    "events": [script items],
//    "result": {"winner": "enemy", "seconds": 13.5, "ally_alive": 0, "enemy_alive": 9}}
//
// - At the end of every battle one is written (atomically) to "Replays/" of the data directory
//   as "replay-NNNNNN.json"; only the last kReplaysKept are kept.
// - A replay read back is untrusted: ReadReplay checks the format, the version, every field and
//   the events (as a script is checked), and refuses files over kMaxReplayBytes.

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class Scene;
}

struct ReplayResult {
    std::string winner;  // "ally" or "enemy"
    double seconds = 0.0;
    int64_t allyAlive = 0, enemyAlive = 0;
    bool operator==(const ReplayResult&) const = default;
};

struct Replay {
    std::string build;
    uint64_t seed = 1;
    std::string scene;
    std::vector<std::string> arguments;
    float frameSeconds = 1.0f / 60.0f;
    bool fixedFrames = true;
    int width = 1280, height = 720;
    int64_t frames = 0;
    std::string eventsJson;  // the events as a script (a JSON array)
    ReplayResult result;
};

inline constexpr int kReplaysKept = 20;
inline constexpr size_t kMaxReplayBytes = 16u << 20;
inline constexpr const char* kReplayFolder = "Replays";
inline constexpr int kReplayVersion = 1;

// The build a replay comes from; a replay of another build may not run the same.
const char* ReplayBuild();

// The result of the battle in `scene` as it stands (the battle end check's verdict).
ReplayResult CurrentBattleResult(vx::Scene& scene, bool allyWon);

// Writes the running app's battle as a replay to the data directory and keeps the last
// kReplaysKept. Nothing outside an app run (no input journal). Returns the file written ("" if none).
std::string SaveBattleReplay(vx::Scene& scene, bool allyWon);

// The replay document's text.
std::string FormatReplay(const Replay& replay);
// Parses a replay; false with a one-line error naming the file (and line) on anything wrong.
bool ParseReplay(const std::string& text, const std::string& fileName, Replay& out, std::string& error);
bool ReadReplay(const std::string& path, Replay& out, std::string& error);
