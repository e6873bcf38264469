#pragma once
// The first-person templates: one character per unit type of both armies, registered under the
// unit record's first-person template name ("FPS_Roman_Legionary", ...), and the missiles the
// characters' ranged weapons loose. Body, view, speeds, reaches, kicks, clip timings and
// missile damage come from content/data/first_person.json.
//
// A character is the capsule mover with the soldier, controller and camera-follow behaviours;
// its eye camera (the scene's main camera while first person lasts) carries the weapon camera,
// which draws only the hands layer over the view, the markers of the weapon's normal and aiming
// places, the shooting direction (along the sight, raised a little so that a shot meets the
// sight at the zeroing distance) and the weapon rig: the aim pivot, the kicked holder, the
// lagging model and under it one object per weapon - hands, weapon, their own animation state
// machine with its clips (draw, idle sway, walk bob, strike or shot and reload) and events.

#include "engine/platform/Status.h"

#include <string>
#include <string_view>

namespace content {

// Layers of the first person (named at registration): the hands drawn by the weapon camera
// only, and the character's capsule, which walks through soldiers and bodies but meets the
// ground, the scenery and the enemy's arrows.
struct FpsLayers {
    int hands;
    int character;
};
const FpsLayers& GetFpsLayers();

// Registers the first-person templates of every unit type and the missile templates
// (idempotent; after the battle templates). False with `error` naming file, line and field
// when the data cannot be read.
bool RegisterFpsTemplates(std::string& error);
// Reads the text of a first-person data file (as content/data/first_person.json) and reports
// its first problem, naming `fileName`, line and field.
vx::Status CheckFirstPersonData(std::string_view text, const std::string& fileName);

}  // namespace content
