/*
 * Keeps the level buttons, the two chapter texts and the hint in step with SavedValues::_Chapter.
 * That shared value is the only chapter state: ChangeChapter switches it and then refreshes, while
 * ShowChapterOfLevel only sets it and leaves the refresh to UpdateChapter, which also runs on
 * enabling.
 */
#include "game/frontend/MenuChapterController.h"

#include "engine/ui/Graphic.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/frontend/LevelMenuButton.h"
#include "game/frontend/Localization.h"

#include <algorithm>

namespace {
// Chapters count from 1 and entries from 0, so chapter 2 reads entry 1. A chapter without an entry
// keeps the text already shown.
void WriteEntry(const vx::Ref<vx::Text>& text, const std::vector<std::string>& entries, int32_t chapter) {
    vx::Text* t = text.Get();
    if (t == nullptr || chapter < 1 || chapter > static_cast<int32_t>(entries.size())) return;
    // An entry is a word key (in the current language) or a text as it is.
    const std::string& entry = entries[static_cast<size_t>(chapter - 1)];
    // Find is asked first because Word logs a missing key, and a plain text is a valid entry here.
    t->text = WordTable::Find(entry) != nullptr ? WordTable::Word(entry) : entry;
}
}  // namespace

void MenuChapterController::OnEnable() { UpdateChapter(); }

void MenuChapterController::UpdateChapter() {
    for (const vx::Ref<LevelMenuButton>& b : _LevelMenuButtons)
        if (LevelMenuButton* button = b.Get()) button->UpdateButton();
    WriteEntry(_ChapterText, _ChapterTitles, SavedValues::_Chapter);
    WriteEntry(_ChapterButtonText, _ChapterButtonLabels, SavedValues::_Chapter);
    if (vx::Text* hint = _HintText.Get()) hint->text = LevelMenuButton::NextBattleLine();
}

void MenuChapterController::ChangeChapter() {
    if (SavedValues::_Chapter == 1) SavedValues::_Chapter = 2;
    else if (SavedValues::_Chapter == 2) SavedValues::_Chapter = 1;
    const GameController* hub = GameController::_I.Get();
    if (AudioManager* sounds = hub ? hub->_AudioManager.Get() : nullptr) sounds->CreateChangeChapterSound();
    UpdateChapter();
}

void MenuChapterController::ShowChapterOfLevel(int32_t level) {
    if (level < 1) return;
    // Level 27 gives 26 / 27 + 1 = 1, level 28 gives 2, and level 55 would give 3 but is held at
    // 2.
    SavedValues::_Chapter = std::min((level - 1) / kLevelsPerChapter + 1, kChapterCount);
}
