/*
 * Gives the engine's application the callbacks that make up the game's part of a start. The
 * parseOption hook mostly records what was asked for, and the command and beforeStart hooks act on
 * it later: the first runs an export or import, the second prepares the stored values and picks
 * the scene. The choices live in static variables, so all AppHooks made in one process share them
 * and they stay set from one parse to the next. The replay viewer uses the same hooks to rebuild a
 * recorded start.
 */
#include "apps/vexilla/GameHooks.h"

#include "content/Content.h"
#include "content/barracks/BarracksScene.h"
#include "content/levels/CampaignScenes.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "content/sandbox/SandboxScenes.h"
#include "engine/platform/DataDirectory.h"
#include "game/battle/BattleReport.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/GuidanceReport.h"
#include "game/frontend/Localization.h"
#include "game/frontend/MenuReport.h"
#include "game/sandbox/SandboxReport.h"
#include "game/sandbox/SharedBattle.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// --export NAME FILE, --export-replay NAME FILE, --import FILE [--replace]: one of them runs
// instead of the game.
struct ShareCommand {
    std::string what;  // "--export", "--export-replay", "--import"; empty: none
    std::string name;
    std::string file;
    bool replace = false;
};

// The single share command of the process: parseOption fills it in and the command hook reads it,
// without either lambda capturing anything.
ShareCommand& Command() {
    static ShareCommand command;
    return command;
}

// Prints one line and derives the exit code from the stream, 0 for stdout and 2 for stderr, so
// callers can report and finish with a single return.
int Say(FILE* to, const std::string& line) {
    std::fprintf(to, "vexilla: %s\n", vx::PrintableLine(line).c_str());
    return to == stdout ? 0 : 2;
}

// Carries out the recorded command and returns the exit code. The caller has ruled out an empty
// what, so whatever is not an export is an import.
int RunShareCommand(const ShareCommand& c) {
    const vx::DataDirectory& data = vx::DataDirectory::Current();
    if (c.what == "--export" || c.what == "--export-replay") {
        std::vector<uint8_t> bytes;
        const vx::Status st = c.what == "--export" ? SharedBattle::ExportScene(data, c.name, bytes)
                                                   : SharedBattle::ExportReplay(data, c.name, bytes);
        if (!st) return Say(stderr, c.what + ": " + st.error());
        // The bytes are complete in memory before the target file is touched, so an export that
        // fails earlier leaves an existing file as it was.
        if (vx::Status w = SharedBattle::WriteShared(c.file, bytes); !w) return Say(stderr, c.what + ": " + w.error());
        return Say(stdout, "exported \"" + c.name + "\" to " + c.file + " (" + std::to_string(bytes.size()) + " bytes)");
    }
    SharedBattle::Checks checks;
    // The shared file is checked against the catalogue's entries and the map names, so an import
    // cannot go on without a loaded catalogue.
    if (!content::SandboxCatalogue::DefaultStatus()) return Say(stderr, content::SandboxCatalogue::DefaultStatus().error());
    checks.catalogue = content::SandboxCatalogue::Default().Entries();
    checks.maps = content::SandboxSceneNames();
    SharedBattle::Shared shared;
    if (vx::Status st = SharedBattle::ReadSharedFile(c.file, checks, shared); !st) return Say(stderr, "--import: " + st.error());
    bool replace = c.replace;
    // With --replace given, the search for a clash is skipped altogether.
    if (!replace && SharedBattle::Clashes(data, shared)) {
        // On a terminal the player is asked; anywhere else only --replace replaces.
        if (!isatty(STDIN_FILENO))
            return Say(stderr, "--import: \"" + shared.name + "\" is already there; nothing was imported (--replace replaces it)");
        std::printf("vexilla: \"%s\" is already there. Replace it? [y/N] ", vx::PrintableLine(shared.name).c_str());
        // The question has no newline at its end, so it could sit in the buffer while getline
        // already waits.
        std::fflush(stdout);
        std::string answer;
        std::getline(std::cin, answer);
        // Only y, Y and yes count as consent. End of input leaves the answer empty and so means
        // no.
        if (answer != "y" && answer != "Y" && answer != "yes") return Say(stderr, "--import: nothing was imported");
        replace = true;
    }
    if (vx::Status st = SharedBattle::Import(data, shared, replace); !st) return Say(stderr, "--import: " + st.error());
    return Say(stdout, "imported \"" + shared.name + "\" as " + (data.Root() / SharedBattle::ImportedFile(shared)).string());
}

}  // namespace

vx::AppHooks MakeGameHooks() {
    vx::AppHooks hooks;
    // --level LevelN [--side romans|barbarians]: starts that campaign level in its scene.
    // --language CODE: the stored language, set before the run as the language menu would.
    static std::string level, side;
    // -1 means no language was asked for; 0 cannot serve for that, as it is a valid index.
    static int language = -1;
    // Returns 0 for an option that is not the game's, -1 with err set for a bad one, and otherwise
    // the number of arguments used, the option included: 1 for --replace, 2 for --level Level3, 3
    // for --export NAME FILE.
    hooks.parseOption = [](int argc, char** argv, int i, std::string& err) {
        const std::string a = argv[i];
        if (a == "--export" || a == "--export-replay" || a == "--import" || a == "--replace") {
            ShareCommand& c = Command();
            if (a == "--replace") {
                // Only a flag, so it may stand before or after --import.
                c.replace = true;
                return 1;
            }
            const int values = a == "--import" ? 1 : 2;
            // A value that begins with "--" is taken for the next option, so "--export --json out"
            // is refused and does not look for a battle called --json.
            for (int k = 1; k <= values; ++k)
                if (i + k >= argc || argv[i + k][0] == '\0' || std::string(argv[i + k]).rfind("--", 0) == 0) {
                    err = "option " + a + (values == 1 ? " needs a file" : " needs a name and a file");
                    return -1;
                }
            if (!c.what.empty()) {
                err = "one of --export, --export-replay and --import at a time";
                return -1;
            }
            c.what = a;
            if (values == 2) c.name = argv[i + 1];
            // The file is the last value: argument i + 1 for --import, i + 2 for the two exports.
            c.file = argv[i + values];
            return values + 1;
        }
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
            // The language is checked right here, while a level or side is only stored and gets
            // checked in beforeStart. If an option is repeated, the last one counts.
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
        {"--export NAME FILE", "write the saved sandbox battle NAME (with its terrain and weather) to FILE and exit"},
        {"--export-replay NAME FILE", "write the replay NAME of Replays/ to FILE and exit"},
        {"--import FILE", "add a shared battle or replay to the save list under its own name and exit"},
        {"--replace", "with --import: replace a battle or replay of the same name"},
    };
    // Returns -1 when there is no command to run, otherwise the command's exit code.
    hooks.command = [](const vx::AppOptions&) {
        const ShareCommand& c = Command();
        if (c.what.empty()) {
            if (c.replace) return Say(stderr, "--replace needs --import");
            return -1;
        }
        return RunShareCommand(c);
    };
    // Settles the start scene and the stored values before the run; false with err set refuses the
    // start. There are three ways through: the barracks, a campaign level, and any other scene,
    // with the lobby as the default.
    hooks.beforeStart = [](vx::AppOptions& options, std::string& err) {
        if (language >= 0) {
            // Loaded first because Save writes the stored values back: without it, progress
            // already on disk could be overwritten by the values in memory.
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
        // Tested only now because --scene may have supplied a level above, which makes --side
        // valid.
        if (!side.empty() && start.empty() && !barracks) {
            err = "--side needs --level (or --scene of a campaign map or the barracks)";
            return false;
        }
        if (barracks) {
            SaveGame::Load();
            if (side == "romans" || side == "barbarians") {
                // Without --side neither branch is taken and the faction just loaded stays.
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
            // A level without --side is played as the Romans, whatever side was stored.
            // StartCampaignLevel also reports the scene the level belongs to.
            if (!StartCampaignLevel(start, side.empty() ? "romans" : side, err, &scene)) return false;
            // A --scene that disagrees with --level is an error; neither option silently wins over
            // the other.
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
    // SavedValues are static and outlive a scene, so a further run in the same process has to put
    // them back to their initial values.
    hooks.resetRun = [] { SavedValues::ResetToInitialValues(); };
    hooks.reportFields.push_back(FillBattleReport);
    hooks.reportFields.push_back(FillGuidanceReport);
    hooks.reportFields.push_back(FillMenuReport);
    hooks.reportFields.push_back(FillSandboxReport);
    return hooks;
}
