#pragma once
// The terrain editor on a sandbox map, authored for 1920 x 1080:
//   sandbox screen  "OpenTerrainEditorButton" in the toolbar opens it
//   editor screen   "OpenToolPanelButton" and "OpenSavePanelButton" (top left) open the two
//                   panels, "UseBrushGesturesButton" / "UseCameraGesturesButton" (bottom) switch
//                   what a press and drag on the ground does, "CloseTerrainEditorButton" (bottom
//                   right) goes back
//   tool panel      the brush images "SetBrushSelectedButton<i>", "BrushModeDropdown",
//                   "BrushSizeSlider", "BrushStrengthSlider", the flatten height
//                   "FlattenSlider", the paint layers "SetPaintLayerSelectedButton<i>",
//                   "OnUndoButton", "OnRedoButton"
//   save panel      "TerrainNameField", "OnSaveButton", "ReloadMapFilesButton" and per saved map
//                   "OnLoadButton_<name>" and "OnDeleteButton_<name>"

namespace vx {
class Camera;
class GameObject;
class Scene;
class Terrain;
}  // namespace vx

class SandboxController;

namespace Groundwright {
class SandboxTerrainEditor;
class TerrainSetter;
}  // namespace Groundwright

namespace content {

inline constexpr const char* kTerrainEditorCanvas = "TerrainEditorCanvas";
inline constexpr const char* kTerrainEditorScene = "Scene_TerrainEditor";

// Builds the editor over the map's terrain, its screen and the sandbox screen's button that
// opens it. `groundMask` is what the brush's ray may hit.
Groundwright::SandboxTerrainEditor* BuildTerrainEditor(vx::Scene& scene, SandboxController& sandbox, vx::Terrain& terrain,
                                                       Groundwright::TerrainSetter& setter, vx::Camera& camera,
                                                       vx::GameObject& sandboxCanvas, unsigned groundMask);

// The terrain editor's own scene "Scene_TerrainEditor": a grid of new flat patches named
// "Terrain_<n>", the editor camera on its rig, the two panels (the tool panel with the new
// grid's "ColumnCountField", "RowCountField", "PatchSizeDropdown" and "OnGenerateButton") and
// "MenuButton" (top right) back to the menu.
void BuildTerrainEditorScene(vx::Scene& scene);
// Registers "Scene_TerrainEditor" (idempotent).
void RegisterTerrainEditorScene();

}  // namespace content
