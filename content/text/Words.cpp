/*
 * Reads the per-language word tables, joins them with the unit records' words into one map by key,
 * and puts localized words and fonts on text elements. RegisterWords has to succeed first: it
 * fills the shared tables and hands the joined map to the WordTable. Localize then looks its key
 * up there, while EnsureFontsSetup copies fonts and size percentages from the shared tables.
 * Loading errors travel back as a status, but a key that is not found later is logged.
 */
#include "content/text/Words.h"

#include "content/ArmyData.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Json.h"
#include "engine/ui/Graphic.h"

#include <filesystem>

namespace content {
namespace {

// Built on first use, so no other static's start-up order matters. Until RegisterWords has filled
// it, each entry holds an empty font and 100 percent.
std::array<LanguageTable, kLanguageCount>& Tables() {
    static std::array<LanguageTable, kLanguageCount> tables;
    return tables;
}

// A null `english` means this table defines the keys, so the comparisons are skipped. On failure
// `out` may be partly filled, so the caller has to discard it.
vx::Status LoadOne(const std::filesystem::path& file, const LanguageTable* english, LanguageTable& out) {
    vx::JsonDocument doc;
    if (vx::Status s = vx::JsonDocument::Load(file, doc); !s) return s;
    vx::JsonRecord rec(doc, "");
    rec.String("font", out.font);
    rec.Int("text_size_percent", out.textSizePercent);
    rec.OnlyFields({"font", "text_size_percent", "texts"});
    // Both limits are allowed: 25 and 400 pass, 24 and 401 fail.
    if (rec.ok() && (out.textSizePercent < 25 || out.textSizePercent > 400))
        rec.Fail("text_size_percent", "must be between 25 and 400");
    vx::JsonRecord texts = rec.Child("texts");
    if (!rec.ok()) return rec.status();
    const vx::JsonValue object = doc.At("/texts");
    for (const std::string& key : object.Keys()) {
        std::string text;
        if (!texts.String(key, text)) return texts.status();
        if (text.empty()) {
            texts.Fail(key, "is empty");
            return texts.status();
        }
        // Together with the loop further down this makes the key sets equal: here a key that
        // English lacks is refused, there a key that English has and this table lacks.
        if (english != nullptr && english->texts.count(key) == 0) {
            texts.Fail(key, "is no key of the English table");
            return texts.status();
        }
        out.texts[key] = std::move(text);
    }
    if (english != nullptr)
        for (const auto& [key, text] : english->texts)
            if (out.texts.count(key) == 0) {
                rec.Fail("texts", "has no text for \"" + key + "\"");
                return rec.status();
            }
    return vx::Status::Ok();
}

}  // namespace

vx::Status LoadWordTables(const std::string& dir, std::array<LanguageTable, kLanguageCount>& out) {
    // Filled locally and moved out only after the last file has passed, so a failure leaves the
    // caller's tables as they were.
    std::array<LanguageTable, kLanguageCount> tables;
    for (int i = 0; i < kLanguageCount; ++i) {
        const std::filesystem::path file = std::filesystem::path(dir) / (std::string(kLanguageCodes[size_t(i)]) + ".json");
        // Index 0 is the English table; it is complete before any other language is checked
        // against it.
        if (vx::Status s = LoadOne(file, i == 0 ? nullptr : &tables[0], tables[size_t(i)]); !s) return s;
    }
    out = std::move(tables);
    return vx::Status::Ok();
}

const std::array<LanguageTable, kLanguageCount>& BuiltInTables() { return Tables(); }

bool RegisterWords(std::string& error) {
    // Set only at the very end, so a failed call can be tried again, while calls after a success
    // return at once.
    static bool done = false;
    if (done) return true;
    if (vx::Status s = LoadWordTables(std::string(VX_CONTENT_DIR) + "/texts", Tables()); !s) {
        error = "word tables: " + s.error();
        return false;
    }
    // Turns the tables around, from language then key to key then language, so one lookup yields a
    // word in every language.
    std::map<std::string, LanguageTexts> words;
    for (int i = 0; i < kLanguageCount; ++i)
        for (const auto& [key, text] : Tables()[size_t(i)].texts) words[key][size_t(i)] = text;
    ArmyData& armies = ArmyData::Default();
    for (const Ranks& unit : armies.Units()) {
        const std::string& id = armies.UnitId(&unit);
        // A unit's entry replaces any table text under the same key. Both references stay valid
        // because inserting into a std::map does not move its elements.
        LanguageTexts& name = words["unit." + id + ".name"];
        LanguageTexts& benefits = words["unit." + id + ".benefits"];
        for (size_t i = 0; i < size_t(kLanguageCount); ++i) {
            // A short list falls back to the plain name: with three localized names, slots 0 to 2
            // take those and the rest take _Name.
            name[i] = i < unit._LocalizedNames.size() ? unit._LocalizedNames[i] : unit._Name;
            benefits[i] = i < unit._LocalizedBenefits.size() ? unit._LocalizedBenefits[i] : unit._Benefits;
        }
    }
    WordTable::Set(std::move(words));
    done = true;
    return true;
}

void EnsureFontsSetup(vx::Scene& scene) {
    if (FontsSetup::_I) return;
    auto* fonts = scene.CreateObject("FontsSetup")->AddComponent<FontsSetup>();
    FontsSetup::_I = fonts;  // at once: inside a scene build its Awake comes later
    for (int i = 0; i < kLanguageCount; ++i) {
        fonts->Font(i) = Tables()[size_t(i)].font;
        fonts->TextSizePercent(i) = Tables()[size_t(i)].textSizePercent;
    }
}

// The empty list also clears arguments left on the element by an earlier call.
vx::Text* Localize(vx::Text* text, std::string_view key) { return Localize(text, key, {}); }

vx::Text* Localize(vx::Text* text, std::string_view key, std::vector<std::string> arguments) {
    if (text == nullptr) return nullptr;
    const LanguageTexts* words = WordTable::Find(key);
    // An unknown key is shown as the text itself, so the gap is visible on screen; no
    // LocalizationText is added.
    if (words == nullptr) {
        VX_ERROR("no localized text for key \"" << key << "\" (" << text->GetGameObject().GetName() << ")");
        text->text = std::string(key);
        return text;
    }
    EnsureFontsSetup(text->GetGameObject().GetScene());
    auto* word = text->GetGameObject().GetComponent<LocalizationText>();
    // Reusing the component lets an element be localized again with another key without stacking a
    // second one.
    if (word == nullptr) word = text->GetGameObject().AddComponent<LocalizationText>();
    word->SetWords(*words);
    word->_Arguments = std::move(arguments);
    word->_SizeSet = false;  // the builder may have restyled the element since
    word->LocalizedWord(text);
    return text;
}

vx::Text* LocalizeFont(vx::Text* text) {
    if (text == nullptr) return nullptr;
    EnsureFontsSetup(text->GetGameObject().GetScene());
    auto* word = text->GetGameObject().GetComponent<LocalizationText>();
    if (word == nullptr) word = text->GetGameObject().AddComponent<LocalizationText>();
    word->_FontOnly = true;
    word->_SizeSet = false;
    word->LocalizedWord(text);
    return text;
}

vx::Text* LocalizeChild(vx::GameObject* object, std::string_view key, std::string_view child) {
    if (object == nullptr) return nullptr;
    vx::Transform* t = object->GetTransform().Find(std::string(child));
    // A missing child and a child without a Text end in the same error below.
    vx::Text* text = t ? t->GetGameObject().GetComponent<vx::Text>() : nullptr;
    if (text == nullptr) {
        VX_ERROR("no text \"" << child << "\" under " << object->GetName() << " for key \"" << key << "\"");
        return nullptr;
    }
    return Localize(text, key);
}

}  // namespace content
