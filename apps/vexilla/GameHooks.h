// The game's part of a run: its options (--level, --side), the start scene they choose and its
// fields of the run report. Shared by the game and by the simulator's replays, so a replay
// starts exactly as the battle it records did.
#pragma once

#include "engine/app/App.h"

vx::AppHooks MakeGameHooks();
