#pragma once
// MissionText: the battle screen's mission number. Each time it becomes visible its text is the
// number of the campaign level being played.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"

namespace vx {
class Text;
}

class MissionText : public vx::Behaviour {
public:
    vx::Ref<vx::Text> _MissionText;

    void OnEnable() override;
};
