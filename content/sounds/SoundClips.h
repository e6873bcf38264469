#pragma once
// Clips of the game's sounds that the engine's clip library does not have, synthesised in
// code on first use (mono, 48 kHz, the same samples every run):
//   "dying_scream", "dying_scream_low", "dying_scream_short" (three voices), "body_fall", "march",
//   "walking_loop", "horn_call", "paper", "explosion", "cannon_wheels", "metal_hit", "drum_loop",
//   "arrow_hit"
// The two "_loop" clips repeat seamlessly.

#include "engine/audio/AudioClip.h"

#include <string_view>

namespace content {

// The clip of that name: a synthesised clip above or else a clip library clip; null when
// neither has it. Cached for the process.
vx::AudioClipPtr GetSoundClip(std::string_view name);

}  // namespace content
