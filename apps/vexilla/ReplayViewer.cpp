/*
 * Plays a recorded battle again, with a timeline, speed buttons and a free camera.
 * MakeReplayRecording turns the replay back into the options and events of its run, and
 * vx::Timeline steps that run frame by frame. The viewer has a scene and an input of its own, and
 * vx::Input::Use switches between the two so that neither sees the other's events. Each pass of
 * the loop in RunReplayViewer reads the onlooker's input, works out a target frame, steps the run
 * towards it within a time budget and lays the viewer's UI over the picture. Going backwards means
 * restarting the run and stepping forward again.
 */
#include "apps/vexilla/ReplayViewer.h"

#include "apps/vexilla/GameHooks.h"
#include "content/text/Words.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptPlayer.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Ui.h"
#include "engine/window/Window.h"
#include "game/battle/BattleReplay.h"
#include "game/battle/BattleReportPanel.h"
#include "game/battle/WinLossChecker.h"
#include "game/core/GameController.h"
#include "game/frontend/Localization.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs parallel to kSpeedLabels, so both need the same length and order. The current speed is
// compared with these entries by ==, which works because it is only ever set from this table.
constexpr float kSpeeds[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};
const char* const kSpeedLabels[] = {"0.25x", "0.5x", "1x", "2x", "4x"};
// Seconds of stepping per drawn frame while the timeline catches up with a scrub, so the
// window keeps answering.
constexpr double kCatchUpBudget = 0.03;
constexpr int kViewerOrder = 100;

// Object name of a speed button, with an underscore for the decimal point: 0.25 gives
// ReplaySpeedButton0_25 and 4 gives ReplaySpeedButton4. Another fractional speed needs a case of
// its own, since the cast would turn 1.5 into 1.
std::string SpeedButtonName(float speed) {
    const std::string arg = speed == 0.25f ? "0_25" : speed == 0.5f ? "0_5" : std::to_string(static_cast<int>(speed));
    return "ReplaySpeedButton" + arg;
}

struct ViewerArgs {
    std::string replay, script, screenshot, dataDir;
    bool headless = false;
    // -1 means no limit: the viewer runs until it is closed or its headless script is done.
    int64_t frames = -1;
};

// All options but --headless take a value, and a repeated option overwrites the earlier value. Any
// other option is refused, even if the game itself knows it.
bool ParseViewerArgs(int argc, char** argv, ViewerArgs& out, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--headless") {
            out.headless = true;
            continue;
        }
        if (a != "--replay" && a != "--script" && a != "--screenshot" && a != "--data-dir" && a != "--frames") {
            error = "option " + a + " does not go with --replay (--headless, --frames, --script, --screenshot, --data-dir do)";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = "option " + a + " needs a value";
            return false;
        }
        const std::string v = argv[++i];
        if (a == "--frames") {
            char* end = nullptr;
            const long long n = std::strtoll(v.c_str(), &end, 10);
            // Refuses text without digits, trailing characters as in "12x", and negative numbers.
            // 0 is accepted and shows no frame at all.
            if (end == v.c_str() || *end != '\0' || n < 0) {
                error = "--frames needs a whole number of 0 or more, got '" + v + "'";
                return false;
            }
            out.frames = n;
        } else {
            (a == "--replay" ? out.replay : a == "--script" ? out.script : a == "--screenshot" ? out.screenshot : out.dataDir) = v;
        }
    }
    return true;
}

// A temporary folder removed at the end.
struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "vexilla-viewer-XXXXXX").string();
        // mkdtemp writes the final name into pattern and returns null on failure; path then stays
        // empty, which RunReplayViewer checks.
        if (mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// The onlooker's camera: W/S/A/D or the arrows move, Q/E lower and raise, Shift hurries, the
// right mouse button held turns, the wheel moves along the view.
struct FreeCamera {
    // Stands in until PlaceAt has copied the battle's camera.
    vx::Vec3 position{0.0f, 30.0f, -40.0f};
    float yaw = 0.0f, pitch = 35.0f;
    bool placed = false;

    vx::Quat Rotation() const { return vx::Euler(pitch, yaw, 0.0f); }

    // Takes over position, pitch and yaw and drops any roll. Pitch is brought from 0..360 into
    // -180..180, so 350 becomes -10. Left at 350, the first turn with the mouse would clamp it to
    // 89 and the view would jump.
    void PlaceAt(const vx::Transform& t) {
        position = t.GetPosition();
        const vx::Vec3 e = vx::ToEuler(t.GetRotation());
        pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
        yaw = e.y;
        placed = true;
    }

    void Update(const vx::InputState& in, float dt) {
        using vx::Key;
        // 30 units a second, or 90 with Shift. Scaled by dt, that is 0.5 units in a frame of 1/60
        // s.
        const float speed = (in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift) ? 90.0f : 30.0f) * dt;
        const vx::Quat r = Rotation();
        // Both directions come from the rotation before this frame's turn. Forward includes the
        // pitch, so W with a lowered view also loses height, while E and Q move along the world's
        // y axis.
        const vx::Vec3 forward = r * vx::Vec3(0.0f, 0.0f, 1.0f), right = r * vx::Vec3(1.0f, 0.0f, 0.0f);
        auto held = [&](Key a, Key b) { return in.GetKey(a) || in.GetKey(b); };
        if (held(Key::W, Key::UpArrow)) position += forward * speed;
        if (held(Key::S, Key::DownArrow)) position -= forward * speed;
        if (held(Key::D, Key::RightArrow)) position += right * speed;
        if (held(Key::A, Key::LeftArrow)) position -= right * speed;
        if (in.GetKey(Key::E)) position.y += speed;
        if (in.GetKey(Key::Q)) position.y -= speed;
        // Not multiplied by dt, because the scroll delta is already the amount for this frame.
        position += forward * (in.mouseScrollDelta().y * 4.0f);
        if (in.GetMouseButton(1)) {
            const vx::Vec2 d = in.pointerDelta();
            yaw += d.x * 0.2f;
            // 0.2 degrees per unit of pointer movement, so a drag of 100 turns the view by 20
            // degrees. The limit just short of 90 keeps the view from tipping over the vertical.
            pitch = std::clamp(pitch - d.y * 0.2f, -89.0f, 89.0f);
        }
    }
};

// Creates an empty white label and returns its text component, which belongs to the scene. It
// takes no part in raycasts, so it does not catch clicks meant for something behind it.
vx::Text* AddLabel(vx::GameObject* parent, const std::string& name, int size, vx::Vec2 anchor, vx::Vec2 boxSize,
                   vx::Vec2 at, vx::TextAnchor alignment) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, "", size, anchor, boxSize, at);
    auto* t = o->GetComponent<vx::Text>();
    t->font = "Noto Sans:bold";
    t->color = {1.0f, 1.0f, 1.0f, 1.0f};
    t->alignment = alignment;
    t->raycastTarget = false;
    return t;
}

// Sets the whole look of a button, brighter when chosen. The main loop calls it on every speed
// button in each frame, so a colour set elsewhere would not last.
void Style(vx::GameObject* button, bool chosen) {
    if (auto* image = button->GetComponent<vx::UiImage>()) {
        image->color = chosen ? vx::Color{0.62f, 0.42f, 0.12f, 1.0f} : vx::Color{0.35f, 0.27f, 0.14f, 1.0f};
        image->cornerRadius = 14.0f;
        image->outlineWidth = 3.0f;
        image->outlineColor = {0.08f, 0.06f, 0.04f, 0.9f};
    }
    if (vx::Transform* t = button->GetTransform().Find("Text"))
        if (auto* label = t->GetGameObject().GetComponent<vx::Text>()) {
            label->font = "Noto Sans:bold";
            label->fontSize = 34;
            label->color = {1.0f, 1.0f, 1.0f, 1.0f};
            label->raycastTarget = false;
        }
}

// The timeline bar along the bottom of the screen, in a scene of its own.
struct ViewerScreen {
    // All pointers here belong to the viewer's scene and are valid only as long as it is.
    vx::Slider* slider = nullptr;
    vx::Text* playLabel = nullptr;
    vx::Text* time = nullptr;
    vx::Text* status = nullptr;
    // In the order of kSpeeds; the main loop relies on the shared index.
    std::vector<vx::GameObject*> speedButtons;
};

// Expects the viewer's input to be the current one while it builds. The object names matter:
// RunReplayViewer looks up TogglePlaybackButton by name, and a viewer script finds its click
// targets the same way.
ViewerScreen BuildViewerScreen(vx::Scene& scene) {
    ViewerScreen out;
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "ReplayCanvas", kViewerOrder);
    vx::GameObject* bar = vx::UiBuilder::CreateImage(canvas, "ReplayBar", {0.5f, 0.0f}, {1880.0f, 190.0f}, {0.0f, 105.0f},
                                                     {0.05f, 0.04f, 0.03f, 0.92f});
    bar->GetComponent<vx::UiImage>()->cornerRadius = 22.0f;
    vx::GameObject* slider = vx::UiBuilder::CreateSlider(bar, "ReplayTimelineSlider", {0.5f, 1.0f}, {1800.0f, 44.0f}, {0.0f, -40.0f});
    out.slider = slider->GetComponent<vx::Slider>();
    // Created without a label, because the main loop writes pause or play into it in each frame.
    vx::GameObject* play = vx::UiBuilder::CreateButton(bar, "TogglePlaybackButton", "", {0.0f, 0.0f}, {230.0f, 84.0f}, {160.0f, 62.0f});
    Style(play, false);
    out.playLabel = content::LocalizeFont(play->GetTransform().Find("Text")->GetGameObject().GetComponent<vx::Text>());
    // Places the buttons 132 units apart, at 360, 492, 624, 756 and 888; at a width of 120 that
    // leaves gaps of 12. 1x starts out as the chosen one.
    for (size_t i = 0; i < std::size(kSpeeds); ++i) {
        vx::GameObject* b = vx::UiBuilder::CreateButton(bar, SpeedButtonName(kSpeeds[i]), kSpeedLabels[i], {0.0f, 0.0f},
                                                        {120.0f, 84.0f}, {360.0f + 132.0f * float(i), 62.0f});
        Style(b, kSpeeds[i] == 1.0f);
        out.speedButtons.push_back(b);
    }
    out.time = AddLabel(bar, "ReplayTimeText", 40, {0.0f, 0.0f}, {300.0f, 84.0f}, {1160.0f, 62.0f}, vx::TextAnchor::MiddleLeft);
    out.status = content::LocalizeFont(
        AddLabel(bar, "ReplayStatusText", 28, {1.0f, 0.0f}, {560.0f, 110.0f}, {-300.0f, 62.0f}, vx::TextAnchor::MiddleRight));
    out.status->wrap = true;
    // The free camera's keys, above the bar.
    content::Localize(AddLabel(canvas, "ReplayCameraHint", 26, {0.5f, 0.0f}, {1800.0f, 40.0f}, {0.0f, 225.0f},
                               vx::TextAnchor::MiddleCenter),
                      "replay.camera_hint");
    return out;
}

// The stored language of the player's own data directory, read only (0 when none).
int StoredLanguage() {
    vx::PreferenceStore store;
    if (!store.ReadOnly(vx::DataDirectory::Current())) return 0;
    // The clamp keeps a stored value that is out of range from indexing past kLanguageCodes.
    return std::clamp(store.GetInt("_Language", 0), 0, kLanguageCount - 1);
}

}  // namespace

// Rebuilds the command line of the recorded run and parses it with the given hooks, so the replay
// goes through the same option handling as a normal start. dataDir replaces the player's own
// directory, which keeps the values the run saves apart from the player's progress. False with
// error set if the parser refuses an argument.
bool MakeReplayRecording(const Replay& replay, const std::string& dataDir, int language, const vx::AppHooks& hooks,
                         vx::TimelineRecording& out, std::string& error) {
    std::vector<std::string> args = {"vexilla", "--seed", std::to_string(replay.seed), "--data-dir", dataDir,
                                     "--language", kLanguageCodes[size_t(std::clamp(language, 0, kLanguageCount - 1))]};
    if (!replay.scene.empty()) args.insert(args.end(), {"--scene", replay.scene});
    // Added last, so where a later option overrides an earlier one, as --language does, the
    // recorded argument wins.
    args.insert(args.end(), replay.arguments.begin(), replay.arguments.end());
    std::vector<char*> argv;
    // These pointers reach into the strings of args, so args must not change until parsing is
    // done. The null at the end matches the argv that main receives.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    out = vx::TimelineRecording{};
    if (!vx::ParseAppOptions(static_cast<int>(args.size()), argv.data(), out.options, hooks, error)) return false;
    // Set after parsing, so the recorded frame time and screen size replace whatever the options
    // gave.
    out.options.frameTime = replay.frameSeconds;
    out.options.width = replay.width;
    out.options.height = replay.height;
    out.eventsJson = replay.eventsJson;
    out.frames = replay.frames;
    return true;
}

// Returns 0 when the viewer ends normally, 2 for an error told on stderr, and 3 when a script
// clicks an object that is not there.
int RunReplayViewer(int argc, char** argv) {
    auto fail = [](const std::string& msg) {
        std::fprintf(stderr, "vexilla: %s\n", msg.c_str());
        return 2;
    };
    ViewerArgs args;
    std::string error;
    if (!ParseViewerArgs(argc, argv, args, error)) return fail(error);
    Replay replay;
    if (!ReadReplay(args.replay, replay, error)) return fail(error);
    if (replay.width != 1280 || replay.height != 720)
        return fail(args.replay + ": recorded on a " + std::to_string(replay.width) + "x" + std::to_string(replay.height) +
                    " screen; replays play on 1280x720 only");
    vx::ScriptPlayer viewerScript;
    const bool scripted = !args.script.empty();
    if (scripted)
        if (vx::Status st = vx::ScriptPlayer::Load(args.script, viewerScript); !st) return fail(st.error());
    // Must come before StoredLanguage, which reads from the current data directory.
    if (!args.dataDir.empty()) vx::DataDirectory::SetCurrentRoot(args.dataDir);
    const int language = StoredLanguage();
    // Tested at the start so that a bad path shows up now and not after the whole replay has been
    // watched.
    if (!args.screenshot.empty() && !args.headless)
        if (vx::Status st = vx::CheckFileWritable(args.screenshot); !st) return fail("--screenshot: " + st.error());

    TempFolder temp;
    // The folder is declared before the timeline, so it is removed only after the run that uses it
    // is gone.
    if (temp.path.empty()) return fail("cannot make a temporary folder for the replay");
    vx::AppHooks hooks = MakeGameHooks();
    vx::TimelineRecording recording;
    if (!MakeReplayRecording(replay, (temp.path / "data").string(), language, hooks, recording, error))
        return fail(args.replay + ": " + error);

    std::unique_ptr<vx::Window> window;
    if (!args.headless) {
        vx::WindowDef def;
        def.width = replay.width;
        def.height = replay.height;
        // Scripted and counted runs use a fixed frame time, so they need not wait for the display.
        def.vsync = !scripted && args.frames < 0;
        window = vx::Window::Open(def, &error);
        if (!window) return fail("cannot open a window (" + error + "); replays play in a window");
    }
    const bool otherBuild = replay.build != ReplayBuild();
    // A different build is only a warning: the replay still plays, and its end is compared with
    // the recorded one later.
    if (otherBuild)
        std::fprintf(stderr, "vexilla: %s was recorded by build %s, this is %s: it may not play as it was\n",
                     args.replay.c_str(), replay.build.c_str(), ReplayBuild());

    // The timeline is given a plain pointer to the window, null when headless; window is declared
    // earlier and so outlives it. recording has been moved from and must not be used again.
    vx::Timeline timeline(std::move(recording), hooks, window.get());
    if (!timeline.Restart(error)) return fail(args.replay + ": " + error);

    // The viewer's own scene and input: the window's events, never the replay's.
    vx::InputState viewerInput;
    viewerInput.SetScreenSize(replay.width, replay.height);
    // The previous input is kept so it can be put back once the viewer's scene is built; the run
    // must go on reading its own.
    vx::InputState* processInput = vx::Input::Use(&viewerInput);
    vx::Scene viewer("ReplayViewer");
    vx::UiSystem& viewerUi = viewer.GetOrCreateSystem<vx::UiSystem>();
    ViewerScreen screen = BuildViewerScreen(viewer);
    vx::Input::Use(processInput);

    bool playing = true;
    float speed = 1.0f;
    double target = 0.0;  // the frame to show, fractional while playing
    bool scrubbed = false;
    enum class End { NotReached, AsRecorded, Otherwise } end = End::NotReached;  // the recorded end, checked once
    FreeCamera camera;
    const int64_t frames = timeline.Frames();
    screen.slider->minValue = 0.0f;
    screen.slider->maxValue = static_cast<float>(frames);
    screen.slider->wholeNumbers = true;
    // Meant for the onlooker's changes only. The loop moves the slider with SetValueWithoutNotify,
    // since a notification would set scrubbed each time and hold playback still.
    screen.slider->AddListener([&](float v) {
        target = v;
        scrubbed = true;
    });
    vx::GameObject* playButton = viewer.FindIncludingInactive("TogglePlaybackButton");
    playButton->GetComponent<vx::Button>()->AddListener([&] {
        if (!playing && timeline.Frame() >= frames) target = 0.0;  // at the end: play from the start
        playing = !playing;
    });
    for (size_t i = 0; i < std::size(kSpeeds); ++i)
        screen.speedButtons[i]->GetComponent<vx::Button>()->AddListener([&, i] { speed = kSpeeds[i]; });

    vx::ScriptTaps viewerTaps;
    // Looks names up in the viewer's own UI, so a viewer script cannot hit a button of the battle.
    const vx::ScriptTaps::Locate locate = [&viewerUi](const std::string& name, vx::Vec2& at) {
        return viewerUi.TapPoint(name, at);
    };
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    std::vector<vx::InputEvent> events;
    // With fixed frames each pass counts as one recorded frame time, so the viewer's clock does
    // not depend on how fast the machine is.
    const bool fixedFrames = scripted || args.frames >= 0 || args.headless;
    const float frameSeconds = timeline.FrameSeconds();
    for (int64_t shown = 0; args.frames < 0 || shown < args.frames; ++shown) {
        float dt = frameSeconds;
        if (!fixedFrames) {
            const auto now = Clock::now();
            // The cap keeps a stall from turning into a jump: after a pause of 2 s, playback at 1x
            // moves on by 0.25 s, which is 15 frames of 1/60 s.
            dt = std::clamp(std::chrono::duration<float>(now - last).count(), 0.0f, 0.25f);
            last = now;
        }
        // The viewer's input: the window's, or its script's.
        events.clear();
        if (scripted) {
            // Polls up to the end of this frame. Clicks and drags go through viewerTaps, which
            // needs locate to turn object names into screen points; other events pass straight on.
            for (vx::InputEvent& e : viewerScript.Poll(viewer.GetTime().unscaledTime + dt)) {
                if (e.type == vx::InputEventType::Click || e.type == vx::InputEventType::Drag)
                    viewerTaps.Add(e);
                else
                    events.push_back(std::move(e));
            }
            std::string missing;
            if (!viewerTaps.Frame(locate, events, missing, dt)) {
                std::fprintf(stderr, "vexilla: script click: no active object named '%s' on the screen\n", missing.c_str());
                return 3;
            }
        }
        if (window) window->PollEvents(events);
        // From here until the input is put back after viewer.Step, the onlooker's events are the
        // current ones. StepFrame further down must run with the process's own input again.
        processInput = vx::Input::Use(&viewerInput);
        viewerInput.BeginFrame(events, dt);
        using vx::Key;
        // Goes through the button, so Space and a click share one listener, including the jump to
        // the start when the replay is at its end.
        if (viewerInput.GetKeyDown(Key::Space)) playButton->GetComponent<vx::Button>()->Press();
        for (int step : {-1, 1}) {
            if (!viewerInput.GetKeyDown(step < 0 ? Key::LeftBracket : Key::RightBracket)) continue;
            const auto* at = std::find(std::begin(kSpeeds), std::end(kSpeeds), speed);
            // One place down or up in kSpeeds, held at the ends: ] at 2x gives 4x, and at 4x
            // changes nothing.
            const long i = std::clamp<long>(long(at - std::begin(kSpeeds)) + step, 0, long(std::size(kSpeeds)) - 1);
            speed = kSpeeds[size_t(i)];
        }
        // The viewer's UI is drawn into the run's renderer just before it draws (below).
        viewerUi.SetOverlayTarget(nullptr);
        vx::Renderer* renderer = nullptr;
        // The slider follows the timeline unless the onlooker has it in hand.
        if (!scrubbed) screen.slider->SetValueWithoutNotify(static_cast<float>(std::floor(target)));
        if (camera.placed) camera.Update(viewerInput, dt);
        // The slider and button listeners can run in this step, so target, scrubbed, playing and
        // speed are up to date before the code below uses them.
        viewer.Step(dt);
        vx::Input::Use(processInput);
        // A headless script without --frames ends the viewer once its events and taps are used up;
        // with a window the viewer stays open.
        const bool quit = viewerInput.quitRequested() || (window && window->IsCloseRequested()) ||
                          (scripted && args.headless && args.frames < 0 && viewerScript.Finished() && viewerTaps.Idle());
        if (quit) break;

        // Where the timeline goes this frame.
        if (playing && !scrubbed) target = std::min<double>(static_cast<double>(frames), target + dt * speed / frameSeconds);
        // Cleared only after the advance above was skipped, so a scrub shows exactly the frame
        // picked.
        scrubbed = false;
        // The fraction stays in target and only the goal is whole. With frames of equal length,
        // 0.25x adds 0.25 per pass and reaches a new frame every fourth time, while 2x moves two
        // frames at once.
        const int64_t goal = std::clamp<int64_t>(static_cast<int64_t>(std::floor(target)), 0, frames);
        // Waits for the run itself to arrive, not just the target, so playing does not switch off
        // while the last frames are still being caught up.
        if (goal >= frames && playing && timeline.Frame() >= frames) playing = false;

        // Catch up without drawing, within the budget; the last frame reached is drawn.
        const auto start = Clock::now();
        timeline.SetDrawing(false);
        // The run can only step forward. Going from frame 500 to 300 restarts it and replays 300
        // frames, spread over several passes when the budget runs out.
        if (goal < timeline.Frame() && !timeline.Restart(error)) return fail(args.replay + ": " + error);
        bool drawn = false;
        while (timeline.Frame() < goal) {
            const bool last = timeline.Frame() + 1 == goal;
            timeline.SetDrawing(last);
            renderer = timeline.GetScene()->GetSystem<vx::Renderer>();
            // Set before StepFrame, which does the drawing. Until the free camera has been placed,
            // the battle's own camera frames the picture.
            if (renderer != nullptr && camera.placed) renderer->SetViewOverride(camera.position, camera.Rotation());
            if (last && renderer != nullptr) {
                // The timeline over the frame about to be drawn.
                viewerUi.SetOverlayTarget(renderer);
                // Has to come before StepFrame too, or the bar would miss the frame drawn there.
                viewerUi.LateFrame();
            }
            if (!timeline.StepFrame(error)) return fail(args.replay + ": " + error);
            drawn = last;
            // Checked after a step, so each pass gets at least one frame further even when a
            // single step exceeds the budget.
            if (!last && std::chrono::duration<double>(Clock::now() - start).count() > kCatchUpBudget) break;
        }
        timeline.SetDrawing(true);
        vx::Scene* run = timeline.GetScene();
        renderer = run->GetSystem<vx::Renderer>();
        // The onlooker's camera starts where the battle's camera stood.
        if (!camera.placed)
            if (vx::Camera* main = vx::Camera::Main(); main != nullptr && timeline.Frame() > 0) camera.PlaceAt(main->GetTransform());
        if (!drawn && renderer) {
            // Nothing stepped (paused) or still catching up: the moment as it stands, again.
            renderer->SetViewOverride(camera.position, camera.Rotation());
            // Both UIs have to be prepared before the renderer's LateFrame draws them; the
            // battle's comes first, then the viewer's on top. No battle time passes here.
            if (vx::UiSystem* ui = run->GetSystem<vx::UiSystem>()) ui->LateFrame();
            viewerUi.SetOverlayTarget(renderer);
            viewerUi.LateFrame();
            renderer->LateFrame();
        }

        // What the timeline says.
        const double seconds = double(timeline.Frame()) * frameSeconds;
        // Elapsed and total time: frame 1800 of 5400 at 1/60 s stands for 30 s of 90 s.
        screen.time->text = BattleReportPanel::FormatDuration(seconds) + " / " +
                            BattleReportPanel::FormatDuration(double(frames) * frameSeconds);
        screen.playLabel->text = WordTable::Word(playing ? "replay.pause" : "replay.play");
        for (size_t i = 0; i < std::size(kSpeeds); ++i) Style(screen.speedButtons[i], kSpeeds[i] == speed);
        // end leaves NotReached on the first arrival, so scrubbing back and reaching the end again
        // neither repeats the comparison nor the message.
        if (timeline.Frame() >= frames && end == End::NotReached && run != nullptr) {
            // The recorded end must come out again; a replay of another build may not.
            const bool ended = WinLossChecker::HasBattleEnded();
            const GameController* hub = GameController::_I.Get();
            const ReplayResult now = CurrentBattleResult(*run, hub != nullptr && hub->_GameEnded);
            // Needs both a finished battle and an equal result; a battle still undecided at the
            // last recorded frame counts as Otherwise.
            end = ended && now == replay.result ? End::AsRecorded : End::Otherwise;
            if (end == End::Otherwise)
                std::fprintf(stderr, "vexilla: %s does not match this build: the battle does not end as recorded%s\n",
                             args.replay.c_str(),
                             replay.fixedFrames ? "" : " (it was played in a window, whose frames follow the clock)");
        }
        // The first case that applies is shown: catching up, then a mismatch, then another build.
        // At frame 150 on the way to 600 it reads 25 percent.
        if (timeline.Frame() < goal)
            screen.status->text = WordTable::Format("replay.catching_up", {std::to_string(goal > 0 ? timeline.Frame() * 100 / goal : 100)});
        else if (end == End::Otherwise)
            screen.status->text = WordTable::Word("replay.mismatch");
        else if (otherBuild)
            screen.status->text = WordTable::Word("replay.other_build");
        else
            screen.status->text = "";
    }
    // Taken after the loop, so it is the last picture drawn. Without a window there is only a
    // warning and the exit code stays 0, while a failed write gives 2.
    if (!args.screenshot.empty()) {
        vx::Renderer* renderer = timeline.GetScene() ? timeline.GetScene()->GetSystem<vx::Renderer>() : nullptr;
        if (!renderer || !window)
            vx::Log::Warning("--screenshot needs a window; no picture written");
        else if (!renderer->SaveScreenshot(args.screenshot))
            return fail("could not write screenshot '" + args.screenshot + "'");
    }
    return 0;
}
