/*
 * Writes how far the tutorial has come and which information panel is open into the run report,
 * reading both through the scene's GameController. Without a hub, or with a hub that refers to
 * neither controller, the report gets neither field, not even a null.
 */
#include "game/frontend/GuidanceReport.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/RunReport.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/frontend/InfoController.h"
#include "game/frontend/TutorialController.h"

#include <string>
#include <vector>

void FillGuidanceReport(vx::Scene& scene, vx::ReportObject& report) {
    const GameController* hub = scene.FindObjectOfType<GameController>(true);
    // Campaign levels only: other battle scenes have neither.
    if (hub == nullptr || (!hub->_InfoController.Get() && !hub->_TutorialController.Get())) return;
    // A tutorial whose object is already being destroyed counts as none and is reported as null.
    if (const TutorialController* tutorial = hub->_TutorialController.Get();
        tutorial && !tutorial->GetGameObject().IsBeingDestroyed()) {
        vx::ReportObject t = report.Object("tutorial");
        t.SetInt("step", tutorial->_TutorialIndex);
        std::vector<std::string> done;
        // Entries still false are left out: {1: true, 2: false} gives only "1".
        for (const auto& [step, reported] : tutorial->_CheckList)
            if (reported) done.push_back(std::to_string(step));
        t.SetStrings("done", done);
        t.SetBool("ended", SavedValues::_IsTutorialEnded == 1);
    } else {
        report.SetNull("tutorial");
    }
    const InfoController* info = hub->_InfoController.Get();
    const vx::GameObject* unit = info ? info->_Lightbox.Get() : nullptr;
    const vx::GameObject* mode = info ? info->_InfoBox.Get() : nullptr;
    // The unit panel is asked first, so it wins if both are active.
    if (unit && unit->IsActiveInHierarchy()) report.SetString("info_box", "unit");
    else if (mode && mode->IsActiveInHierarchy()) report.SetString("info_box", "mode");
    else report.SetNull("info_box");
}
