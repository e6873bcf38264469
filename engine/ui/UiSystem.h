#pragma once
// UiSystem: the scene's UI service and event system.
//
// Each frame
//   PreUpdate   1. lay out every canvas for the screen size
//               2. pointer events from the input state: the mouse (buttons 0-2) or, when the
//                  frame has touches, each finger; each pointer is hit-tested against the UI
//                  (topmost graphic that is a raycast target, inside its clip, not in a
//                  subtree whose group blocks no raycasts), and when no UI is hit, through a
//                  physics ray from the main camera against scene colliders
//               3. hooks: enter/exit (every object from the hit up to the root), press,
//                  release, click (release over the pressed element), begin-drag/drag/
//                  end-drag after 10 pixels of movement; press, click and drag go to the
//                  first object from the hit upward that handles them
//               4. wheel to the scroll list under the pointer; typed text and editing keys to
//                  the focused input field
//               (a script's click by name is no special input: the app loop asks TapPoint
//               where the object is on the screen and moves and presses the mouse there,
//               like a player's tap)
//   LateFrame   tints, layout, and the overlay batches for the renderer (before it draws)
//
// IsPointerOverUI() tells game code whether the pointer is over a blocking UI element, so a
// tap on a button never also hits the battlefield.

#include "engine/core/Handle.h"
#include "engine/core/SceneSystem.h"
#include "engine/math/Math.h"
#include "engine/render/Overlay.h"
#include "engine/ui/Graphic.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class Canvas;
class Selectable;
class GameObject;
class InputField;
class Scene;
class Renderer;

// The result of a UI hit test.
struct UiHit {
    GameObject* object = nullptr;  // the topmost hit graphic's object
    Graphic* graphic = nullptr;
};

class UiSystem : public SceneSystem {
public:
    UiSystem();
    ~UiSystem() override;

    // The current scene's UI system, created on demand; null without a current scene.
    static UiSystem* Current();

    int GetOrder() const override { return 50; }  // draws before the renderer (100)
    void PreUpdate(float dt) override;
    void LateFrame() override;
    void OnSceneLoaded() override;

    // Draws this scene's UI into `renderer` (of another scene) over that scene's own UI,
    // instead of into this scene's renderer; null: back to this scene's. The layout then
    // follows that renderer's output size.
    void SetOverlayTarget(Renderer* renderer) { overlayTarget_ = renderer; }

    // --- layout and hit tests ---
    // Screen size used for layout: the renderer's output, else the process-wide screen size.
    Vec2 GetScreenSize() const;
    // Lays every canvas out for `screen` pixels now (RectTransform results, hit tests).
    void Layout(Vec2 screen);
    // Topmost UI element at a screen point; null object when none. Uses the last layout.
    UiHit Raycast(Vec2 screen) const;
    // Whether the pointer (-1: the mouse, else a finger id) is over a blocking UI element.
    bool IsPointerOverUIElement(int pointerId = -1);
    // The same on the current scene; false without a scene or UI.
    static bool IsPointerOverUI(int pointerId = -1);

    // --- pointer input by position or name (scripts, tests) ---
    // Processes one pointer state now: moves pointer `pointerId` to `screen` with the primary
    // button held or not, delivering whatever hooks that implies.
    void ProcessPointer(int pointerId, Vec2 screen, bool pressed, int button = 0);
    // Where a player would tap to press the named active object: the centre of a UI element's
    // visible rectangle, or a scene object's centre (its collider's, when it has one) as the
    // main camera shows it. False when no active object has that name or that point is not
    // on the screen. What the tap then hits is decided by the ordinary hit test, so an object
    // under a panel gets nothing, as it would from a player.
    bool TapPoint(std::string_view name, Vec2& screen);
    // For tests without an input loop: the mouse pressed and released at once at the named
    // object's tap point (see TapPoint). False when TapPoint finds no point.
    bool ClickByName(std::string_view name);

    // --- focus ---
    InputField* GetFocusedInputField() const;
    void SetFocusedInputField(InputField* field);
    // Called with true (and the field's screen rectangle) when an input field takes the focus
    // and false when it loses it: the window opens and closes the on-screen keyboard.
    void SetTextInputHook(std::function<void(bool, Rect)> hook) { textInputHook_ = std::move(hook); }

    // --- drawing results (for tests and the renderer) ---
    const UiMeshBuilder& GetLastMesh() const { return mesh_; }
    // The overlay texture holding the glyph atlas (null until the first draw with a renderer).
    TextureHandle GetAtlasTexture() const;

    // --- registration (called by the components) ---
    void Register(Canvas* canvas);
    void Unregister(Canvas* canvas);
    void Register(Selectable* s);
    void Unregister(Selectable* s);

    // Names of the root canvases that showed something in the last layout (an enabled graphic
    // with an opacity above 0), in drawing order: the screen's panels as the player sees them.
    std::vector<std::string> VisibleCanvasNames() const;

    // Per-element results of the last layout, in drawing order.
    struct Node {
        GameObject* object;  // valid while `ref` is
        ObjectRef ref;
        Rect rect;          // screen pixels
        Rect clip;          // screen pixels
        bool clipped;       // inside a RectMask
        float alpha;        // product of the groups above
        bool interactable;  // groups allow interaction
        bool blocks;        // groups let raycasts hit
        Vec2 scale;         // pixels per canvas unit
    };
    const std::vector<Node>& GetNodes() const { return nodes_; }
    // The node of an object in the last layout, or null.
    const Node* FindNode(const GameObject* object) const;

private:
    struct PointerState;
    PointerState& StateFor(int pointerId, int button);
    void EnsureLayout();
    void ReadInput();
    void Deliver(PointerState& p, Vec2 screen, bool held);
    void UpdateHover(PointerState& p, GameObject* hit, Vec2 screen);
    GameObject* HitObject(Vec2 screen, bool& isUi, Vec3& world) const;
    void ApplyTints();
    void Draw();

    std::vector<Canvas*> canvases_;
    std::vector<Selectable*> selectables_;
    std::vector<Node> nodes_;
    std::vector<std::unique_ptr<PointerState>> pointers_;
    UiMeshBuilder mesh_;
    ObjectRef focused_;
    std::function<void(bool, Rect)> textInputHook_;
    int64_t layoutFrame_ = -1;
    Vec2 layoutScreen_{0.0f};
    // After touches, the pointer rests where the last finger lifted; it is no mouse hovering
    // there until the mouse itself moves or presses.
    bool mouseIsTouchEcho_ = false;
    Vec2 touchEchoPosition_{0.0f};
    Renderer* overlayTarget_ = nullptr;
};

}  // namespace vx
