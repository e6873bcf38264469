#pragma once
// SandboxTerrainEditor: the terrain editor on a sandbox map. The sandbox screen's
// "OpenTerrainEditorButton" opens it over the map's own ground: the editor's screen takes the
// place of the sandbox screen, the brush works on the map's terrain (with undo and redo), and
// placed objects and soldiers keep to the ground while it changes (the pro editing flag is set
// while the editor is open). "CloseTerrainEditorButton" goes back to the sandbox screen.
//
// The gesture switch: with "UseBrushGesturesButton" a press and drag on the ground paints with
// the brush and the strategy camera keeps still; with "UseCameraGesturesButton" the same
// gesture moves the camera and the brush rests. The editor opens with the brush.
//
// The map's navigation mesh follows the editor: when it opens, the map's LocalNavMeshBuilder is
// handed the editor's core, so a finished stroke (and undo and redo) rebuilds the paths under it;
// while a rebuild runs the editor's screen shows a notice with a bar of its progress.

#include "engine/core/Behaviour.h"
#include "game/terrain/RuntimeTerrain.h"

#include <memory>

namespace vx {
class Camera;
class Terrain;
}  // namespace vx

class SandboxController;
class LocalNavMeshBuilder;

namespace Groundwright {

class InputController;
class ViewController;

class SandboxTerrainEditor : public vx::Behaviour {
    VX_OPERATIONS(SandboxTerrainEditor, vx::Behaviour, VX_OP(OpenTerrainEditor), VX_OP(CloseTerrainEditor),
                  VX_OP(UseBrushGestures), VX_OP(UseCameraGestures))

public:
    SandboxTerrainEditor();
    ~SandboxTerrainEditor() override;

    GlobalSettings _Settings;               // the map's brushes and paint layers (the core reads them)
    vx::Ref<RuntimeTerrain> runtimeTerrain;
    vx::Ref<ViewController> viewController;
    vx::Ref<vx::Terrain> _Terrain;          // the map's ground
    vx::Ref<vx::Camera> _Camera;            // the strategy camera, whose rays the brush follows
    vx::Ref<SandboxController> _Sandbox;    // rests while the editor is open
    vx::ObjectRef _EditorCanvas;            // the editor's screen
    vx::ObjectRef _SandboxCanvas;           // the sandbox screen it replaces
    vx::ObjectRef _BrushGestureMark, _CameraGestureMark;  // which gesture is on
    vx::Ref<LocalNavMeshBuilder> _NavMeshBuilder;  // the map's navigation mesh
    vx::ObjectRef _RebuildNotice;           // shown while the paths are rebuilt
    vx::ObjectRef _RebuildBar;              // its bar: a RectTransform whose width is the progress

    void OpenTerrainEditor();
    void CloseTerrainEditor();
    void UseBrushGestures();
    void UseCameraGestures();

    bool IsOpen() const { return _open; }
    bool BrushGestures() const { return _brush; }
    // The rebuild notice is up, and the share its bar shows (0..1).
    bool RebuildNoticeShown() const;
    float RebuildBarShare() const;

    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    void Gestures(bool brush);
    void Prepare();
    void ShowRebuild(float progress);

    std::unique_ptr<InputController> _inputController;
    bool _open = false;
    bool _brush = true;
    bool _prepared = false;
    int _progressSubscription = 0;
};

}  // namespace Groundwright
