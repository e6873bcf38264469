#pragma once
// Templates of the battle: one soldier template per unit type (melee or ranged by its unit
// record's stats), the arrow, the group-order markers, the blood splash and the one-shot sound
// objects of the sound table. Shapes and timings come from content/data/soldier_body.json.

#include "engine/math/Math.h"
#include "engine/platform/Status.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace content {

// Layers used by the battle (named once at registration).
struct BattleLayers {
    int soldier;      // soldiers' capsules: pointer presses
    int bodyPart;     // living soldiers' body parts: arrow hits
    int projectile;   // flying arrows
    int sandboxItem;  // sandbox scenery
};
const BattleLayers& GetBattleLayers();

// Registers every battle template (idempotent). Returns false and sets `error` (naming file,
// line and field) when the body data cannot be read.
bool RegisterBattleTemplates(std::string& error);
// Reads the text of a soldier body file (as content/data/soldier_body.json) and reports its
// first problem, naming `fileName`, line and field; the templates themselves are not touched.
vx::Status CheckSoldierBody(std::string_view text, const std::string& fileName);

// Where each body part of a soldier rests in the soldier's frame (standing, before any
// animation), from the body data: part name -> place. Empty before RegisterBattleTemplates.
std::vector<std::pair<std::string, vx::Vec3>> SoldierPartOrigins();

// Names of the shared templates.
inline constexpr const char* kArrowTemplate = "Arrow";
inline constexpr const char* kBloodTemplate = "Blood";
inline constexpr const char* kMarkerTemplate = "Marker_Move";
inline constexpr const char* kAttackMarkerTemplate = "Marker_Attack";

}  // namespace content
