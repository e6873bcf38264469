#pragma once
// MenuChapterController: the level selection's chapters. The campaign has two chapters of 27
// levels; the same 27 buttons show the chapter held in _Chapter (1 at every program start).
//
// - When it becomes active, and after every chapter change, every button is refreshed.
// - ChangeChapter (the chapter button): 1 becomes 2 and 2 becomes 1 (any other value stays),
//   the chapter sound plays, the buttons are refreshed.
// - With the buttons it writes the shown chapter's title, the chapter button's label (the
//   chapter it leads to) and the hint line's resting text.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {
class Text;
}
class LevelMenuButton;

class MenuChapterController : public vx::Behaviour {
    VX_OPERATIONS(MenuChapterController, vx::Behaviour, VX_OP(ChangeChapter))

    static constexpr int32_t kLevelsPerChapter = 27;
    static constexpr int32_t kChapterCount = 2;

    std::vector<vx::Ref<LevelMenuButton>> _LevelMenuButtons;
    vx::Ref<vx::Text> _ChapterText;                 // the shown chapter's title
    std::vector<std::string> _ChapterTitles;        // per chapter, from chapter 1 (word keys or texts)
    vx::Ref<vx::Text> _ChapterButtonText;           // the chapter button's label
    std::vector<std::string> _ChapterButtonLabels;  // per shown chapter: where the button leads
    vx::Ref<vx::Text> _HintText;                    // the hint line; may be empty

    // Refreshes every button, the title, the button's label and the hint line.
    void UpdateChapter();
    // Bound to the chapter button.
    void ChangeChapter();

    // Makes the level selection show the chapter of campaign level `level` (levels past the
    // last show the last chapter); a level below 1 leaves _Chapter as it is.
    static void ShowChapterOfLevel(int32_t level);

    void OnEnable() override;
};
