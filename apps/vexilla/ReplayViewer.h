// The game's replay viewer: `vexilla --replay FILE` plays a kept battle back in a window with a
// timeline - a slider to scrub back and forth, play and pause, the game's speeds - and a free
// camera, while the battle runs exactly as it was recorded (Timeline.h).
#pragma once

#include "engine/app/Timeline.h"

#include <string>

struct Replay;

// The timeline's recording of a replay: its start options parsed as the game parses them, the
// run kept in `dataDir` (emptied at every start), in the game language `language` (0 to 13).
bool MakeReplayRecording(const Replay& replay, const std::string& dataDir, int language, const vx::AppHooks& hooks,
                         vx::TimelineRecording& out, std::string& error);

// Runs the viewer for `vexilla --replay FILE [--headless] [--frames N] [--script FILE]
// [--screenshot FILE] [--data-dir DIR]`: --script drives the viewer's own input (the replay's
// input always comes from the replay), --frames stops after that many viewer frames. Exit 0;
// 2 with one line for bad options or a bad replay file.
int RunReplayViewer(int argc, char** argv);
