/*
 * Copies the catalogue names and the current counts from the scene's sandbox controller into the
 * run report.
 */
#include "game/sandbox/SandboxReport.h"

#include "engine/core/Scene.h"
#include "engine/platform/RunReport.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxItem.h"

#include <string>
#include <vector>

void FillSandboxReport(vx::Scene& scene, vx::ReportObject& report) {
    const SandboxController* sandbox = scene.FindObjectOfType<SandboxController>(true);
    // Leaves before report.Object is called, so a scene without a controller adds no "sandbox"
    // field.
    if (sandbox == nullptr) return;
    vx::ReportObject out = report.Object("sandbox");
    std::vector<std::string> catalogue;
    // An empty entry still adds a blank name, which keeps list positions equal to catalogue
    // indices.
    for (const SandboxItem* entry : sandbox->_ListOfSandboxItem)
        catalogue.push_back(entry != nullptr ? entry->_SandboxTemplate.GetName() : std::string());
    out.SetStrings("catalogue", catalogue);
    out.SetInt("items", sandbox->ItemCount());
    vx::ReportObject soldiers = out.Object("soldiers");
    soldiers.SetInt("ally", sandbox->SoldierCount(GlobalEnums::Faction::Ally));
    soldiers.SetInt("enemy", sandbox->SoldierCount(GlobalEnums::Faction::Enemy));
}
