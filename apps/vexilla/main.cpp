// vexilla: the game. See README for the options.
#include "apps/vexilla/GameHooks.h"
#include "apps/vexilla/ReplayViewer.h"
#include "content/Content.h"
#include "content/text/Words.h"
#include "engine/app/App.h"
#include "game/frontend/Localization.h"

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    if (!content::RegisterContent(error)) {
        std::fprintf(stderr, "vexilla: %s\n", error.c_str());
        return 2;
    }
    // --list-texts CODE: every localized text in that language, "key<TAB>text" a line.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--list-texts") != 0) continue;
        const int language = i + 1 < argc ? LanguageIndex(argv[i + 1]) : -1;
        if (language < 0) {
            std::fprintf(stderr, "vexilla: --list-texts needs a language code (%s)\n", LanguageCodeList().c_str());
            return 2;
        }
        for (const auto& [key, texts] : WordTable::All()) {
            std::string text = texts[size_t(language)];
            for (char& c : text)
                if (c == '\n' || c == '\t') c = ' ';
            std::printf("%s\t%s\n", key.c_str(), text.c_str());
        }
        return 0;
    }
    // --replay FILE: a kept battle played back with a timeline (its own few options).
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--replay") == 0) return RunReplayViewer(argc, argv);
    vx::AppHooks hooks = MakeGameHooks();
    hooks.optionHelp.push_back({"--replay FILE", "play a kept battle (Replays/ of the data directory) back with a timeline"});
    hooks.optionHelp.push_back({"--list-texts CODE", "print every localized text in that language (key<TAB>text) and exit"});
    return vx::RunApp(argc, argv, "vexilla", hooks);
}
