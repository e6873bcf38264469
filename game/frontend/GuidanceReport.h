#pragma once
// GuidanceReport: the tutorial's and the information boxes' fields of the run report
// (--report), written in campaign levels (the scenes with information boxes):
//   "tutorial": null without a tutorial, else {"step": the current step, "done": the steps
//               reported so far ("1", "2", ...), "ended": the tutorial has ended},
//   "info_box": "unit" or "mode" while that panel is open, else null.

namespace vx {
class Scene;
class ReportObject;
}  // namespace vx

void FillGuidanceReport(vx::Scene& scene, vx::ReportObject& report);
