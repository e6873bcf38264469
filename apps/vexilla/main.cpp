// vexilla: the game. See README for the options.
#include "content/Content.h"
#include "content/levels/CampaignScenes.h"
#include "engine/app/App.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/BattleReport.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"

#include <algorithm>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    if (!content::RegisterContent(error)) {
        std::fprintf(stderr, "vexilla: %s\n", error.c_str());
        return 2;
    }
    vx::AppHooks hooks;
    // --level LevelN [--side romans|barbarians]: starts that campaign level in its scene.
    static std::string level, side;
    hooks.parseOption = [](int argc, char** argv, int i, std::string& err) {
        const std::string a = argv[i];
        if (a != "--level" && a != "--side") return 0;
        if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
            err = "option " + a + " needs a value";
            return -1;
        }
        (a == "--level" ? level : side) = argv[i + 1];
        return 2;
    };
    hooks.beforeStart = [](vx::AppOptions& options, std::string& err) {
        if (!side.empty() && level.empty()) {
            err = "--side needs --level";
            return false;
        }
        if (!level.empty()) {
            std::string scene;
            if (!StartCampaignLevel(level, side.empty() ? "romans" : side, err, &scene)) return false;
            options.scene = scene;
        }
        if (options.scene.empty()) {
            // No menu to choose from yet: carry on with the campaign where the player stands,
            // on the stored side at its highest open level.
            SaveGame::Load();
            const std::string stored = SavedValues::_Faction == 1 ? "barbarians" : "romans";
            const int highest = std::clamp(SavedValues::LevelUnlocked(), 1, 54);
            if (!StartCampaignLevel("Level" + std::to_string(highest), stored, err, &options.scene)) return false;
        }
        return true;
    };
    hooks.optionHelp = {{"--level LevelN", "start that campaign level (Level1 to Level54) in its map"},
                        {"--side romans|barbarians", "the side to play with --level (default romans)"}};
    hooks.reportFields.push_back(FillBattleReport);
    hooks.clickByName = [](vx::Scene&, const std::string& name) { return vx::UiSystem::ClickByNameInCurrent(name); };
    return vx::RunApp(argc, argv, "vexilla", hooks);
}
