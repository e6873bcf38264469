#pragma once
// MainMenuManager: carries the chosen language into the shared records. Each time it becomes
// active, every unit record's _Name and _Benefits and every information box's _Head and
// _Content become the entries of their per-language lists for _Language; a list without that
// entry leaves its text as it is. The records outlive the menu, so every later scene shows
// the language's texts.

#include "engine/core/Behaviour.h"

#include <vector>

struct Ranks;
struct InfoBox;

class MainMenuManager : public vx::Behaviour {
public:
    std::vector<Ranks*> _AllUnitsRecords;
    std::vector<InfoBox*> _InfoBoxes;

    // Copies the current language's texts (as when it becomes active).
    void ApplyLanguage();

    void OnEnable() override;
};
