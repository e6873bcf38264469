// vexilla: the game. See README for the options.
#include "apps/vexilla/GameHooks.h"
#include "content/Content.h"
#include "engine/app/App.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    std::string error;
    if (!content::RegisterContent(error)) {
        std::fprintf(stderr, "vexilla: %s\n", error.c_str());
        return 2;
    }
    return vx::RunApp(argc, argv, "vexilla", MakeGameHooks());
}
