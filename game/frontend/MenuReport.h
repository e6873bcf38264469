#pragma once
// MenuReport: the main menu's fields of the run report (--report), written when the run ends in
// the menu scene (nothing elsewhere):
//   "menu": {"panel": the name of the panel shown (null: none of them; "LanguageMenu" on the
//            very first start), "chapter": _Chapter, "side": "romans" or "barbarians",
//            "levels": only while the level selection is shown, per button "LevelButton1".. :
//            {"number": its campaign number, "open": it can be pressed, "crown", "battle": its
//            marks as shown}}

namespace vx {
class Scene;
class ReportObject;
}  // namespace vx

void FillMenuReport(vx::Scene& scene, vx::ReportObject& report);
