#include "engine/app/Timeline.h"

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/RunJournal.h"
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Preferences.h"
#include "engine/render/Renderer.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace vx {

namespace {

// Feeds `state` to everything that reads the input while it lives.
struct InputInUse {
    InputState* before;
    explicit InputInUse(InputState& state) : before(Input::Use(&state)) {}
    ~InputInUse() { Input::Use(before); }
};

}  // namespace

Timeline::Timeline(TimelineRecording recording, const AppHooks& hooks, RenderSurface* surface)
    : recording_(std::move(recording)), hooks_(hooks), surface_(surface) {}

Timeline::~Timeline() {
    InputInUse use(input_);
    if (scene_) scene_->MakeCurrent();
    scene_.reset();
}

int64_t Timeline::FrameAt(double seconds) const {
    const double frames = std::floor(seconds / double(FrameSeconds()) + 1e-4);  // float frame lengths
    return std::clamp<int64_t>(static_cast<int64_t>(std::max(0.0, frames)), 0, Frames());
}

void Timeline::SetDrawing(bool drawing) {
    drawing_ = drawing;
    if (scene_)
        if (Renderer* renderer = scene_->GetSystem<Renderer>()) renderer->SetDrawing(drawing);
}

bool Timeline::Restart(std::string& error) {
    InputInUse use(input_);
    // The old run's objects go before anything of the new one is made, in their own scene.
    if (scene_) scene_->MakeCurrent();
    scene_.reset();
    // The start finds no scene, as a run's start does (another scene, such as an onlooker's
    // own, must not take the start's requests).
    Scene::ClearCurrent();

    // The run begins as it began when recorded: an empty data directory, the seed, the journal,
    // the hooks' start (which may choose the scene and set the game's stored values).
    const std::filesystem::path root = recording_.options.dataDir;
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    std::filesystem::create_directories(root, ec);
    if (ec) {
        error = "cannot make the replay's data folder '" + root.string() + "': " + ec.message();
        return false;
    }
    DataDirectory::SetCurrentRoot(root);
    PlayerPrefs::Open(DataDirectory::Current());
    Random::Seed(recording_.options.seed);
    AppOptions options = recording_.options;
    BeginRunJournal(options);
    CurrentRunJournal().fixedFrames = true;
    if (hooks_.resetRun) hooks_.resetRun();
    if (hooks_.beforeStart && !hooks_.beforeStart(options, error)) return false;
    if (options.scene.empty() || !SceneRegistry::Find(options.scene)) {
        error = "no scene named '" + options.scene + "' to replay";
        return false;
    }
    if (Status st = ScriptPlayer::Parse(recording_.eventsJson, "replay events", script_); !st) {
        error = st.error();
        return false;
    }
    taps_ = ScriptTaps{};
    input_ = InputState{};
    input_.SetScreenSize(options.width, options.height);

    scene_ = std::make_unique<Scene>("Boot");
    scene_->GetOrCreateSystem<UiSystem>();
    if (surface_ != nullptr) {
        Renderer& renderer = scene_->GetOrCreateSystem<Renderer>();
        renderer.AttachSurface(surface_);
        renderer.SetDrawing(drawing_);
    }
    Application::ResetQuit();
    if (!scene_->LoadNow(options.scene)) {
        error = "could not load scene '" + options.scene + "'";
        return false;
    }
    frame_ = 0;
    ++starts_;
    return true;
}

bool Timeline::StepFrame(std::string& error) {
    if (!scene_ && !Restart(error)) return false;
    if (frame_ >= Frames()) return true;
    InputInUse use(input_);
    Scene& scene = *scene_;
    const float dt = FrameSeconds();
    // As the app steps a scripted run: events due by the frame's end, clicks by name as taps.
    std::vector<InputEvent> events;
    const double t = scene.GetTime().unscaledTime + dt;
    for (InputEvent& e : script_.Poll(t)) {
        if (e.type == InputEventType::Click || e.type == InputEventType::Drag)
            taps_.Add(e);
        else
            events.push_back(std::move(e));
    }
    const ScriptTaps::Locate locate = [&scene](const std::string& name, Vec2& at) {
        UiSystem* ui = scene.GetSystem<UiSystem>();
        return ui && ui->TapPoint(name, at);
    };
    std::string missing;
    if (!taps_.Frame(locate, events, missing, dt)) {
        error = "the replay clicks '" + missing + "', which is not on the screen";
        return false;
    }
    CurrentRunJournal().frames = frame_ + 1;
    input_.BeginFrame(events, dt);
    scene.SetSubStepHook([this]() { input_.BeginFrame({}, 0.0f); });
    scene.Step(dt);
    ++frame_;
    return true;
}

bool Timeline::SeekToward(int64_t target, int64_t maxSteps, std::string& error) {
    target = std::clamp<int64_t>(target, 0, Frames());
    if (!scene_ || target < frame_)
        if (!Restart(error)) return false;
    for (int64_t n = 0; n < maxSteps && frame_ < target; ++n)
        if (!StepFrame(error)) return false;
    return true;
}

}  // namespace vx
