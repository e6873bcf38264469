/*
 * Re-runs a recorded battle inside this process and checks that it ends the same way. RunReplay
 * reads the recording, writes its input events into a temporary folder and builds a command line
 * from the recorded settings for vx::RunApp. The re-run leaves a replay of its own under the
 * temporary data directory, and the result in it is compared with the recorded one. The folder
 * must outlive both the run and that reading; its destructor then clears it on each way out.
 */
#include "apps/vexilla-sim/ReplayRun.h"

#include "apps/vexilla/GameHooks.h"
#include "content/Content.h"
#include "engine/app/App.h"
#include "engine/platform/DataDirectory.h"
#include "game/battle/BattleReplay.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

namespace fs = std::filesystem;

namespace {

// One result as a phrase for the mismatch message; text beyond the buffer is cut off.
std::string Describe(const ReplayResult& r) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s won at %.3f s, %lld ally and %lld enemy soldiers alive", r.winner.c_str(), r.seconds,
                  static_cast<long long>(r.allyAlive), static_cast<long long>(r.enemyAlive));
    return buf;
}

// The same four values in either form, each ending in a newline, so the caller prints the text as
// it is.
std::string Format(const ReplayResult& r, bool json) {
    char buf[200];
    if (json)
        std::snprintf(buf, sizeof buf, "{\"winner\":\"%s\",\"seconds\":%.3f,\"ally_alive\":%lld,\"enemy_alive\":%lld}\n",
                      r.winner.c_str(), r.seconds, static_cast<long long>(r.allyAlive), static_cast<long long>(r.enemyAlive));
    else
        std::snprintf(buf, sizeof buf, "winner: %s\nseconds: %.3f\nally_alive: %lld\nenemy_alive: %lld\n", r.winner.c_str(),
                      r.seconds, static_cast<long long>(r.allyAlive), static_cast<long long>(r.enemyAlive));
    return buf;
}

// A temporary folder removed when the run is over.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vexilla-replay-XXXXXX").string();
        // mkdtemp replaces the X's inside `pattern` itself, so the string holds the real name
        // afterwards. On failure `path` stays empty, which the caller has to test.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of a destructor.
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

int RunReplay(const std::string& path, bool json) {
    Replay replay;
    std::string error;
    if (!ReadReplay(path, replay, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (replay.width != 1280 || replay.height != 720) {
        std::fprintf(stderr, "%s: recorded on a %dx%d screen; replays run on 1280x720 only\n", path.c_str(), replay.width,
                     replay.height);
        return 2;
    }
    if (!content::RegisterContent(error)) {
        std::fprintf(stderr, "vexilla-sim: %s\n", error.c_str());
        return 2;
    }
    TempFolder temp;
    if (temp.path.empty()) {
        std::fprintf(stderr, "vexilla-sim: cannot make a temporary folder for the replay\n");
        return 2;
    }
    // The event script lies beside the data directory, not in it, so the re-run's own files stay
    // apart from its input.
    const fs::path events = temp.path / "events.json", data = temp.path / "data";
    if (vx::Status st = vx::WriteFileAtomic(events, replay.eventsJson); !st) {
        std::fprintf(stderr, "vexilla-sim: %s\n", st.error().c_str());
        return 2;
    }
    std::vector<std::string> args = {"vexilla-sim",        "--headless", "--seed",     std::to_string(replay.seed),
                                     "--frames",           std::to_string(replay.frames), "--script", events.string(),
                                     "--data-dir",         data.string()};
    if (!replay.scene.empty()) args.insert(args.end(), {"--scene", replay.scene});
    args.insert(args.end(), replay.arguments.begin(), replay.arguments.end());
    std::vector<char*> argv;
    // The pointers lead into the strings of `args`, so the list must be complete by now: a later
    // insert could move the strings and leave the pointers dangling.
    for (std::string& a : args) argv.push_back(a.data());
    // The closing null follows the argv convention and is not part of the count, which comes from
    // `args`.
    argv.push_back(nullptr);
    if (int code = vx::RunApp(static_cast<int>(args.size()), argv.data(), "vexilla-sim", MakeGameHooks()); code != 0) {
        std::fprintf(stderr, "%s: the re-run stopped with code %d: it does not match this build\n", path.c_str(), code);
        return 1;
    }

    // The re-run kept its own replay at the battle's end.
    Replay rerun;
    bool ended = false;
    std::error_code ec;
    // With an error_code a missing folder yields an empty iteration instead of an exception, so a
    // battle that kept no replay falls through to the message below. Files that ReadReplay rejects
    // are passed over.
    for (const auto& entry : fs::directory_iterator(data / kReplayFolder, ec)) {
        if (ReadReplay(entry.path().string(), rerun, error)) ended = true;
    }
    if (!ended) {
        std::fprintf(stderr, "%s: the battle did not end in its %lld frames: the replay does not match this build%s\n",
                     path.c_str(), static_cast<long long>(replay.frames),
                     replay.fixedFrames ? "" : " (it was played in a window, whose frames follow the clock)");
        return 1;
    }
    const ReplayResult& a = replay.result;
    const ReplayResult& b = rerun.result;
    // Winner and survivors must match exactly, the time to within a millionth of a second.
    // Messages show three decimals, so times of 12.3401 and 12.3404 differ here though both read
    // 12.340.
    const bool same = a.winner == b.winner && a.allyAlive == b.allyAlive && a.enemyAlive == b.enemyAlive &&
                      std::fabs(a.seconds - b.seconds) < 1e-6;
    if (!same) {
        std::fprintf(stderr, "%s: the replay does not match this build%s: recorded %s; re-run %s\n", path.c_str(),
                     replay.fixedFrames ? "" : " (it was played in a window, whose frames follow the clock)",
                     Describe(a).c_str(), Describe(b).c_str());
        return 1;
    }
    std::fputs(Format(b, json).c_str(), stdout);
    return 0;
}

}  // namespace sim
