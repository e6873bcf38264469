/*
 * Puts texts into the chosen language and adapts font, size, alignment, scale and position to it.
 * CurrentLanguage turns the saved setting into an index, and the rest works from that: WordTable
 * finds words by key, while LocalizationText writes its own words into a text element with the
 * font and size percent of the FontsSetup in _I. Nothing here watches the setting, so after a
 * change the update methods must be called or the objects reactivated. The per-language fields are
 * reached through tables in index order, which must agree with kLanguageCodes.
 */
#include "game/frontend/Localization.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// Built on first use, so it exists even when another static initialiser asks for a word.
std::map<std::string, LanguageTexts>& Table() {
    static std::map<std::string, LanguageTexts> table;
    return table;
}

// "Noto Sans:bold" -> ":bold"; "" without a weight.
std::string StyleOf(const std::string& font) {
    const size_t colon = font.find(':');
    return colon == std::string::npos ? std::string() : font.substr(colon);
}

}  // namespace

int LanguageIndex(std::string_view code) {
    for (int i = 0; i < kLanguageCount; ++i)
        if (code == kLanguageCodes[size_t(i)]) return i;
    return -1;
}

std::string LanguageCodeList() {
    std::string list;
    for (const char* code : kLanguageCodes) list += (list.empty() ? "" : " ") + std::string(code);
    return list;
}

// A saved value outside the range gives -1, and the callers differ in what they make of it: table
// words fall back to index 0, records to their own name or benefits, and text elements stay as
// they are.
int CurrentLanguage() {
    const int l = SavedValues::_Language;
    return l >= 0 && l < kLanguageCount ? l : -1;
}

// Index 11 is Arabic, the place of _ArabianFont in the table of fonts below.
bool IsRightToLeft(int language) { return language == 11; }

// ---- WordTable ---------------------------------------------------------------------------------

void WordTable::Set(std::map<std::string, LanguageTexts> words) { Table() = std::move(words); }

const std::map<std::string, LanguageTexts>& WordTable::All() { return Table(); }

// The pointer leads into the shared table and must not be kept across a Set, which replaces the
// contents.
const LanguageTexts* WordTable::Find(std::string_view key) {
    auto it = Table().find(std::string(key));
    return it == Table().end() ? nullptr : &it->second;
}

std::string WordTable::Word(std::string_view key) {
    if (const LanguageTexts* texts = Find(key)) {
        const int l = CurrentLanguage();
        return (*texts)[size_t(l < 0 ? 0 : l)];
    }
    // Each missing key is logged once, however often it is asked for, and the key itself stands in
    // for the word.
    static std::set<std::string> reported;
    if (reported.insert(std::string(key)).second) VX_ERROR("no localized text for key \"" << key << "\"");
    return std::string(key);
}

std::string WordTable::Format(std::string_view key, const std::vector<std::string>& args) {
    return FormatWord(Word(key), args);
}

// Replaces each mark by the argument with that index: "Level {0}: win {1}" with 5 and 4 gives
// "Level 5: win 4". A mark without an argument stays in the text.
std::string FormatWord(std::string text, const std::vector<std::string>& args) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string mark = "{" + std::to_string(i) + "}";
        // The search goes on behind the inserted argument, so an argument that contains its own
        // mark cannot loop forever.
        for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + args[i].size()))
            text.replace(at, mark.size(), args[i]);
    }
    return text;
}

const char* WordTable::PluralForm(int language, int64_t n) {
    // tens holds the last two digits, not the tens digit: 112 gives tens 12 and units 2.
    const int64_t a = n < 0 ? -n : n, tens = a % 100, units = a % 10;
    const char* code = kLanguageCodes[size_t(std::clamp(language, 0, kLanguageCount - 1))];
    const std::string_view c(code);
    // In Polish only 1 itself is "one", so 21 is "many"; 22 is "few", but 12 is "many".
    if (c == "pl") return a == 1 ? "one" : units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? "few" : "many";
    if (c == "cs") return a == 1 ? "one" : a >= 2 && a <= 4 ? "few" : "many";
    if (c == "ru") {
        // Russian goes by the last digit except for 11 to 14: 21 is "one", 22 "few", 25 and 112
        // "many".
        if (units == 1 && tens != 11) return "one";
        return units >= 2 && units <= 4 && (tens < 12 || tens > 14) ? "few" : "many";
    }
    // Here 0 takes the singular as well, unlike in the default below.
    if (c == "fr" || c == "hi") return a <= 1 ? "one" : "many";
    if (c == "ja" || c == "ko" || c == "zh" || c == "tr") return "many";
    return a == 1 ? "one" : "many";
}

std::string WordTable::Plural(std::string_view base, int64_t n) {
    const int l = CurrentLanguage();
    // A base of "days" with n = 2 in Polish looks up "days.few" and fills {0} with 2. Without a
    // valid language both the form and the word come from index 0, so they still match.
    return Format(std::string(base) + "." + PluralForm(l < 0 ? 0 : l, n), {std::to_string(n)});
}

std::string LocalizedName(const Ranks& record) {
    const int l = CurrentLanguage();
    // A list too short for the language, or an empty entry in it, falls back to the record's own
    // name.
    if (l >= 0 && size_t(l) < record._LocalizedNames.size() && !record._LocalizedNames[size_t(l)].empty())
        return record._LocalizedNames[size_t(l)];
    return record._Name;
}

std::string LocalizedBenefits(const Ranks& record) {
    const int l = CurrentLanguage();
    if (l >= 0 && size_t(l) < record._LocalizedBenefits.size() && !record._LocalizedBenefits[size_t(l)].empty())
        return record._LocalizedBenefits[size_t(l)];
    return record._Benefits;
}

// ---- FontsSetup ----------------------------------------------------------------------------------

std::string& FontsSetup::Font(int language) {
    static std::string FontsSetup::*const fields[kLanguageCount] = {
        &FontsSetup::_EnglishFont,  &FontsSetup::_FrenchFont,   &FontsSetup::_GermanFont,  &FontsSetup::_PolskiFont,
        &FontsSetup::_SpanishFont,  &FontsSetup::_ItalianoFont, &FontsSetup::_JapaneseFont, &FontsSetup::_CzechFont,
        &FontsSetup::_KoreanFont,   &FontsSetup::_ChineseFont,  &FontsSetup::_HindiFont,   &FontsSetup::_ArabianFont,
        &FontsSetup::_TurkishFont,  &FontsSetup::_RussianFont};
    // The clamp turns -1 into the first entry and an index past the end into the last.
    return this->*fields[std::clamp(language, 0, kLanguageCount - 1)];
}

int32_t& FontsSetup::TextSizePercent(int language) {
    static int32_t FontsSetup::*const fields[kLanguageCount] = {
        &FontsSetup::_EnglishTextSizePercent,  &FontsSetup::_FrenchTextSizePercent,
        &FontsSetup::_GermanTextSizePercent,   &FontsSetup::_PolskiTextSizePercent,
        &FontsSetup::_SpanishTextSizePercent,  &FontsSetup::_ItalianoTextSizePercent,
        &FontsSetup::_JapaneseTextSizePercent, &FontsSetup::_CzechTextSizePercent,
        &FontsSetup::_KoreanTextSizePercent,   &FontsSetup::_ChineseTextSizePercent,
        &FontsSetup::_HindiTextSizePercent,    &FontsSetup::_ArabianTextSizePercent,
        &FontsSetup::_TurkishTextSizePercent,  &FontsSetup::_RussianTextSizePercent};
    return this->*fields[std::clamp(language, 0, kLanguageCount - 1)];
}

std::string FontsSetup::FontFor(int language, const std::string& defaultFont) {
    const std::string& family = Font(language);
    // An empty field keeps the element's own font. A family without a weight takes over the
    // default's: "Noto Sans" with the default "Serif:bold" gives "Noto Sans:bold", whereas "Noto
    // Sans:medium" is used as it stands.
    if (family.empty()) return defaultFont;
    if (family.find(':') != std::string::npos) return family;
    return family + StyleOf(defaultFont);
}

void FontsSetup::Awake() {
    // The first instance stays in charge; one that wakes later leaves _I alone and does not ask to
    // be kept.
    if (_I && _I.Get() != this) return;
    _I = this;
    GetScene().KeepAcrossLoads(&GetGameObject());
}

void FontsSetup::OnDestroy() {
    // A second instance going away must not clear the reference to the one in use.
    if (_I.Get() == this) _I = nullptr;
}

// ---- LocalizationText ----------------------------------------------------------------------------

std::string& LocalizationText::Word(int language) {
    static std::string LocalizationText::*const fields[kLanguageCount] = {
        &LocalizationText::_EnglishText,  &LocalizationText::_FrenchText,   &LocalizationText::_GermanText,
        &LocalizationText::_PolskiText,   &LocalizationText::_SpanishText,  &LocalizationText::_ItalianoText,
        &LocalizationText::_JapaneseText, &LocalizationText::_CzechText,    &LocalizationText::_KoreanText,
        &LocalizationText::_ChineseText,  &LocalizationText::_HindiText,    &LocalizationText::_ArabianText,
        &LocalizationText::_TurkishText,  &LocalizationText::_RussianText};
    return this->*fields[std::clamp(language, 0, kLanguageCount - 1)];
}

void LocalizationText::SetWords(const LanguageTexts& words) {
    for (int i = 0; i < kLanguageCount; ++i) Word(i) = words[size_t(i)];
}

// Records the element's own size, font and alignment before UpdateText overwrites them. The flags
// make this happen once per element: reading again would pick up values already adapted, and the
// size percent would apply on top of itself.
void LocalizationText::TakeDefaults() {
    if (!_Text) _Text = GetGameObject().GetComponent<vx::Text>();
    vx::Text* t = _Text.Get();
    if (t == nullptr) return;
    if (!_ManualSize && !_SizeSet) {
        _DefaultTextSize = t->fontSize;
        _DefaultFont = t->font;
        _SizeSet = true;
    }
    // With _ManualSize the block above is skipped, so the font is taken here if none was set.
    if (_DefaultFont.empty()) _DefaultFont = t->font;
    if (!alignmentTaken_) {
        defaultAlignment_ = static_cast<uint8_t>(t->alignment);
        alignmentTaken_ = true;
    }
}

void LocalizationText::Awake() {
    TakeDefaults();
    UpdateText();
}

// Catches up with a language chosen while the object was inactive.
void LocalizationText::OnEnable() { UpdateText(); }

void LocalizationText::UpdateText() {
    TakeDefaults();
    vx::Text* t = _Text.Get();
    if (t == nullptr) return;
    const int language = CurrentLanguage();
    if (language < 0) return;
    // With _FontOnly the element keeps the words it has and only its look is adapted.
    if (!_FontOnly) t->text = _Arguments.empty() ? Word(language) : FormatWord(Word(language), _Arguments);
    FontsSetup* fonts = FontsSetup::_I.Get();
    // 80 percent of a default size of 30 gives 24; without a FontsSetup the default size stays.
    const int percent = fonts ? fonts->TextSizePercent(language) : 100;
    // Nearest integer, a half to the even neighbour.
    int size = static_cast<int>(std::nearbyint(double(percent) * 0.01 * double(_DefaultTextSize)));
    // A word all in ASCII (a name, a number) keeps the element's own font.
    const bool latin = !_FontOnly && std::all_of(t->text.begin(), t->text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    // An empty text counts as ASCII too. With _FontOnly the ASCII test is off, so even a plain
    // number gets the language's font.
    t->font = fonts && !_OwnFont && !latin ? fonts->FontFor(language, _DefaultFont) : _DefaultFont;
    // A percent of 0 would give size 0, so 1 is the least.
    t->fontSize = std::max(size, 1);

    // Right to left: a text set against the left edge goes to the right edge, and back.
    auto alignment = static_cast<vx::TextAnchor>(defaultAlignment_);
    // Starts from the recorded alignment, not the current one, so repeated updates do not flip the
    // text back and forth. Centred texts keep their anchor.
    if (IsRightToLeft(language)) {
        switch (alignment) {
            case vx::TextAnchor::UpperLeft: alignment = vx::TextAnchor::UpperRight; break;
            case vx::TextAnchor::MiddleLeft: alignment = vx::TextAnchor::MiddleRight; break;
            case vx::TextAnchor::LowerLeft: alignment = vx::TextAnchor::LowerRight; break;
            case vx::TextAnchor::UpperRight: alignment = vx::TextAnchor::UpperLeft; break;
            case vx::TextAnchor::MiddleRight: alignment = vx::TextAnchor::MiddleLeft; break;
            case vx::TextAnchor::LowerRight: alignment = vx::TextAnchor::LowerLeft; break;
            default: break;
        }
    }
    t->alignment = alignment;

    // Noted before FitWidth shrinks the text, because both the lower bound there and the refit in
    // LateUpdate start from the full size.
    languageSize_ = t->fontSize;
    FitWidth(*t);
}

// The text may be changed after UpdateText. It is then fitted again from the full language size,
// so a shorter text grows back; fitted_ spares an unchanged text the measuring in each frame.
void LocalizationText::LateUpdate() {
    if (vx::Text* t = _Text.Get(); t != nullptr && _FitWidth && t->text != fitted_ && languageSize_ > 0) {
        t->fontSize = languageSize_;
        FitWidth(*t);
    }
}

// A single-line text wider than its fixed box is drawn smaller until it fits (at least at half
// the language's size).
void LocalizationText::FitWidth(vx::Text& t) {
    // Noted before the early returns, so a text that cannot be fitted is not tried again until it
    // changes.
    fitted_ = t.text;
    if (!_FitWidth || t.text.empty()) return;
    const vx::RectTransform* rect = t.GetGameObject().GetComponent<vx::RectTransform>();
    // With equal anchors sizeDelta.x is the width itself; with anchors apart the box stretches
    // with its parent and there is no fixed width to fit.
    if (rect == nullptr || rect->anchorMin.x != rect->anchorMax.x || rect->sizeDelta.x <= 0.0f) return;
    const int smallest = std::max(languageSize_ / 2, 1);
    if (!t.wrap) {
        const float room = rect->sizeDelta.x * 0.94f;
        // Widths do not scale exactly with the size (hinting), so a step or two more may be needed.
        for (int step = 0; step < 8 && t.fontSize > smallest; ++step) {
            const float need = t.GetPreferredSize().x;
            if (need <= room) break;
            // Scales by room over need: a box 200 wide has room 188, so size 30 with a need of 200
            // becomes floor(28.2) = 28.
            const int next = static_cast<int>(std::floor(float(t.fontSize) * room / need));
            // Takes off at least one size per step, so rounding cannot stall the loop, but does
            // not go below the smallest size.
            t.fontSize = std::max(std::min(next, t.fontSize - 1), smallest);
        }
        return;
    }
    // A wrapped text in a box of fixed height: smaller until its lines fit the height.
    if (rect->anchorMin.y != rect->anchorMax.y || rect->sizeDelta.y <= 0.0f) return;
    // Wrapping changes with the size, so the height is laid out anew for each size tried. At the
    // smallest size the loop ends even if the text is still too tall.
    const float room = rect->sizeDelta.y * 0.98f;
    while (t.fontSize > smallest && t.GetLayout(t.fontSize, rect->sizeDelta.x).height > room) --t.fontSize;
}

void LocalizationText::LocalizedWord(vx::Text* pText) {
    // Another element has its own size and alignment, so the flags are cleared and UpdateText
    // records them afresh before adapting. For the same element they must stay, as it already
    // carries adapted values.
    if (pText != _Text.Get()) {
        _Text = pText;
        _SizeSet = false;
        alignmentTaken_ = false;
    }
    UpdateText();
}

// Gives the bare word: marks such as {0} are not filled from _Arguments here, and without a valid
// language the result is empty.
std::string LocalizationText::GetLocalizedWord() {
    const int language = CurrentLanguage();
    return language < 0 ? std::string() : Word(language);
}

// ---- LocalizationScaleChanger --------------------------------------------------------------------

vx::Vec3& LocalizationScaleChanger::Offset(int language) {
    static vx::Vec3 LocalizationScaleChanger::*const fields[kLanguageCount] = {
        &LocalizationScaleChanger::_EnglishOffset,  &LocalizationScaleChanger::_FrenchOffset,
        &LocalizationScaleChanger::_GermanOffset,   &LocalizationScaleChanger::_PolskiOffset,
        &LocalizationScaleChanger::_SpanishOffset,  &LocalizationScaleChanger::_ItalianOffset,
        &LocalizationScaleChanger::_JapaneseOffset, &LocalizationScaleChanger::_CzechOffset,
        &LocalizationScaleChanger::_KoreanOffset,   &LocalizationScaleChanger::_ChineseOffset,
        &LocalizationScaleChanger::_HindiOffset,    &LocalizationScaleChanger::_ArabianOffset,
        &LocalizationScaleChanger::_TurkishOffset,  &LocalizationScaleChanger::_RussianOffset};
    return this->*fields[std::clamp(language, 0, kLanguageCount - 1)];
}

void LocalizationScaleChanger::Awake() {
    if (!_ElementRect) _ElementRect = GetGameObject().GetComponent<vx::RectTransform>();
    if (vx::RectTransform* rect = _ElementRect.Get()) {
        _DefaultScale = rect->GetGameObject().GetTransform().GetLocalScale();
        taken_ = true;
    }
    UpdateScale();
}

void LocalizationScaleChanger::OnEnable() { UpdateScale(); }

void LocalizationScaleChanger::UpdateScale() {
    vx::RectTransform* rect = _ElementRect.Get();
    const int language = CurrentLanguage();
    if (rect == nullptr || language < 0) return;
    // Covers an update that comes before Awake, or an element reference set later. The default has
    // to be read before the first scale is written, or the changed scale would pass for it.
    if (!taken_) {
        _DefaultScale = rect->GetGameObject().GetTransform().GetLocalScale();
        taken_ = true;
    }
    const vx::Vec3 v = Offset(language);
    // The offset is a whole scale that replaces the default and is not added to it: (0.8, 0.8, 1)
    // is set as it stands, while (0, 0, 0) brings the default back.
    const bool zero = v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
    rect->GetGameObject().GetTransform().SetLocalScale(zero ? _DefaultScale : v);
}

// ---- UiOffset ------------------------------------------------------------------------------------

vx::Vec2& UiOffset::Offset(int language) {
    static vx::Vec2 UiOffset::*const fields[kLanguageCount] = {
        &UiOffset::_EnglishOffset,  &UiOffset::_FrenchOffset,  &UiOffset::_GermanOffset,   &UiOffset::_PolskiOffset,
        &UiOffset::_SpanishOffset,  &UiOffset::_ItalianOffset, &UiOffset::_JapaneseOffset, &UiOffset::_CzechOffset,
        &UiOffset::_KoreanOffset,   &UiOffset::_ChineseOffset, &UiOffset::_HindiOffset,    &UiOffset::_ArabianOffset,
        &UiOffset::_TurkishOffset,  &UiOffset::_RussianOffset};
    return this->*fields[std::clamp(language, 0, kLanguageCount - 1)];
}

void UiOffset::Start() {
    if (!_ElementRect) _ElementRect = GetGameObject().GetComponent<vx::RectTransform>();
    vx::RectTransform* rect = _ElementRect.Get();
    const int language = CurrentLanguage();
    if (rect == nullptr || language < 0) return;
    // Added to the current position, with no default kept, so a second run would shift again: x =
    // 10 with an offset of 5 becomes 15, then 20.
    rect->anchoredPosition = rect->anchoredPosition + Offset(language);
}
