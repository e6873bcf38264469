/*
 * Steps the saved daytime, fog and rain values round in a ring and shows them on three texts. Each
 * button handler changes its value in SavedValues first and then calls SetScene, which runs the
 * base class's SetScene before the texts are filled from the same values.
 */
#include "game/sandbox/SandboxWeatherManager.h"

#include "engine/ui/Graphic.h"
#include "game/core/SavedValues.h"

namespace {
constexpr int32_t kDaytimes = 4;
constexpr int32_t kLevels = 5;
}  // namespace

void SandboxWeatherManager::ChangeDayTime() {
    SavedValues::_LevelDayTime += 1;
    if (SavedValues::_LevelDayTime >= kDaytimes) SavedValues::_LevelDayTime = 0;
    SetScene();
}

void SandboxWeatherManager::ChangeFogLevel() {
    SavedValues::_LevelFog += 1;
    if (SavedValues::_LevelFog >= kLevels) SavedValues::_LevelFog = 0;
    SetScene();
}

void SandboxWeatherManager::ChangeRainLevel() {
    SavedValues::_LevelRain += 1;
    if (SavedValues::_LevelRain >= kLevels) SavedValues::_LevelRain = 0;
    SetScene();
}

void SandboxWeatherManager::SetScene() {
    WeatherManager::SetScene();
    UpdateTexts();
}

namespace {
void SetText(const vx::Ref<vx::Text>& text, const std::string& value) {
    if (vx::Text* t = text.Get()) t->text = value;
}
}  // namespace

void SandboxWeatherManager::UpdateTexts() {
    const int32_t day = SavedValues::_LevelDayTime;
    // A daytime outside 0..3 would index past the four word lists, so the old word is left
    // standing.
    if (day >= 0 && day < kDaytimes) {
        const std::vector<std::string>& words = _DayTimeLocalizedWords[static_cast<size_t>(day)];
        // A negative language counts as 0, and one past the end takes the first word: language 7
        // with three words shows words[0].
        const size_t language = static_cast<size_t>(SavedValues::_Language < 0 ? 0 : SavedValues::_Language);
        if (!words.empty()) SetText(_DayTimeText, language < words.size() ? words[language] : words.front());
    }
    if (const char* fog = LevelText(SavedValues::_LevelFog)) SetText(_FogText, fog);
    if (const char* rain = LevelText(SavedValues::_LevelRain)) SetText(_RainText, rain);
}
