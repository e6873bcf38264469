#pragma once
// The sandbox catalogue (content/data/sandbox_catalogue.json) and the templates behind it.
//
// - Soldier entries name a unit record of the game's armies: the soldier is the record's battle
//   template, its preview "<template>_Placing" a ghost of the standing figure, its panel that of
//   its army (1 Romans, 2 barbarians), and it is kept out of the water.
// - Scenery entries name a scenery kind ("Oak" for "Scenery_Oak"): the placed object is
//   "Sandbox_<kind>" (or the entry's own "template"), with the kind's mesh, a collider on the
//   layer "SandboxItem", an Item and a selection ring; its preview "<template>_Placing" a ghost
//   of the mesh. Waypoint entries carry their greeting.
// - Names and greetings are keys of the word tables (content/data/texts): a soldier's name is
//   its unit record's "unit.<id>.name", a scenery entry names its own "word".
// - The position of an entry is its identity in saved scenes: new entries are appended.

#include "engine/platform/Status.h"
#include "game/sandbox/SandboxItem.h"

#include <array>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

class ArmyData;

namespace content {

inline constexpr const char* kSandboxCatalogueFile = "sandbox_catalogue.json";

class SandboxCatalogue {
public:
    // The catalogue of the built-in data folder, read on first use; empty (with the error in
    // DefaultStatus) when the file cannot be read.
    static const SandboxCatalogue& Default();
    static const vx::Status& DefaultStatus();

    // Reads a catalogue file's text; `armies` resolves the unit records. On failure `out` is
    // left empty and the message names file, line and field.
    static vx::Status Parse(std::string_view text, const std::string& fileName, ArmyData& armies, SandboxCatalogue& out);

    // The entries in catalogue order; they live as long as this catalogue.
    std::vector<const SandboxItem*> Entries() const;
    // Scenery kind of an entry's template ("Oak" for "Sandbox_Oak"); "" for soldiers.
    const std::string& KindOf(const SandboxItem* entry) const;
    // Word key of the entry's name on its button.
    const std::string& WordOf(const SandboxItem* entry) const;
    // Whether the entry's objects greet arriving soldiers, and the word key of the greeting.
    bool IsWaypoint(const SandboxItem* entry, std::string* greetingWord = nullptr) const;
    bool IsNonScale(const SandboxItem* entry) const;

private:
    struct Extra {
        std::string kind;        // scenery kind; empty for soldiers
        std::string word;        // word key of the name
        std::string waypoint;    // word key of a waypoint entry's greeting
        bool isWaypoint = false;
        bool nonScale = false;
    };
    std::deque<SandboxItem> items_;
    std::deque<Extra> extras_;
};

// Registers the placed-object and preview templates of the default catalogue (idempotent).
// False (with the catalogue's error) when the catalogue cannot be read.
bool RegisterSandboxTemplates(std::string& error);

// Names of the sandbox's own templates.
inline constexpr const char* kPlacingSuffix = "_Placing";

}  // namespace content
