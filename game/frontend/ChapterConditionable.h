#pragma once
// ChapterConditionable: keeps its object only in one chapter and/or one campaign side. When
// the object is created: with _KeepInChapter non-zero and other than _Chapter the object is
// destroyed; with _KeepInCampaign other than AnyCampaign and other than _Faction it is
// destroyed; then the behaviour removes itself.

#include "engine/core/Behaviour.h"

#include <cstdint>

class ChapterConditionable : public vx::Behaviour {
public:
    enum class Campaign : int32_t { UKCampaign = 0, USCampaign = 1, AnyCampaign = 2 };

    int32_t _KeepInChapter = 0;                      // 0: any chapter
    Campaign _KeepInCampaign = Campaign::AnyCampaign;

    void Awake() override;
};
