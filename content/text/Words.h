#pragma once
// The game's words: one word table per language under content/data/texts/<code>.json, loaded
// once into the WordTable, and helpers that put a localized word on a built text element.
//
// A word table holds the language's font family ("" = the element's own), its text size
// percentage and "texts": key -> text. The English table names every key; every other table
// must hold the same keys, none empty. The unit records' names and benefits (units.json) join
// the table as "unit.<id>.name" and "unit.<id>.benefits".

#include "engine/platform/Status.h"
#include "game/frontend/Localization.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class GameObject;
class Scene;
class Text;
}  // namespace vx

namespace content {

// A language's table as read: its font, size percentage and words.
struct LanguageTable {
    std::string font;
    int32_t textSizePercent = 100;
    std::map<std::string, std::string> texts;
};

// Reads the fourteen word tables from `dir` (en.json first, it defines the keys). Errors name
// file, line and field.
vx::Status LoadWordTables(const std::string& dir, std::array<LanguageTable, kLanguageCount>& out);

// Loads the built-in word tables and the unit records' words into the WordTable (once).
bool RegisterWords(std::string& error);
// The built-in tables as read (fonts and percentages); valid after RegisterWords.
const std::array<LanguageTable, kLanguageCount>& BuiltInTables();

// The run's font table, created in `scene` and kept across loads when there is none yet.
void EnsureFontsSetup(vx::Scene& scene);
// Gives the text element the word of `key` in every language (a LocalizationText on its
// object) and writes the current one. Returns the element.
vx::Text* Localize(vx::Text* text, std::string_view key);
// The same for a word with "{0}", "{1}", ... placeholders, filled with `arguments`.
vx::Text* Localize(vx::Text* text, std::string_view key, std::vector<std::string> arguments);
// The same for the element's child text "Text" (buttons made by UiBuilder::CreateButton).
vx::Text* LocalizeChild(vx::GameObject* object, std::string_view key, std::string_view child = "Text");
// For an element whose text a screen writes: only the current language's font, size and
// alignment (and the width fitting whenever the text changes).
vx::Text* LocalizeFont(vx::Text* text);

}  // namespace content
