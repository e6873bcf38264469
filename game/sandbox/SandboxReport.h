#pragma once
// SandboxReport: the sandbox's fields of the run report (--report), written only when the run
// ends in a sandbox map:
//   "sandbox": {"catalogue": [template names of the entries in catalogue order],
//               "items": placed scenery objects (waypoints included),
//               "soldiers": {"ally": placed soldiers of the player's side, "enemy": of the other}}
// The counts are of what stands now: soldiers fallen in a sandbox battle are no longer counted.

namespace vx {
class Scene;
class ReportObject;
}  // namespace vx

void FillSandboxReport(vx::Scene& scene, vx::ReportObject& report);
