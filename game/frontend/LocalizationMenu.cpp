/*
 * Applies a language choice in one call. The index is stored and saved first, because the shared
 * records and the scene's words are then rewritten from the stored value, not from the argument.
 */
#include "game/frontend/LocalizationMenu.h"

#include "engine/core/Scene.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/Localization.h"
#include "game/frontend/MainMenuManager.h"

const char* const LocalizationMenu::kLanguageNames[kLanguageCount] = {
    "English", "Français", "Deutsch", "Polski",   "Español", "Italiano", "日本語",
    "Čeština", "한국어",   "中文",    "हिन्दी", "العربية", "Türkçe",   "Русский",
};

void LocalizationMenu::SetLocalizationLanguage(int pLanguage) {
    SavedValues::_Language = pLanguage;
    SaveGame::Save();
    if (vx::GameObject* panel = _LocalizationMenuCanvas.Get()) panel->SetActive(false);
    if (vx::GameObject* main = _MainMenuCanvas.Get()) main->SetActive(true);
    // A manager that was already active gets no OnEnable from the panel switch above, so its
    // records are refreshed by this direct call.
    if (MainMenuManager* records = GetScene().FindObjectOfType<MainMenuManager>()) records->ApplyLanguage();
    // The screen's words take the new language at once, shown or not.
    for (LocalizationText* word : GetScene().FindObjectsOfType<LocalizationText>(true)) word->UpdateText();
    const GameController* hub = GameController::_I.Get();
    // Without a hub or an audio manager the choice still takes effect, just without the click.
    if (const AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr)
        AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition(), GetTransform().GetRotation());
}
