// killtest: the preference store's save under SIGKILL, a full disk, a folder that cannot be
// written and a data folder that is a file. See README.md for what is checked and the figures.
//
//   killtest [--kills N] [--seed S] [--game PATH] [--game-every K] [--dir DIR] [--paths prefs,sandbox,replay]
//
// --paths: the save paths to kill (all three by default); the sandbox scene and the replay are
// in SceneKills.h.
//
// Each kill: a child opens the store and saves it again and again, each save a new generation
// of every entry, telling the parent after each save; the parent kills it at a random moment.
// Then the file must hold exactly the last generation the child told of or the one after it
// (never neither, never a mix), the next open must clean the dead child's temporaries, and
// every K kills (and after the last) the game must start on that folder and print that
// generation. Exit 0 when nothing was lost, 1 at the first loss (named on stderr), 2 on bad
// arguments.

#include "tools/killtest/SceneKills.h"

#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"

#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kFiller = 400;  // entries besides the generation: a save of about 16 KB

int Fail(const std::string& what) {
    std::fprintf(stderr, "killtest: LOST: %s\n", what.c_str());
    return 1;
}

// The store of generation g: every entry says g, so a mix of two saves shows.
void FillGeneration(vx::PreferenceStore& store, int32_t g) {
    store.SetInt("Generation", g);
    for (int i = 0; i < kFiller; ++i) store.SetInt("Filler" + std::to_string(i), g * 7 + i);
    store.SetString("Note", "generation " + std::to_string(g) + std::string(static_cast<size_t>(g % 97), '*'));
}

// The generation the folder's store holds, or a reason it holds none.
bool ReadGeneration(const vx::DataDirectory& dir, int32_t& g, std::string& problem) {
    vx::PreferenceStore store;
    vx::Status st = store.ReadOnly(dir);
    if (!st) {
        problem = "store unreadable after a kill: " + st.error();
        return false;
    }
    if (!store.HasKey("Generation")) {
        problem = "store without a generation";
        return false;
    }
    g = store.GetInt("Generation");
    for (int i = 0; i < kFiller; ++i)
        if (store.GetInt("Filler" + std::to_string(i), -1) != g * 7 + i) {
            problem = "entries of two saves mixed (generation " + std::to_string(g) + ", entry " + std::to_string(i) + ")";
            return false;
        }
    if (store.GetString("Note") != "generation " + std::to_string(g) + std::string(static_cast<size_t>(g % 97), '*')) {
        problem = "the note does not match its generation";
        return false;
    }
    return true;
}

int CountTemporaries(const fs::path& dir) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec))
        n += e.path().filename().string().rfind(".prefs.json.tmp-", 0) == 0;
    return n;
}

std::string Shell(const std::string& s) { return "'" + s + "'"; }

// Runs the game on the folder; true when it started and ran. out gets its --print-prefs.
bool GameStarts(const std::string& game, const fs::path& dir, std::string& prefs, std::string& problem) {
    const fs::path log = dir.parent_path() / "game.log";
    std::string cmd = Shell(game) + " --headless --frames 3 --data-dir " + Shell(dir.string()) + " >" +
                      Shell(log.string()) + " 2>&1";
    int status = std::system(cmd.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::ifstream in(log);
        std::stringstream ss;
        ss << in.rdbuf();
        problem = "the game did not start (exit " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
                  "): " + ss.str();
        return false;
    }
    cmd = Shell(game) + " --print-prefs --data-dir " + Shell(dir.string()) + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return false;
    char buffer[4096];
    prefs.clear();
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) prefs.append(buffer, n);
    ::pclose(p);
    return true;
}

// The child of one kill: saves generation after generation until it is killed.
[[noreturn]] void SaveForever(const fs::path& dir, int writeFd) {
    vx::Log::SetQuiet(true);
    vx::PreferenceStore store;
    store.Open(vx::DataDirectory(dir));
    int32_t g = store.GetInt("Generation");
    for (;;) {
        FillGeneration(store, ++g);
        if (!store.Save()) _exit(3);
        if (::write(writeFd, &g, sizeof g) != sizeof g) _exit(4);
    }
}

struct Figures {
    int kills = 0;
    int keptOld = 0;          // the kill came before the save it cut was renamed into place
    int keptNew = 0;          // the save the child had not yet told of was complete
    int temporariesLeft = 0;  // kills that left a temporary behind (all removed at the next open)
    int gameStarts = 0;
    int32_t generations = 0;  // saves completed in all
    double seconds = 0.0;
};

int KillLoop(const fs::path& dir, int kills, uint32_t seed, const std::string& game, int gameEvery, Figures& f) {
    std::mt19937 rng(seed);
    const vx::DataDirectory data(dir);
    {
        vx::PreferenceStore store;
        store.Open(data);
        FillGeneration(store, 1);
        if (!store.Save()) return Fail("the first save failed");
    }
    int32_t known = 1;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 1; k <= kills; ++k) {
        int fds[2];
        if (::pipe(fds) != 0) return Fail("no pipe");
        const pid_t child = ::fork();
        if (child < 0) return Fail("no fork");
        if (child == 0) {
            ::close(fds[0]);
            SaveForever(dir, fds[1]);
        }
        ::close(fds[1]);
        // Anywhere from the child's start to a few saves in.
        std::uniform_int_distribution<int> delay(0, 25000);
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        int32_t told = known;
        for (int32_t g; ::read(fds[0], &g, sizeof g) == sizeof g;) told = g;
        ::close(fds[0]);
        if (WIFEXITED(status)) return Fail("the child stopped by itself (exit " + std::to_string(WEXITSTATUS(status)) + ")");

        int32_t g = 0;
        std::string problem;
        if (!ReadGeneration(data, g, problem)) return Fail("kill " + std::to_string(k) + ": " + problem);
        if (g != told && g != told + 1)
            return Fail("kill " + std::to_string(k) + ": generation " + std::to_string(g) + " on disk, but " +
                        std::to_string(told) + " was saved last");
        (g == told ? f.keptOld : f.keptNew) += 1;
        f.generations += g - known;
        known = g;
        if (CountTemporaries(dir) > 0) ++f.temporariesLeft;
        {
            vx::PreferenceStore store;  // the next start
            store.Open(data);
            if (CountTemporaries(dir) != 0) return Fail("kill " + std::to_string(k) + ": a dead save's temporary survived the next start");
            if (store.GetInt("Generation") != g) return Fail("kill " + std::to_string(k) + ": the next start read another generation");
        }
        if (!game.empty() && (k % gameEvery == 0 || k == kills)) {
            std::string prefs;
            if (!GameStarts(game, dir, prefs, problem)) return Fail("kill " + std::to_string(k) + ": " + problem);
            if (prefs.find("Generation=" + std::to_string(g) + "\n") == std::string::npos)
                return Fail("kill " + std::to_string(k) + ": the game prints another store: " + prefs.substr(0, 200));
            ++f.gameStarts;
        }
        ++f.kills;
    }
    f.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return 0;
}

// Runs fn in a child (its limits and identity stay there); fn's return is the exit code.
template <typename Fn>
int InChild(Fn fn) {
    std::fflush(stdout);  // nothing printed before is printed twice
    const pid_t child = ::fork();
    if (child == 0) {
        vx::Log::SetQuiet(true);
        const int code = fn();
        std::fflush(stdout);
        _exit(code);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save that cannot be written must say so and leave the old store as it was.
int FailedSaves(const fs::path& root, const std::string& game) {
    const fs::path dir = root / "limits";
    fs::create_directories(dir);
    const vx::DataDirectory data(dir);
    {
        vx::PreferenceStore store;
        store.Open(data);
        FillGeneration(store, 5);
        if (!store.Save()) return Fail("setting up the limits folder");
    }
    const std::string old = Slurp(dir / "prefs.json");

    // A full disk: writes stop at 4 KB.
    int rc = InChild([&] {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{4096, 4096};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 10;
        vx::PreferenceStore store;
        store.Open(data);
        FillGeneration(store, 6);
        const vx::Status st = store.Save();
        if (st) return 11;
        std::fprintf(stdout, "  full disk:        %s\n", st.error().c_str());
        return st.error().find("prefs.json") != std::string::npos && st.error().find("File too large") != std::string::npos ? 0 : 12;
    });
    std::fflush(stdout);
    if (rc != 0) return Fail("a full disk: the save did not fail with a message naming the file (" + std::to_string(rc) + ")");
    if (Slurp(dir / "prefs.json") != old || CountTemporaries(dir) != 0) return Fail("a full disk changed the store");

    // A folder the player cannot write (as root, the child becomes nobody: root writes anywhere).
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
    if (::geteuid() != 0) fs::permissions(dir, fs::perms::owner_write, fs::perm_options::remove);
    rc = InChild([&] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 20;
        vx::PreferenceStore store;
        store.Open(data);
        if (store.GetInt("Generation") != 5) return 21;  // the old state is still read
        FillGeneration(store, 7);
        const vx::Status st = store.Save();
        if (st) return 22;
        std::fprintf(stdout, "  read-only folder: %s\n", st.error().c_str());
        return st.error().find("Permission denied") != std::string::npos ? 0 : 23;
    });
    std::fflush(stdout);
    fs::permissions(dir, fs::perms::owner_write, fs::perm_options::add);
    if (rc != 0) return Fail("a read-only folder: the save did not fail with a clear message (" + std::to_string(rc) + ")");
    if (Slurp(dir / "prefs.json") != old) return Fail("a read-only folder changed the store");

    if (!game.empty()) {
        // The game refuses such folders before it starts, and leaves them as they were.
        const fs::path file = root / "a-file";
        std::ofstream(file) << "not a folder";
        const std::string cmd = Shell(game) + " --headless --frames 3 --data-dir " + Shell(file.string()) + " 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        std::string out;
        char buffer[1024];
        while (size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
        const int status = ::pclose(p);
        std::printf("  folder is a file: exit %d, %s", WEXITSTATUS(status), out.c_str());
        if (WEXITSTATUS(status) != 2 || out.find("is not a folder") == std::string::npos || Slurp(file) != "not a folder")
            return Fail("a data folder that is a file was not refused up front");

        // A full disk during play: the game plays on, says the save failed, keeps the old store.
        rc = InChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{4096, 4096};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 30;
            const std::string run = Shell(game) + " --headless --level Level1 --frames 3 --data-dir " +
                                    Shell(dir.string()) + " >" + Shell((root / "full.log").string()) + " 2>&1";
            const int s = std::system(run.c_str());
            return WIFEXITED(s) ? WEXITSTATUS(s) : 31;
        });
        const std::string log = Slurp(root / "full.log");
        std::printf("  full disk in play: exit %d, %s\n", rc,
                    log.find("save failed") != std::string::npos ? "the failed save is logged" : "NOT LOGGED");
        if (rc != 0 || log.find("save failed") == std::string::npos) return Fail("a full disk stopped the game or went unsaid");
        if (Slurp(dir / "prefs.json") != old) return Fail("a full disk during play changed the store");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int kills = 1000, gameEvery = 100;
    uint32_t seed = 1;
    std::string game, dirArg, paths = "prefs,sandbox,replay";
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (a == "--kills" && (v = next())) kills = std::atoi(v);
        else if (a == "--seed" && (v = next())) seed = static_cast<uint32_t>(std::strtoul(v, nullptr, 10));
        else if (a == "--game" && (v = next())) game = v;
        else if (a == "--game-every" && (v = next())) gameEvery = std::max(1, std::atoi(v));
        else if (a == "--dir" && (v = next())) dirArg = v;
        else if (a == "--paths" && (v = next())) paths = v;
        else {
            std::fprintf(stderr, "usage: killtest [--kills N] [--seed S] [--game PATH] [--game-every K] [--dir DIR] [--paths prefs,sandbox,replay]\n");
            return 2;
        }
    }
    if (kills < 1) return 2;
    std::string pattern = (dirArg.empty() ? fs::temp_directory_path() : fs::path(dirArg)).string() + "/vx-killtest-XXXXXX";
    if (!::mkdtemp(pattern.data())) return Fail("no temporary folder");
    const fs::path root = pattern;
    ::chmod(root.c_str(), 0755);  // the read-only case runs as nobody when run as root
    const fs::path dir = root / "data";
    fs::create_directories(dir);
    vx::Log::SetQuiet(true);

    auto wanted = [&](const char* path) { return ("," + paths + ",").find("," + std::string(path) + ",") != std::string::npos; };
    int rc = 0;
    if (wanted("prefs")) {
        Figures f;
        rc = KillLoop(dir, kills, seed, game, gameEvery, f);
        if (rc == 0) {
            std::printf("killtest: %d kills in %.1f s, nothing lost: old store kept %d times, new store %d times, "
                        "%d saves completed, %d kills left a temporary (all removed at the next start), the game "
                        "started %d times\n",
                        f.kills, f.seconds, f.keptOld, f.keptNew, f.generations, f.temporariesLeft, f.gameStarts);
            std::printf("killtest: saves that cannot be written:\n");
            std::fflush(stdout);
            rc = FailedSaves(root, game);
            if (rc == 0) std::printf("killtest: every failed save was told and left the old store\n");
        }
    }
    // The other paths each in a child of their own: a sandbox map is built there once and every
    // kill forks from it.
    struct ScenePath {
        const char* name;
        int (*run)(const fs::path&, int, uint32_t, const std::string&, int, killtest::PathFigures&);
        const char* what;
        const char* gameDid;
        const char* mixedWhat;
    };
    const ScenePath scenePaths[] = {
        {"sandbox", killtest::SandboxKills, "sandbox scene (terrain, items, list)", "started and loaded the scene", "between its files, loadable"},
        {"replay", killtest::ReplayKills, "replay", "started and read the newest replay",
         "before the oldest beyond 20 was removed"}};
    for (const ScenePath& p : scenePaths) {
        if (rc != 0 || !wanted(p.name)) continue;
        const fs::path folder = root / p.name;
        fs::create_directories(folder / "data");
        rc = InChild([&] {
            killtest::PathFigures f;
            const int code = p.run(folder / "data", kills, seed, game, gameEvery, f);
            if (code == 0)
                std::printf("killtest: %s: %d kills in %.1f s, nothing lost: the last save told kept %d times, a later one "
                            "%d times (%d of them %s), %d saves completed, %d kills left a "
                            "temporary (all removed at the next start), the game %s %d times\n",
                            p.what, f.kills, f.seconds, f.keptOld, f.keptNew, f.mixed, p.mixedWhat, f.saves, f.temporariesLeft,
                            p.gameDid, f.gameStarts);
            return code;
        });
        std::fflush(stdout);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return rc;
}
