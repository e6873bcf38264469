// RunJournal: what a run needs to be run again - how it was started and every input event it
// applied, frame by frame. The app keeps it as it runs; a game saves it (a replay) and hands it
// back to a later run as a script with the same start.
// - Events are kept as script items (ScriptPlayer::FormatEvent) timed half a frame before the
//   end of the frame that applied them, so a fixed-frame run fed them back sees each one in the
//   same frame.
// - Only fixed-frame runs (headless, --frames, --script) repeat exactly; a run in a window
//   follows the clock and is replayed at fixed frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct RunJournal {
    uint64_t seed = 1;
    std::string scene;                         // --scene as given (empty: the app's default)
    std::vector<std::string> startArguments;   // the game's own options as given ("--level", "Level2")
    float frameTime = 1.0f / 60.0f;
    bool fixedFrames = true;
    int width = 1280, height = 720;
    int64_t frames = 0;                        // frames run so far
    std::vector<std::string> events;           // script items in order
};

// The journal of the running app (empty outside the app's run); the app keeps it.
RunJournal& CurrentRunJournal();

}  // namespace vx
