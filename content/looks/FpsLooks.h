#pragma once
// The first-person look: the player's forearms and hands in the side's colours, and the
// weapon each unit type carries, seen from behind the eyes. Like the soldiers' looks every mesh
// is assembled from primitive shapes in code and shared by every character of a kind.
//
// Part frames (the template places and the clips move them):
//   "ArmR", "ArmL"      a forearm from the elbow at the origin along +Z, the fist at z 0.32;
//                       the weapon or shield held in that hand is part of the mesh
//   "Bow"               the bow's grip at the origin, limbs along +-Y, the string side at -Z
//   "StringTop"/"StringBottom"  half a bowstring from a limb's tip towards the nock (-Y / +Y)
//   "Arrow"             an arrow along +Z around its middle (also the bolts, smaller or larger)
//   "Stone", "Boulder"  a sling stone and an engine's boulder around their centres
//   "Crossbow"          the hand-ballista's stock along +Z from its grip at the origin
//   "CrossbowString"    its string across X
//   "Scorpio"           the bolt-thrower's frame, its track along +Z at the origin
//   "ScorpioString"     its string across X
//   "Onager"            the stone-thrower's frame, its axle at the origin
//   "ThrowArm"          its arm from the axle up along +Y, the cup at the top

#include "content/looks/Looks.h"

#include <string>
#include <string_view>
#include <vector>

namespace content::looks {

// What a first-person character holds. Melee weapons, missile weapons, the officer's spyglass
// and drum, and the two siege engines.
enum class Hands : uint8_t { Gladius, Axe, LongSword, GreatAxe, Spear, Bow, Crossbow, Sling, Spyglass, Drum,
                             Scorpio, Onager };
inline constexpr int kHandsCount = 12;

// The name of a kind as data files write it ("gladius", "bow", ...); "" outside the enumeration.
const char* HandsName(Hands hands);
// false for an unknown name.
bool HandsFromName(std::string_view name, Hands& out);

// The weapons of a unit type in the order the character carries them (the first is in hand
// when the soldier is taken over): its battle weapon, and for the commanders a second one (the
// legate's spyglass, the chieftain's war drum). Siege crews work their engine.
std::vector<Hands> HandsOfUnit(std::string_view unitId);

// The mesh of one part of a first-person weapon for a unit type (sleeves and shield in its
// side's colours); nullptr for a part the weapon has not.
vx::MeshPtr FpsPartMesh(Hands hands, std::string_view unitId, std::string_view part);

}  // namespace content::looks
