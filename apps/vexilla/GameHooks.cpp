#include "apps/vexilla/GameHooks.h"

#include "content/Content.h"
#include "content/barracks/BarracksScene.h"
#include "content/levels/CampaignScenes.h"
#include "game/battle/BattleReport.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/Localization.h"
#include "game/frontend/MenuReport.h"
#include "game/sandbox/SandboxReport.h"

#include <algorithm>
#include <string>
#include <vector>

vx::AppHooks MakeGameHooks() {
    vx::AppHooks hooks;
    // --level LevelN [--side romans|barbarians]: starts that campaign level in its scene.
    // --language CODE: the stored language, set before the run as the language menu would.
    static std::string level, side;
    static int language = -1;
    hooks.parseOption = [](int argc, char** argv, int i, std::string& err) {
        const std::string a = argv[i];
        if (a != "--level" && a != "--side" && a != "--language") return 0;
        if (i + 1 >= argc || std::string(argv[i + 1]).rfind("--", 0) == 0) {
            err = "option " + a + " needs a value";
            return -1;
        }
        if (argv[i + 1][0] == '\0') {
            err = "option " + a + " needs a value, got an empty one";
            return -1;
        }
        if (a == "--language") {
            language = LanguageIndex(argv[i + 1]);
            if (language < 0) {
                err = "unknown language '" + std::string(argv[i + 1]) + "' (" + LanguageCodeList() + ")";
                return -1;
            }
            return 2;
        }
        (a == "--level" ? level : side) = argv[i + 1];
        return 2;
    };
    hooks.optionHelp = {
        {"--level LevelN", "start that campaign level (Level1 to Level54) in its map"},
        {"--side romans|barbarians", "the side to play it on (default romans), or the barracks' side; kept"},
        {"--language CODE", "the game's language, kept: en fr de pl es it ja cs ko zh hi ar tr ru"},
    };
    hooks.beforeStart = [](vx::AppOptions& options, std::string& err) {
        if (language >= 0) {
            SaveGame::Load();
            SavedValues::_Language = language;
            SavedValues::_LanguageChoosed = 1;
            SaveGame::Save();
        }
        // A campaign map named without a level opens the first level it hosts.
        std::string start = level;
        if (start.empty() && !options.scene.empty()) {
            const std::vector<std::string> hosted = content::LevelsOfScene(options.scene);
            if (!hosted.empty()) start = hosted.front();
        }
        // The barracks begins with the stored progress, as after the lobby, on the side asked
        // for (kept for the next start) or else the stored one.
        const bool barracks = start.empty() && options.scene == content::kBarracksScene;
        if (!side.empty() && start.empty() && !barracks) {
            err = "--side needs --level (or --scene of a campaign map or the barracks)";
            return false;
        }
        if (barracks) {
            SaveGame::Load();
            if (side == "romans" || side == "barbarians") {
                SavedValues::_Faction = side == "barbarians" ? 1 : 0;
                SaveGame::Save();
            } else if (!side.empty()) {
                err = "unknown side '" + side + "' (romans or barbarians)";
                return false;
            }
            return true;
        }
        if (!start.empty()) {
            std::string scene;
            if (!StartCampaignLevel(start, side.empty() ? "romans" : side, err, &scene)) return false;
            if (!options.scene.empty() && options.scene != scene) {
                err = start + " is played in " + scene + ", not in " + options.scene;
                return false;
            }
            options.scene = scene;
            // The side chosen is kept, so a later start without a choice carries on with it.
            SaveGame::Save();
            return true;
        }
        // The game starts at the lobby. A scene started directly finds the stored progress, as
        // it would after the lobby.
        if (options.scene.empty()) options.scene = content::kLobbyScene;
        SaveGame::Load();
        return true;
    };
    hooks.reportFields.push_back(FillBattleReport);
    hooks.reportFields.push_back(FillMenuReport);
    hooks.reportFields.push_back(FillSandboxReport);
    return hooks;
}
