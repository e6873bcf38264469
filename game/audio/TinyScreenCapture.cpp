/*
 * On the key press, a free file name is found, the folder is made if needed and the renderer
 * writes its last frame there. Each step returns early on failure, so the notification appears
 * only after a successful save.
 */
#include "game/audio/TinyScreenCapture.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Renderer.h"
#include "game/core/GameController.h"
#include "game/frontend/Localization.h"

#include <filesystem>

namespace {
constexpr const char* kFolder = "Screenshots";
constexpr int kMostPictures = 10000;
}  // namespace

std::string TinyScreenCapture::NextPicturePath() {
    const vx::DataDirectory& data = vx::DataDirectory::Current();
    // Takes the lowest free number, so gaps are refilled: with 1 and 3 on disk the next picture is
    // 2. The search starts again from 1 on each call.
    for (int n = 1; n <= kMostPictures; ++n) {
        const std::string relative = std::string(kFolder) + "/Vexilla-" + std::to_string(n) + ".png";
        std::filesystem::path file;
        if (!data.Resolve(relative, file).ok()) return {};
        std::error_code ec;
        if (!std::filesystem::exists(file, ec)) return relative;
    }
    // All 10000 names are taken; the empty result makes Update log a warning and save nothing.
    return {};
}

void TinyScreenCapture::Update() {
    if (!vx::Input::GetKeyDown(vx::Key::F12)) return;
    const vx::Renderer* renderer = GetScene().GetSystem<vx::Renderer>();
    if (renderer == nullptr || renderer->ReadLastFrame().Empty()) return;
    const vx::DataDirectory& data = vx::DataDirectory::Current();
    const std::string relative = NextPicturePath();
    std::filesystem::path file;
    // The checks run left to right, and the last one fills the full path that the save below
    // needs.
    if (relative.empty() || !data.CreateDirectory(kFolder).ok() || !data.Resolve(relative, file).ok()) {
        vx::Log::Warning("TinyScreenCapture: no free picture name in " + data.Root().string() + "/" + kFolder);
        return;
    }
    if (!renderer->SaveScreenshot(file.string())) return;  // the renderer logs why
    if (GameController* hub = GameController::_I.Get()) hub->SetNotification(WordTable::Format("notify.picture_saved", {file.string()}));
}
