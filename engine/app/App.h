// App: the command line and the main loop shared by the game and its tools.
//
// The windowed and the headless loop are one loop: each frame gathers input events (from the
// window and/or a script), applies them to the input state, steps the scene, and draws when a
// window is attached. Headless runs use a fixed frame time so the same scene, script and seed
// give the same run, bit for bit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class Scene;
class ReportObject;

struct AppOptions {
    bool headless = false;
    std::string scene;            // registered scene to start in; empty: the app's default
    std::string dataDir;          // persistent data directory; empty: the platform default
    std::string scriptPath;       // timed input events (JSON)
    std::string screenshotPath;   // PNG of the last frame (windowed only)
    std::string reportPath;       // JSON report of the run's end (see RunReport)
    int64_t frames = -1;          // frames to run; -1: until quit (headless default: 600)
    uint64_t seed = 1;            // the run's random seed
    bool printPrefs = false;      // print the stored preferences and exit
    bool listScenes = false;      // print the registered scene names and exit
    bool help = false;            // print the usage and exit
    float frameTime = 1.0f / 60.0f;  // headless seconds per frame
    int width = 1280;             // window or headless screen size, pixels
    int height = 720;
    std::vector<std::string> gameArguments;  // the hooks' options as given, in order
};

// One line of the usage: the option with its argument, and what it does.
struct AppOptionHelp {
    std::string option;  // "--level LevelN"
    std::string text;    // "start that campaign level"
};

// Game-specific parts of a run.
struct AppHooks {
    // Extra options: return the number of argv entries consumed at i (0: unknown option),
    // or -1 after writing an error.
    std::function<int(int argc, char** argv, int i, std::string& error)> parseOption;
    // The extra options' lines of the usage (--help), in the order they are shown.
    std::vector<AppOptionHelp> optionHelp;
    // Called once the data directory and preferences are ready, before the first scene loads.
    // May change the scene to start in; returns false (after writing an error) to exit 2.
    std::function<bool(AppOptions& options, std::string& error)> beforeStart;
    // A run that is a command rather than play (an export, an import): called once the data
    // directory is set, checked and the preferences are open, before the scene. Returns -1 to go
    // on with the run, else the exit code to end with at once (the command prints its own lines).
    std::function<int(const AppOptions& options)> command;
    // Called before a timeline starts a recorded run over (Timeline.h): puts the game's
    // process-wide values back as they were when the process began, so the run begins alike.
    std::function<void()> resetRun;
    // Called after each frame (for example to stop when a battle ended).
    std::function<bool(Scene& scene)> shouldQuit;
    // Fill the game's fields of the run report (--report) when the run ends, after the
    // engine's own (scene, frames, seconds, panels); each module adds one.
    std::vector<std::function<void(Scene& scene, ReportObject& report)>> reportFields;
};

// The usage text: one line per option, the shared ones and then the hooks'.
std::string AppUsage(std::string_view programName, const AppHooks& hooks);

// Parses the shared options (see README). Returns false with a one-line error.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, const AppHooks& hooks, std::string& error);

// Starts the current run journal afresh for a run of these options (its frames counted from 0).
void BeginRunJournal(const AppOptions& options);

// Runs the app: 0 on a normal end (and for --help), 2 on bad options, a missing scene, no
// display or a report file that cannot be written, 3 when a script clicks a name that matches
// nothing.
int RunApp(int argc, char** argv, std::string_view programName, const AppHooks& hooks);

}  // namespace vx
