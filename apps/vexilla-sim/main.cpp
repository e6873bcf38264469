// vexilla-sim: one headless battle from a scenario file, run to its end; prints the result.
//
//   vexilla-sim SCENARIO.json [--seed N] [--json] [--max-seconds S] [--threads N]
//   vexilla-sim --replay FILE [--json]   (a battle the game kept in Replays/, run again; see ReplayRun.h)
//
// --threads N: worker threads of the engine's passes (1: none, everything on the main thread);
// without it, the VEXILLA_THREADS environment variable, or one per core. The result is the same
// with any number.
//
// Exit codes: 0 for a finished or timed-out battle, 2 for an unreadable or invalid scenario or
// bad arguments (one line on stderr naming the problem).

#include "apps/vexilla-sim/Scenario.h"
#include "apps/vexilla-sim/ReplayRun.h"
#include "apps/vexilla-sim/SimRunner.h"
#include "engine/core/Parallel.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage(const std::string& problem) {
    std::fprintf(stderr, "%s\n", problem.c_str());
    std::fprintf(stderr, "usage: vexilla-sim SCENARIO.json [--seed N] [--json] [--max-seconds S] [--threads N]\n       vexilla-sim --replay FILE [--json]\n");
    return 2;
}

bool ParseSeed(const char* text, uint64_t& out) {
    if (!text || !*text || *text == '-') return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0') return false;
    out = v;
    return true;
}

bool ParseThreads(const char* text, int& out) {
    if (!text || !*text || *text == '-') return false;
    errno = 0;
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < 1 || v > 1024) return false;
    out = static_cast<int>(v);
    return true;
}

bool ParseSeconds(const char* text, float& out) {
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (errno != 0 || *end != '\0' || !std::isfinite(v) || v <= 0.0 || v > 86400.0) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string scenarioPath;
    uint64_t seed = 1;
    bool json = false;
    bool haveMax = false;
    float maxSeconds = 0.0f;
    int threads = 0;  // 0: VEXILLA_THREADS or one per core
    std::string replayPath;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--json") {
            json = true;
        } else if (a == "--replay") {
            if (i + 1 >= argc) return Usage("--replay: expected a replay file");
            replayPath = argv[++i];
        } else if (a == "--seed") {
            if (i + 1 >= argc || !ParseSeed(argv[i + 1], seed))
                return Usage("--seed: expected a whole number of 0 or more");
            ++i;
        } else if (a == "--max-seconds") {
            if (i + 1 >= argc || !ParseSeconds(argv[i + 1], maxSeconds))
                return Usage("--max-seconds: expected a number of seconds above 0 (at most 86400)");
            haveMax = true;
            ++i;
        } else if (a == "--threads") {
            if (i + 1 >= argc || !ParseThreads(argv[i + 1], threads))
                return Usage("--threads: expected a whole number from 1 to 1024");
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return Usage("unknown option " + a);
        } else if (scenarioPath.empty()) {
            scenarioPath = a;
        } else {
            return Usage("more than one scenario file given");
        }
    }
    if (!replayPath.empty()) {
        if (!scenarioPath.empty()) return Usage("--replay runs a replay, not a scenario file");
        return sim::RunReplay(replayPath, json);
    }
    if (scenarioPath.empty()) return Usage("no scenario file given");

    sim::Scenario scenario;
    std::string error;
    if (!sim::LoadScenarioFile(scenarioPath, scenario, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    if (haveMax) scenario.maxSeconds = maxSeconds;

    vx::SetWorkerCount(threads);
    sim::SimResult result;
    if (!sim::RunBattle(scenario, seed, result, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    std::fputs(sim::FormatResult(result, json).c_str(), stdout);
    return 0;
}
