#pragma once
// The procedural clip library: every sound of the game is synthesised in code on first use
// (no binary assets). Clips are mono, 48 kHz, deterministic (the same samples every run;
// synthesis uses its own noise source, never the game's random source).
//
// Names:
//   effects  "hit", "leather_hit", "sword_swing", "arrow_draw", "arrow_release", "footstep",
//            "pop", "click", "delete", "chapter_change"
//   stings   "start_fanfare", "victory", "defeat"
//   music    "menu_music", "battle_music" (seamless loops: notes ringing past the end wrap
//            round to the start)

#include "engine/audio/AudioClip.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx {

class ClipLibrary {
public:
    // The clip of that name, synthesised on the first call and cached for the process
    // (music takes a few tens of milliseconds). Null for an unknown name.
    static AudioClipPtr Get(std::string_view name);
    // Synthesises every clip now (about a quarter second), so no first use stalls a frame;
    // call while a loading screen shows.
    static void Preload();
    // Whether `name` is a library clip.
    static bool Has(std::string_view name);
    // All library clip names, in the order listed above.
    static const std::vector<std::string>& Names();
};

}  // namespace vx
