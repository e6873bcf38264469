#pragma once
// The sandbox screen, authored for 1920 x 1080 and scaled with the screen:
//   top      the catalogue bar: the tabs "OpenAllyFactionButton", "OpenEnemyFactionButton",
//            "OpenSubmenuButton0" (nature), "OpenSubmenuButton3" (camp), "OpenSubmenuButton4"
//            (siege and waypoints); the counter of soldiers and cost; one panel per tab with a
//            button "SandboxItemButton_<template>" per catalogue entry
//   bottom   "EditModeButton" with its row "SetEditModeButtonMove" (Rotate, Scale, Copy,
//            UpDown), "DeleteSandboxItemButton", "UndoButton", the formation brush
//            "ChangeBrushRowsButton" and "ChangeBrushColumnsButton", "StartBattleButton"
//   right    "SaveButton", "LoadButton", the weather "ChangeDayTimeButton",
//            "ChangeFogLevelButton", "ChangeRainLevelButton"
//   dialogs  the save and load list (entries "SaveEntry_<name>" with "ExportEntry_<name>" and
//            "DeleteEntry_<name>", "PressNewSaveButton", "ExitListCanvasButton"), the name entry
//            ("SaveNameField", "SaveNewLevelPressButton", "SaveNewLevelBackButton") and the
//            confirmations ("OverwriteAcceptButton", "OverwriteNotAcceptButton",
//            "DeleteAcceptButton", "DeleteNotAcceptButton", "ImportReplaceAcceptButton",
//            "ImportReplaceNotAcceptButton")
// and, on the battle's strategy canvas, "BackToSandboxModeButton".

namespace vx {
class GameObject;
class Scene;
}  // namespace vx

class ModeManager;
class SandboxController;
class SandboxWeatherManager;

namespace content {

class SandboxCatalogue;

inline constexpr const char* kSandboxCanvas = "SandboxCanvas";
inline constexpr const char* kSaveEntryTemplate = "SandboxSaveEntry";
inline constexpr const char* kNewSaveEntryTemplate = "SandboxNewSaveEntry";

// Builds the screen and the dialogs into the scene and wires them into the controller, the
// mode manager (the screen is its _BuildingCanvas, hidden when the battle starts) and the
// weather manager. Returns the screen's canvas.
vx::GameObject* BuildSandboxUi(vx::Scene& scene, SandboxController& controller, ModeManager* modes,
                               SandboxWeatherManager* weather, const SandboxCatalogue& catalogue);

// Adds the way back to the layout to a battle scene's strategy canvas.
void AddBackToSandboxButton(vx::Scene& scene, ModeManager& modes);

}  // namespace content
