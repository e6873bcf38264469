#pragma once
// Localization: every visible text in the game's fourteen languages.
//
// - The language is SavedValues::_Language, an index into kLanguageCodes (0 English .. 13
//   Russian). Any other index leaves texts as they are.
// - WordTable: the words of the whole game by key, loaded once from the content's word tables
//   (the content fills it); screens that build a text at run time ("{0}" placeholders) read it.
// - LocalizationText: on a text element's object, holds that element's word in every language
//   and writes the current one into it with the language's font and size percentage. Texts
//   too wide for their box are drawn smaller (never below half size) instead of clipping.
// - FontsSetup: the font table (one object for the whole run, FontsSetup::_I).
// - LocalizationScaleChanger / UiOffset: per-language scale or position of an element.
// - LocalizationMenu: the language panel's buttons.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/core/Operations.h"
#include "engine/math/Math.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
class Text;
class RectTransform;
}  // namespace vx

inline constexpr int kLanguageCount = 14;
inline constexpr std::array<const char*, kLanguageCount> kLanguageCodes = {
    "en", "fr", "de", "pl", "es", "it", "ja", "cs", "ko", "zh", "hi", "ar", "tr", "ru"};
using LanguageTexts = std::array<std::string, kLanguageCount>;

// The index of a language code ("ja" -> 6), or -1.
int LanguageIndex(std::string_view code);
// "en fr de ... ru", for messages.
std::string LanguageCodeList();
// The current language index when it is 0 to 13, else -1.
int CurrentLanguage();
// Whether the language is written right to left (Arabic).
bool IsRightToLeft(int language);

// ============================================================================================
// WordTable: key -> the word in every language.
// ============================================================================================
class WordTable {
public:
    static void Set(std::map<std::string, LanguageTexts> words);
    static const std::map<std::string, LanguageTexts>& All();
    // The texts of a key, or null.
    static const LanguageTexts* Find(std::string_view key);
    // The word of a key in the current language (English for an index outside 0 to 13); the
    // key itself, logged once, when the table has no such key.
    static std::string Word(std::string_view key);
    // Word(key) with "{0}", "{1}", ... replaced by the arguments.
    static std::string Format(std::string_view key, const std::vector<std::string>& args);
    // The form of "<base>.one", "<base>.few" or "<base>.many" that the current language uses
    // for the count n, with "{0}" = n.
    static std::string Plural(std::string_view base, int64_t n);
    // The plural form a language uses for n: "one", "few" or "many".
    static const char* PluralForm(int language, int64_t n);
};

// A word with "{0}", "{1}", ... replaced by the arguments.
std::string FormatWord(std::string text, const std::vector<std::string>& args);

struct Ranks;
// A unit record's name and benefits in the current language (its English ones without a list).
std::string LocalizedName(const Ranks& record);
std::string LocalizedBenefits(const Ranks& record);

// ============================================================================================
// FontsSetup: a font family and a size percentage per language. An empty font keeps the
// element's own font (with its weight); a family given here takes the element's weight
// (":bold") along.
// ============================================================================================
class FontsSetup : public vx::Behaviour {
public:
    static inline vx::Ref<FontsSetup> _I;

    std::string _EnglishFont, _FrenchFont, _GermanFont, _PolskiFont, _SpanishFont, _ItalianoFont, _JapaneseFont,
        _CzechFont, _KoreanFont, _ChineseFont, _HindiFont, _ArabianFont, _TurkishFont, _RussianFont;
    int32_t _EnglishTextSizePercent = 100, _FrenchTextSizePercent = 100, _GermanTextSizePercent = 100,
            _PolskiTextSizePercent = 100, _SpanishTextSizePercent = 100, _ItalianoTextSizePercent = 100,
            _JapaneseTextSizePercent = 100, _CzechTextSizePercent = 100, _KoreanTextSizePercent = 100,
            _ChineseTextSizePercent = 100, _HindiTextSizePercent = 100, _ArabianTextSizePercent = 100,
            _TurkishTextSizePercent = 100, _RussianTextSizePercent = 100;

    // The field of a language index 0 to 13.
    std::string& Font(int language);
    int32_t& TextSizePercent(int language);
    // The font an element with `defaultFont` uses in a language.
    std::string FontFor(int language, const std::string& defaultFont);

    void Awake() override;
    void OnDestroy() override;
};

// ============================================================================================
// LocalizationText: a localized word.
// ============================================================================================
class LocalizationText : public vx::Behaviour {
    VX_OPERATIONS(LocalizationText, vx::Behaviour, VX_OP(UpdateText))
public:
    vx::Ref<vx::Text> _Text;  // where the word is written; the object's own text when empty
    std::string _EnglishText, _FrenchText, _GermanText, _PolskiText, _SpanishText, _ItalianoText, _JapaneseText,
        _CzechText, _KoreanText, _ChineseText, _HindiText, _ArabianText, _TurkishText, _RussianText;
    int32_t _DefaultTextSize = 0;
    bool _ManualSize = false;
    bool _SizeSet = false;
    std::string _DefaultFont;
    // Shrinks a text that does not fit its box (boxes of fixed size only): a single line to
    // the box's width, a wrapped text to its height; again whenever a screen writes another
    // text into it.
    bool _FitWidth = true;
    // Sets only the language's font, size and alignment: the text is written by a screen.
    bool _FontOnly = false;
    // Keeps _DefaultFont in every language (names written in their own script).
    bool _OwnFont = false;
    // Values for the word's "{0}", "{1}", ... placeholders (numbers a screen shows in it).
    std::vector<std::string> _Arguments;

    // The word field of a language index 0 to 13.
    std::string& Word(int language);
    void SetWords(const LanguageTexts& words);

    // Writes the current language's word into _Text, with font and size.
    void UpdateText();
    // Makes pText the target element, then UpdateText().
    void LocalizedWord(vx::Text* pText);
    // The current language's word ("" for an index outside 0 to 13).
    std::string GetLocalizedWord();

    void Awake() override;
    void OnEnable() override;
    void LateUpdate() override;

private:
    void TakeDefaults();
    void FitWidth(vx::Text& t);
    std::string fitted_;       // the text the size was last fitted for
    int32_t languageSize_ = 0; // the language's size before fitting
    bool alignmentTaken_ = false;
    uint8_t defaultAlignment_ = 0;
};

// ============================================================================================
// LocalizationScaleChanger: the element's scale per language (zero = the scale at creation).
// ============================================================================================
class LocalizationScaleChanger : public vx::Behaviour {
    VX_OPERATIONS(LocalizationScaleChanger, vx::Behaviour, VX_OP(UpdateScale))
public:
    vx::Ref<vx::RectTransform> _ElementRect;
    vx::Vec3 _DefaultScale{1.0f};
    vx::Vec3 _EnglishOffset{0.0f}, _FrenchOffset{0.0f}, _GermanOffset{0.0f}, _PolskiOffset{0.0f},
        _SpanishOffset{0.0f}, _ItalianOffset{0.0f}, _JapaneseOffset{0.0f}, _CzechOffset{0.0f}, _KoreanOffset{0.0f},
        _ChineseOffset{0.0f}, _HindiOffset{0.0f}, _ArabianOffset{0.0f}, _TurkishOffset{0.0f}, _RussianOffset{0.0f};

    vx::Vec3& Offset(int language);
    void UpdateScale();

    void Awake() override;
    void OnEnable() override;

private:
    bool taken_ = false;
};

// ============================================================================================
// UiOffset: moves the element once, at its start, by the current language's offset.
// ============================================================================================
class UiOffset : public vx::Behaviour {
public:
    vx::Ref<vx::RectTransform> _ElementRect;
    vx::Vec2 _EnglishOffset{0.0f}, _FrenchOffset{0.0f}, _GermanOffset{0.0f}, _PolskiOffset{0.0f},
        _SpanishOffset{0.0f}, _ItalianOffset{0.0f}, _JapaneseOffset{0.0f}, _CzechOffset{0.0f}, _KoreanOffset{0.0f},
        _ChineseOffset{0.0f}, _HindiOffset{0.0f}, _ArabianOffset{0.0f}, _TurkishOffset{0.0f}, _RussianOffset{0.0f};

    vx::Vec2& Offset(int language);
    void Start() override;
};
