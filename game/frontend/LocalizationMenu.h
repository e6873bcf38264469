#pragma once
// LocalizationMenu: the language choice of the very first start. Each of the fourteen language
// buttons passes its language index; choosing stores it at once, hides the language panel,
// shows the main menu and plays the click. The menu's shared records take the new language's
// texts at once (MainMenuManager).
//
// Language indices: 0 English, 1 French, 2 German, 3 Polish, 4 Spanish, 5 Italian,
// 6 Japanese, 7 Czech, 8 Korean, 9 Chinese, 10 Hindi, 11 Arabic, 12 Turkish, 13 Russian.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>

class LocalizationMenu : public vx::Behaviour {
    VX_OPERATIONS(LocalizationMenu, vx::Behaviour, VX_OP_INT(SetLocalizationLanguage))

    static constexpr int32_t kLanguageCount = 14;
    // Each language's name in itself, by language index.
    static const char* const kLanguageNames[kLanguageCount];

    vx::ObjectRef _LocalizationMenuCanvas;  // the language panel
    vx::ObjectRef _MainMenuCanvas;          // the main menu panel

    // Bound to the language buttons.
    void SetLocalizationLanguage(int pLanguage);
};
