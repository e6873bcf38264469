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

namespace vx {

class Scene;

struct AppOptions {
    bool headless = false;
    std::string scene;            // registered scene to start in; empty: the app's default
    std::string dataDir;          // persistent data directory; empty: the platform default
    std::string scriptPath;       // timed input events (JSON)
    std::string screenshotPath;   // PNG of the last frame (windowed only)
    int64_t frames = -1;          // frames to run; -1: until quit (headless default: 600)
    uint64_t seed = 1;            // the run's random seed
    bool printPrefs = false;      // print the stored preferences and exit
    bool listScenes = false;      // print the registered scene names and exit
    float frameTime = 1.0f / 60.0f;  // headless seconds per frame
    int width = 1280;             // window or headless screen size, pixels
    int height = 720;
};

// Game-specific parts of a run.
struct AppHooks {
    // Extra options: return the number of argv entries consumed at i (0: unknown option),
    // or -1 after writing an error.
    std::function<int(int argc, char** argv, int i, std::string& error)> parseOption;
    // Called once the data directory and preferences are ready, before the first scene loads.
    // May change the scene to start in; returns false (after writing an error) to exit 2.
    std::function<bool(AppOptions& options, std::string& error)> beforeStart;
    // Presses and releases on the named UI element or scene object; false when nothing matches.
    std::function<bool(Scene& scene, const std::string& objectName)> clickByName;
    // Called after each frame (for example to stop when a battle ended).
    std::function<bool(Scene& scene)> shouldQuit;
};

// Parses the shared options (see README). Returns false with a one-line error.
bool ParseAppOptions(int argc, char** argv, AppOptions& out, const AppHooks& hooks, std::string& error);

// Runs the app: 0 on a normal end, 2 on bad options, a missing scene or no display,
// 3 when a script clicks a name that matches nothing.
int RunApp(int argc, char** argv, std::string_view programName, const AppHooks& hooks);

}  // namespace vx
