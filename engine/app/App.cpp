/*
 * Turns the command line into AppOptions and drives a whole run from start-up checks to exit code.
 * RunApp parses first, answers the options that only print, then checks the data folder, report
 * path and scene before a window opens. It then builds the scene and repeats one cycle: choose dt,
 * gather scripted and window events, journal them, hand them to Input, step the scene, pace, test
 * for quitting. The run journal is shared state reached through Journal(), so BeginRunJournal must
 * run before the loop adds to it. Screenshot and report come last, while scene and window still
 * exist.
 */
#include "engine/app/App.h"

#include "engine/app/FramePacer.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/ClipLibrary.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/input/RunJournal.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/platform/RunReport.h"
#include "engine/render/Renderer.h"
#include "engine/ui/FrameTimeDisplay.h"
#include "engine/ui/UiSystem.h"
#include "engine/window/Window.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <vector>

namespace vx {

namespace {
RunJournal& Journal() { return CurrentRunJournal(); }
}  // namespace

namespace {

// The shared options, as --help shows them.
const AppOptionHelp kSharedOptions[] = {
    {"--headless", "run without a window (fixed 1/60 s frames; 600 unless --frames or --script)"},
    {"--scene NAME", "start in a registered scene (--list-scenes lists them)"},
    {"--data-dir DIR", "keep progress and options in DIR instead of the usual folder"},
    {"--script FILE", "play timed input events from a JSON file"},
    {"--screenshot FILE", "write a PNG of the last frame (window runs)"},
    {"--report FILE", "write the end of the run as one JSON object"},
    {"--frames N", "stop after N frames (fixed 1/60 s frames, also in a window)"},
    {"--seed N", "seed the run's random numbers (default 1)"},
    {"--print-prefs", "print the stored progress and options as key=value lines (only reads)"},
    {"--list-scenes", "print the registered scene names"},
    {"--help", "print this usage"},
};

// The engine's fields of the run report.
void FillEngineReport(Scene& scene, int64_t frames, double seconds, ReportObject& report) {
    report.SetString("scene", scene.GetName());
    report.SetInt("frames", frames);
    // 1.23456 s becomes 1234.56, rounds to 1235 and is stored as 1.235.
    report.SetNumber("seconds", std::round(seconds * 1000.0) / 1000.0);  // whole milliseconds
    UiSystem* ui = scene.GetSystem<UiSystem>();
    // Without a UiSystem the field is still written, as an empty list.
    report.SetStrings("panels", ui ? ui->VisibleCanvasNames() : std::vector<std::string>{});
}

// A value typed by the user as shown in a message: at most 40 bytes of it.
std::string Shown(std::string_view value) {
    // Exactly 40 bytes are shown unchanged; 41 become the first 40 plus the dots.
    return value.size() <= 40 ? std::string(value) : std::string(value.substr(0, 40)) + "...";
}

// A whole number >= 0 written in plain digits only (no sign, no spaces), at most max.
bool ParseCount(std::string_view text, uint64_t max, uint64_t& out) {
    // The largest uint64_t has 20 digits. Leading zeros count towards the length, so 21 characters
    // are refused whatever their value.
    if (text.empty() || text.size() > 20) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, so v never wraps. With max 25, "26" reaches v = 2 and digit 6:
        // (25 - 6) / 10 is 1, and 2 > 1 refuses it; "25" gives (25 - 5) / 10 = 2 and passes. max
        // must be at least 9, or max - digit would itself wrap.
        if (v > (max - digit) / 10) return false;
        v = v * 10 + digit;
    }
    // Written only on success; a refused text leaves the caller's number as it was.
    out = v;
    return true;
}

}  // namespace

// Walks the arguments once, from index 1. Repeated options overwrite, so the last one wins. On
// false, error holds the message and o may already be partly filled, so the caller must not go on
// with it.
bool ParseAppOptions(int argc, char** argv, AppOptions& o, const AppHooks& hooks, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        // Fetches the argument after the current option. It holds i by reference, so success also
        // moves the loop past the value. In "--scene --headless" the second word counts as a
        // missing value, while "-5" is accepted here and left for ParseCount to refuse.
        auto value = [&](std::string_view& v) {
            if (i + 1 >= argc || std::string_view(argv[i + 1]).rfind("--", 0) == 0) {
                error = "option " + std::string(a) + " needs a value";
                return false;
            }
            v = argv[++i];
            if (v.empty()) {
                error = "option " + std::string(a) + " needs a value, got an empty one";
                return false;
            }
            return true;
        };
        std::string_view v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--print-prefs") {
            o.printPrefs = true;
        } else if (a == "--list-scenes") {
            o.listScenes = true;
        } else if (a == "--scene") {
            if (!value(v)) return false;
            o.scene = v;
        } else if (a == "--data-dir") {
            if (!value(v)) return false;
            if (Status st = CheckUserPath(v); !st) {
                error = "option --data-dir: " + st.error();
                return false;
            }
            o.dataDir = v;
        } else if (a == "--script") {
            if (!value(v)) return false;
            if (Status st = CheckUserPath(v); !st) {
                error = "option --script: " + st.error();
                return false;
            }
            o.scriptPath = v;
        } else if (a == "--screenshot") {
            if (!value(v)) return false;
            if (Status st = CheckUserPath(v); !st) {
                error = "option --screenshot: " + st.error();
                return false;
            }
            o.screenshotPath = v;
        } else if (a == "--report") {
            if (!value(v)) return false;
            if (Status st = CheckUserPath(v); !st) {
                error = "option --report: " + st.error();
                return false;
            }
            o.reportPath = v;
        } else if (a == "--help") {
            o.help = true;
        } else if (a == "--frames" || a == "--seed") {
            if (!value(v)) return false;
            const bool frames = a == "--frames";
            // The frame limit is that of int64_t, so the cast to o.frames below cannot overflow; a
            // seed may use the full unsigned range.
            const uint64_t max = frames ? uint64_t(std::numeric_limits<int64_t>::max()) : std::numeric_limits<uint64_t>::max();
            uint64_t n = 0;
            if (!ParseCount(v, max, n)) {
                error = "option " + std::string(a) + " needs a whole number >= 0 (digits only, at most " +
                        std::to_string(max) + "), got '" + Shown(v) + "'";
                return false;
            }
            if (frames)
                o.frames = static_cast<int64_t>(n);
            else
                o.seed = n;
        } else {
            // The hook's answer has three meanings: negative is a failure whose message the hook
            // has put in error, 0 means the option is not the game's, and a positive number is how
            // many arguments it used, the option itself included.
            int used = hooks.parseOption ? hooks.parseOption(argc, argv, i, error) : 0;
            if (used < 0) return false;
            if (used == 0) {
                error = "unknown option '" + Shown(a) + "'";
                return false;
            }
            // Keeps the game's arguments word for word; BeginRunJournal later copies them into the
            // journal. The bound on argc holds even if the hook reports more arguments than are
            // left.
            for (int k = 0; k < used && i + k < argc; ++k) o.gameArguments.push_back(argv[i + k]);
            // One less than used, because the loop adds the last step: an option at 3 with used =
            // 2 leaves i at 4, and parsing resumes at 5.
            i += used - 1;
        }
    }
    return true;
}

// Works in two passes: the first finds the widest option among shared and game ones, the second
// pads each to that width plus two spaces. If "--screenshot FILE" (17) is widest, "--help" (6)
// gets 13 spaces. The unsigned subtraction cannot wrap, since width is the maximum.
std::string AppUsage(std::string_view programName, const AppHooks& hooks) {
    std::vector<const AppOptionHelp*> lines;
    for (const AppOptionHelp& h : kSharedOptions) lines.push_back(&h);
    for (const AppOptionHelp& h : hooks.optionHelp) lines.push_back(&h);
    size_t width = 0;
    for (const AppOptionHelp* h : lines) width = std::max(width, h->option.size());
    std::string out = "usage: " + std::string(programName) + " [options]\n";
    for (const AppOptionHelp* h : lines)
        out += "  " + h->option + std::string(width + 2 - h->option.size(), ' ') + h->text + "\n";
    return out;
}

void BeginRunJournal(const AppOptions& options) {
    RunJournal& journal = Journal();
    // Assigning a fresh journal drops the events and frame count of an earlier run in the same
    // process. RunApp fills in fixedFrames, events and frames afterwards.
    journal = RunJournal{};
    journal.seed = options.seed;
    journal.scene = options.scene;
    journal.startArguments = options.gameArguments;
    journal.frameTime = options.frameTime;
    journal.width = options.width;
    journal.height = options.height;
}

// Returns 0 for a normal end, 1 when the screenshot could not be saved, 2 for a refused start or
// an unwritten report, and 3 when a scripted click finds no target. A command hook may end the run
// with a code of its own.
int RunApp(int argc, char** argv, std::string_view programName, const AppHooks& hooks) {
    const std::string prog(programName);
    // Prints the message and hands the code back, so a caller can report and return in one
    // expression. It does not end the run by itself.
    auto fail = [&](const std::string& msg, int code) {
        std::fprintf(stderr, "%s: %s\n", prog.c_str(), PrintableLine(msg).c_str());
        return code;
    };

    AppOptions options;
    std::string error;
    if (!ParseAppOptions(argc, argv, options, hooks, error)) return fail(error, 2);
    // Reached only after the whole command line parsed, so a bad option next to --help still ends
    // in an error.
    if (options.help) {
        std::fputs(AppUsage(prog, hooks).c_str(), stdout);
        return 0;
    }

    if (options.listScenes) {
        for (const std::string& name : SceneRegistry::Names()) std::printf("%s\n", name.c_str());
        return 0;
    }

    // Must come before the code below, which reaches the store through DataDirectory::Current().
    if (!options.dataDir.empty()) DataDirectory::SetCurrentRoot(options.dataDir);
    if (options.printPrefs) {
        // Nothing is created, but a data directory that is no folder is no store either.
        std::error_code ec;
        const auto& root = DataDirectory::Current().Root();
        if (std::filesystem::exists(root, ec) && !std::filesystem::is_directory(root, ec))
            return fail("data directory '" + root.string() + "' is not a folder", 2);
        // Only reads: a damaged store is reported and left as it is.
        PreferenceStore store;
        if (Status st = store.ReadOnly(DataDirectory::Current()); !st) return fail(st.error(), 2);
        std::fputs(store.FormatLines().c_str(), stdout);
        return 0;
    }
    // Progress that cannot be saved is found out now, before anything is played.
    if (Status st = DataDirectory::Current().CheckWritable(); !st) return fail(st.error(), 2);
    PlayerPrefs::Open(DataDirectory::Current());
    // The hook runs with preferences open but before seeding and the journal. A negative code
    // means there was no command and the normal run goes on.
    if (hooks.command)
        if (const int code = hooks.command(options); code >= 0) return code;

    // A report that could not be written is found out now, not after a long run.
    if (!options.reportPath.empty())
        if (Status st = CheckFileWritable(options.reportPath); !st) return fail("--report: " + st.error(), 2);

    // Seeded before beforeStart and the scene load, so numbers drawn in either already follow the
    // run's seed.
    Random::Seed(options.seed);
    BeginRunJournal(options);
    if (hooks.beforeStart && !hooks.beforeStart(options, error)) return fail(error, 2);
    // Tested apart from the lookup below, so that a run with no scene chosen is told so instead of
    // being shown an empty name.
    if (options.scene.empty()) return fail("no scene to start in (use --scene NAME; --list-scenes lists them)", 2);
    if (!SceneRegistry::Find(options.scene))
        return fail("no scene named '" + options.scene + "' (--list-scenes lists them)", 2);

    ScriptPlayer script;
    bool hasScript = !options.scriptPath.empty();
    if (hasScript) {
        Status st = ScriptPlayer::Load(options.scriptPath, script);
        if (!st.ok()) return fail(st.error(), 2);
    }

    // Counted or scripted runs step fixed frames and go as fast as they can; play in a window
    // follows the clock and waits for the display.
    const bool fixedFrames = options.frames >= 0 || hasScript;
    // Completes what BeginRunJournal recorded. Headless runs count as fixed even without a frame
    // count or script, since dt follows the clock only in a window.
    Journal().fixedFrames = options.headless || fixedFrames;
    const bool countedFrames = options.frames >= 0;
    // A picture that could not be written is found out now too (it is only taken in a window).
    if (!options.headless && !options.screenshotPath.empty())
        if (Status st = CheckFileWritable(options.screenshotPath); !st) return fail("--screenshot: " + st.error(), 2);
    std::unique_ptr<Window> window;
    if (!options.headless) {
        WindowDef def;
        def.width = options.width;
        def.height = options.height;
        def.vsync = !fixedFrames;
        window = Window::Open(def, &error);
        if (!window)
            return fail("cannot open a window (" + error + "); run with --headless, or use vexilla-sim for battles", 2);
    }
    // A headless script run keeps its negative count: it has no frame limit and ends once the
    // script and its taps are done.
    if (options.headless && options.frames < 0 && !hasScript) options.frames = 600;

    // Sound: the real device in a window; headless runs keep the silent device, which still
    // advances every source with the frame clock.
    struct AudioDeviceGuard {
        bool open = false;
        // The guard is declared after window, so on every return below it is destroyed first, and
        // the mixer lets go of the device while the window still exists.
        ~AudioDeviceGuard() {
            if (open) AudioMixer::Main().SetDevice(nullptr);  // before SDL shuts down
        }
    } audioGuard;
    if (window) {
        std::string audioError;
        audioGuard.open = AudioMixer::Main().OpenSdlDevice(&audioError);
        // Missing sound is only a warning; the run goes on.
        if (!audioGuard.open) Log::Warning("no sound: " + audioError);
        ClipLibrary::Preload();
    }

    // Declared after window and audioGuard, so it is destroyed before both. Keep this order: the
    // renderer is given a plain pointer to the window.
    Scene scene("Boot");
    scene.GetOrCreateSystem<UiSystem>();  // pointer events for UI and scene objects in every scene
    if (window) {
        Renderer& renderer = scene.GetOrCreateSystem<Renderer>();
        renderer.AttachSurface(window.get());
        Input::State().SetScreenSize(window->GetWidth(), window->GetHeight());
    } else {
        Input::State().SetScreenSize(options.width, options.height);
    }
    if (!scene.LoadNow(options.scene)) return fail("could not load scene '" + options.scene + "'", 2);

    // Drops a quit request left from before, including one made while the scene loaded; otherwise
    // the loop would stop after its first frame.
    Application::ResetQuit();
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    // Play in a window is paced to the display; fixed frames never wait.
    std::unique_ptr<FramePacer> pacer;
    double displayInterval = 0.0;
    if (window && !fixedFrames) {
        displayInterval = FramePacer::IntervalFor(window->GetRefreshRate(), window->IsVsyncOn());
        pacer = std::make_unique<FramePacer>(FramePacer::SystemClock(), displayInterval);
    }
    FrameTimeDisplay& frameTimes = scene.GetOrCreateSystem<FrameTimeDisplay>();
    auto frameStart = Clock::now();
    double lastWork = 0.0;
    std::vector<InputEvent> events;
    int exitCode = 0;
    int64_t framesRun = 0;
    double secondsRun = 0.0;
    // Reads the frame and time counters by reference, so it reports the run as far as it got. True
    // also when no report was asked for; on failure the message is already printed and the caller
    // picks the exit code.
    auto writeReport = [&]() {
        if (options.reportPath.empty()) return true;
        RunReport report;
        ReportObject root = report.Root();
        FillEngineReport(scene, framesRun, secondsRun, root);
        for (const auto& fill : hooks.reportFields)
            if (fill) fill(scene, root);
        if (Status st = report.Write(options.reportPath); !st) {
            fail("--report: " + st.error(), 2);
            return false;
        }
        return true;
    };
    ScriptTaps taps;
    const ScriptTaps::Locate locate = [&scene](const std::string& name, Vec2& at) {
        UiSystem* ui = scene.GetSystem<UiSystem>();
        return ui && ui->TapPoint(name, at);
    };
    // A negative count means no limit, leaving the end to the breaks below. With --frames 0 the
    // body never runs.
    for (int64_t frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        {
            const auto now = Clock::now();
            // A frame's full length is known only when the next one starts, so each is recorded
            // one pass late, paired with the work time measured in that same earlier frame.
            if (frame > 0) frameTimes.Record(std::chrono::duration<double>(now - frameStart).count(), lastWork);
            frameStart = now;
        }
        float dt = options.frameTime;
        // Play in a window follows the clock; a counted or scripted window run (screenshots,
        // recordings) steps fixed frames like a headless one, so it shows the same moment
        // however fast the machine draws.
        if (window && !fixedFrames) {
            auto now = Clock::now();
            dt = std::chrono::duration<float>(now - last).count();
            last = now;
            // On the first frame the clock would measure set-up rather than play, and a clock that
            // has not moved would give a zero step; both use the configured frame time.
            if (frame == 0 || dt <= 0.0f) dt = options.frameTime;
        }
        events.clear();
        if (hasScript) {
            // Events come due by the time the frame ends; clicks by name become taps.
            double t = scene.GetTime().unscaledTime + dt;
            for (InputEvent& e : script.Poll(t)) {
                if (e.type == InputEventType::Click || e.type == InputEventType::Drag)
                    taps.Add(e);
                else
                    events.push_back(std::move(e));
            }
            std::string missing;
            // Called every scripted frame, not only when a click came due, because taps may still
            // be busy from earlier frames. locate also answers false when the scene has no
            // UiSystem.
            if (!taps.Frame(locate, events, missing, dt)) {
                std::fprintf(stderr, "%s: script click: no active object named '%s' on the screen\n", prog.c_str(),
                             PrintableLine(missing).c_str());
                // The report still covers the frames finished so far; this one was not stepped and
                // is not counted. The exit code stays 3 even if writing fails.
                writeReport();
                return 3;
            }
        }
        if (window) window->PollEvents(events);
        {
            RunJournal& journal = Journal();
            // Stamped mid-frame so that a replay with the same steps delivers it in the same frame
            // despite rounding. For a frame from 1.00 with dt 0.02, due is 1.01: the previous
            // frame polls up to 1.00, this one up to 1.02.
            const double due = scene.GetTime().unscaledTime + 0.5 * dt;
            for (const InputEvent& e : events)
                if (std::string item = ScriptPlayer::FormatEvent(due, e); !item.empty())
                    journal.events.push_back(std::move(item));
            journal.frames = frame + 1;
        }
        InputState& input = Input::State();
        // Must precede Step, so that the scene sees this frame's input and not the last one's.
        input.BeginFrame(events, dt);
        // Fast forward steps a frame several times: only the first step sees its presses.
        scene.SetSubStepHook([&input]() { input.BeginFrame({}, 0.0f); });
        scene.Step(dt);
        ++framesRun;
        secondsRun += dt;
        // Taken before the pacer waits, so it holds the frame's work and not its idle time.
        lastWork = std::chrono::duration<double>(Clock::now() - frameStart).count();
        if (pacer) {
            // A scene may ask for its own frame rate; 0 goes back to the display's.
            const int fps = Application::TargetFrameRate();
            // Set anew each frame, so a changed rate already applies to the wait just below. A
            // rate of 30 gives about 0.0333 s.
            pacer->SetInterval(fps > 0 ? 1.0 / fps : displayInterval);
            pacer->EndFrame();
        }
        // Tested after the step, so a frame in which quitting is asked for is still completed and
        // counted.
        if (input.quitRequested() || Application::IsQuitRequested() || (window && window->IsCloseRequested())) break;
        if (hooks.shouldQuit && hooks.shouldQuit(scene)) break;
        // A headless script run without a frame count is over once its last event was played.
        if (hasScript && !window && !countedFrames && script.Finished() && taps.Idle()) break;
    }

    if (!options.screenshotPath.empty()) {
        Renderer* renderer = scene.GetSystem<Renderer>();
        if (!renderer || !window) {
            Log::Warning("--screenshot needs a window; no picture written");
        } else if (!renderer->SaveScreenshot(options.screenshotPath)) {
            exitCode = fail("could not write screenshot '" + options.screenshotPath + "'", 1);
        }
    }
    // Runs even after a failed screenshot; if the report fails too, its code 2 replaces the 1.
    if (!writeReport()) exitCode = 2;
    return exitCode;
}

}  // namespace vx
