// vexilla: the game. See README for the options.
#include "content/Content.h"
#include "engine/app/App.h"
#include "engine/ui/UiSystem.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    if (!content::RegisterContent(error)) {
        std::fprintf(stderr, "vexilla: %s\n", error.c_str());
        return 2;
    }
    vx::AppHooks hooks;
    hooks.beforeStart = [](vx::AppOptions& options, std::string&) {
        if (options.scene.empty()) options.scene = "Scene_Battle_Plains";
        return true;
    };
    hooks.clickByName = [](vx::Scene&, const std::string& name) { return vx::UiSystem::ClickByNameInCurrent(name); };
    return vx::RunApp(argc, argv, "vexilla", hooks);
}
