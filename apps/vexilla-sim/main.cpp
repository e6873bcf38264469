// vexilla-sim: one headless battle from a scenario file, run to its end; prints the result.
//
//   vexilla-sim SCENARIO.json [--seed N] [--json] [--max-seconds S] [--threads N]
//   vexilla-sim --replay FILE [--json]   (a battle the game kept in Replays/, run again; see ReplayRun.h)
//   vexilla-sim --matrix [--json] [--seeds N] [--budget G] [--jobs N] [--max-seconds S] [--units A,B]
//                                        (the balance table; see BalanceMatrix.h)
//
// --threads N: worker threads of the engine's passes (1: none, everything on the main thread);
// without it, the VEXILLA_THREADS environment variable, or one per core. The result is the same
// with any number.
//
// Exit codes: 0 for a finished or timed-out battle (and for --help, which prints the usage), 2
// for an unreadable or invalid scenario or bad arguments (one line on stderr naming the problem).

#include "apps/vexilla-sim/BalanceMatrix.h"
#include "apps/vexilla-sim/Scenario.h"
#include "apps/vexilla-sim/ReplayRun.h"
#include "apps/vexilla-sim/SimRunner.h"
#include "engine/core/Parallel.h"
#include "engine/platform/Status.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr const char* kUsage =
    "usage: vexilla-sim SCENARIO.json [--seed N] [--json] [--max-seconds S] [--threads N]\n"
    "       vexilla-sim --replay FILE [--json]\n"
    "       vexilla-sim --matrix [--json] [--seeds N] [--budget G] [--jobs N] [--max-seconds S] [--units A,B]\n";

// The one line of a problem; control characters of names typed by the user are shown escaped.
int Problem(const std::string& problem) {
    std::fprintf(stderr, "vexilla-sim: %s\n", vx::PrintableLine(problem).c_str());
    return 2;
}

// Plain digits only (no sign, no spaces), within 64 bits.
bool ParseSeed(const char* text, uint64_t& out) {
    if (!text || !*text || std::strlen(text) > 20) return false;
    uint64_t v = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(*p - '0');
        if (v > (UINT64_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    out = v;
    return true;
}

// Plain digits from 1 to 1024 (no sign, no spaces).
bool ParseThreads(const char* text, int& out) {
    uint64_t v = 0;
    if (!ParseSeed(text, v) || v < 1 || v > 1024) return false;
    out = static_cast<int>(v);
    return true;
}

// A decimal number of seconds, (0, 86400]; it starts with a digit (no spaces, signs, "inf").
bool ParseSeconds(const char* text, float& out) {
    if (!text || !(*text >= '0' && *text <= '9')) return false;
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
    bool matrix = false;
    sim::MatrixOptions matrixOptions;
    bool matrixOnly = false;  // an option that only the table takes was given
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--json") {
            json = true;
        } else if (a == "--replay") {
            if (i + 1 >= argc) return Problem("--replay: expected a replay file");
            replayPath = argv[++i];
        } else if (a == "--matrix") {
            matrix = true;
        } else if (a == "--units") {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return Problem("--units: expected unit type names, comma-separated");
            matrixOptions.units = argv[++i];
            matrixOnly = true;
        } else if (a == "--seeds" || a == "--budget" || a == "--jobs") {
            int v = 0;
            const int most = a == "--budget" ? 1000000 : a == "--seeds" ? 100 : 1024;
            if (i + 1 >= argc || !ParseThreads(argv[i + 1], v) || v > most)
                return Problem(a + ": expected a whole number from 1 to " + std::to_string(most));
            (a == "--seeds" ? matrixOptions.seeds : a == "--budget" ? matrixOptions.budget : matrixOptions.jobs) = v;
            matrixOnly = true;
            ++i;
        } else if (a == "--seed") {
            if (i + 1 >= argc || !ParseSeed(argv[i + 1], seed))
                return Problem("--seed: expected a whole number of 0 or more (digits only, within 64 bits)");
            ++i;
        } else if (a == "--max-seconds") {
            if (i + 1 >= argc || !ParseSeconds(argv[i + 1], maxSeconds))
                return Problem("--max-seconds: expected a number of seconds above 0 (at most 86400)");
            haveMax = true;
            ++i;
        } else if (a == "--threads") {
            if (i + 1 >= argc || !ParseThreads(argv[i + 1], threads))
                return Problem("--threads: expected a whole number from 1 to 1024");
            ++i;
        } else if (a.size() > 1 && a[0] == '-') {
            return Problem("unknown option '" + a + "' (--help prints the usage)");
        } else if (a.empty()) {
            return Problem("empty scenario file name");
        } else if (scenarioPath.empty()) {
            scenarioPath = a;
        } else {
            return Problem("more than one scenario file given");
        }
    }
    if (matrixOnly && !matrix) return Problem("--seeds, --budget, --jobs and --units go with --matrix");
    if (matrix) {
        if (!scenarioPath.empty() || !replayPath.empty()) return Problem("--matrix runs the balance table, not a scenario or replay");
        if (haveMax) matrixOptions.maxSeconds = maxSeconds;
        return sim::RunMatrix(matrixOptions, json);
    }
    if (!replayPath.empty()) {
        if (!scenarioPath.empty()) return Problem("--replay runs a replay, not a scenario file");
        return sim::RunReplay(replayPath, json);
    }
    if (scenarioPath.empty()) return Problem("no scenario file given (--help prints the usage)");

    sim::Scenario scenario;
    std::string error;
    if (!sim::LoadScenarioFile(scenarioPath, scenario, error)) return Problem(error);
    if (haveMax) scenario.maxSeconds = maxSeconds;

    vx::SetWorkerCount(threads);
    sim::SimResult result;
    if (!sim::RunBattle(scenario, seed, result, error)) return Problem(error);
    std::fputs(sim::FormatResult(result, json).c_str(), stdout);
    return 0;
}
