/*
 * Runs the UI for a scene: it lays out the canvases, routes pointer, wheel and key input to the
 * objects hit, and draws the result. Layout flattens the canvas trees into nodes_, a list in paint
 * order that Draw walks forwards and Raycast walks backwards, so what is drawn last is hit first.
 * PreUpdate lays out before reading input, so that hits use current rectangles; LateFrame lays out
 * again after the frame's changes and then draws. Pointer state lives in one PointerState per
 * pointer and button, which Deliver advances through hover, drag, press and release. Hooks may
 * destroy objects, hence the many ObjectRefs.
 */
#include "engine/ui/UiSystem.h"

#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/GlyphAtlas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vx {
namespace {

// Measured in screen pixels whatever the canvas scale, as the straight distance from the press
// point.
constexpr float kDragThreshold = 10.0f;      // pixels before a press becomes a drag
constexpr double kDoublePressTime = 0.3;     // seconds between presses counted as one double

using Hook = void (Behaviour::*)(const PointerEvent&);

// Calls a pointer hook on every active behaviour of `object`; true when one of them handles
// it (overrides the hook). Behaviours added by a hook do not see this event.
bool CallOn(GameObject* object, Hook hook, PointerEvent e) {
    if (!object || object->IsBeingDestroyed()) return false;
    e.target = object;
    // A snapshot of references: a hook may add or destroy behaviours, which would upset a walk
    // over the object's own list. Each entry is checked again just before its call.
    std::vector<Ref<Behaviour>> list;
    for (auto& b : object->GetBehaviours())
        if (b->IsActiveAndEnabled() && !b->IsBeingDestroyed()) list.emplace_back(b.get());
    bool handled = false;
    for (Ref<Behaviour>& r : list) {
        Behaviour* b = r.Get();
        if (!b || !b->IsActiveAndEnabled()) continue;
        // A static flag, cleared before the call; a hook that leaves it clear counts as handling
        // the event. It has to be reset for each behaviour, or one unhandled call would mask the
        // next.
        Behaviour::pointerHookUnhandled_ = false;
        (b->*hook)(e);
        if (!Behaviour::pointerHookUnhandled_) handled = true;
    }
    return handled;
}

// The first object from `from` up to the root that handles the hook; null when none does.
GameObject* Bubble(GameObject* from, Hook hook, const PointerEvent& e) {
    for (GameObject* o = from; o; o = o->GetTransform().GetParent() ? &o->GetTransform().GetParent()->GetGameObject() : nullptr) {
        // Taken before the hooks run, since one of them may destroy the object. If the handler
        // destroyed itself the result is null, so callers never keep a dead target.
        ObjectRef ref(o);
        if (CallOn(o, hook, e)) return ref.Get();
        if (!ref) return nullptr;  // destroyed outright by the hook
    }
    return nullptr;
}

// An object counts as its own descendant here; null on either side gives false.
bool IsSelfOrDescendant(const GameObject* object, const GameObject* ancestor) {
    if (!object || !ancestor) return false;
    return object == ancestor || object->GetTransform().IsChildOf(&ancestor->GetTransform());
}

Rect Intersect(const Rect& a, const Rect& b) {
    float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// One handle for the process, shared by the UiSystems of all scenes, as the glyph atlas itself is
// shared. Draw creates the texture when it is first needed.
TextureHandle& AtlasTexture() {
    static TextureHandle handle;
    return handle;
}

}  // namespace

// ============================================================================================
// Pointer state: one per pointer (mouse -1, finger id) and button.
// ============================================================================================
struct UiSystem::PointerState {
    int id = -1;
    int button = 0;
    // Where the pointer was at the previous delivery; the difference from the new position becomes
    // the event's delta.
    Vec2 position{0.0f};
    Vec2 pressPosition{0.0f};
    bool pressed = false;
    bool dragging = false;
    // Set by a press on an object and cleared when a drag goes to something other than the press
    // target.
    bool eligibleForClick = false;
    ObjectRef pressHit;     // what was under the pointer at the press
    ObjectRef pressTarget;  // the object that handled the press
    ObjectRef dragTarget;
    std::vector<ObjectRef> hoverChain;  // entered objects, hit first
    // Far in the past, so that the first press cannot count as a repeat, not even one on empty
    // space, where lastPressHit and the hit are both null.
    double lastPressTime = -100.0;
    ObjectRef lastPressHit;
    int clickCount = 1;
};

// Defaulted here, where PointerState is a complete type, because destroying the unique_ptrs in
// pointers_ requires it.
UiSystem::UiSystem() = default;
UiSystem::~UiSystem() = default;

UiSystem* UiSystem::Current() {
    Scene* s = Scene::Current();
    // Creates the system when the scene has none, unlike IsPointerOverUI, which just looks for an
    // existing one.
    return s ? &s->GetOrCreateSystem<UiSystem>() : nullptr;
}

UiSystem::PointerState& UiSystem::StateFor(int pointerId, int button) {
    for (auto& p : pointers_)
        if (p->id == pointerId && p->button == button) return *p;
    // Allocated separately, so a PointerState reference held by Deliver survives growth of the
    // vector when a hook brings in another pointer.
    pointers_.push_back(std::make_unique<PointerState>());
    pointers_.back()->id = pointerId;
    pointers_.back()->button = button;
    return *pointers_.back();
}

// ---- frame ------------------------------------------------------------------------------------

void UiSystem::PreUpdate(float) {
    // Must come before ReadInput, whose hit tests read the rectangles in nodes_.
    Layout(GetScreenSize());
    ReadInput();
}

void UiSystem::LateFrame() {
    ApplyTints();
    // Scripts may have moved, created or hidden elements since PreUpdate, so the rectangles are
    // worked out afresh just before drawing.
    Layout(GetScreenSize());
    Draw();
}

void UiSystem::OnSceneLoaded() {
    pointers_.clear();
    nodes_.clear();
    focused_.Reset();
    // Matches no frame, so the next EnsureLayout lays out even if the frame count has not
    // advanced.
    layoutFrame_ = -1;
}

Vec2 UiSystem::GetScreenSize() const {
    if (auto* r = overlayTarget_ != nullptr ? overlayTarget_ : GetScene().GetSystem<Renderer>()) {
        int w = 0, h = 0;
        r->GetOutputSize(w, h);
        // A renderer reporting no usable size falls through to the camera's screen size, which
        // keeps a zero out of the scale computations.
        if (w > 0 && h > 0) return {float(w), float(h)};
    }
    return {float(Camera::ScreenWidth()), float(Camera::ScreenHeight())};
}

void UiSystem::EnsureLayout() {
    Vec2 screen = GetScreenSize();
    // Lays out at most once per frame for a given screen size. Elements changed later in the same
    // frame keep their old rectangles until the next Layout; TapPoint calls Layout itself for that
    // reason.
    if (layoutFrame_ != GetScene().GetTime().frameCount || screen != layoutScreen_) Layout(screen);
}

// ---- layout -----------------------------------------------------------------------------------

void UiSystem::Layout(Vec2 screen) {
    const int64_t frame = GetScene().GetTime().frameCount;
    // The second pass runs only if a scroll list had to correct its content during the first.
    for (int pass = 0; pass < 2; ++pass) {
        nodes_.clear();
        std::vector<Canvas*> roots;
        for (Canvas* c : canvases_) {
            if (!c->IsActiveAndEnabled()) continue;
            Transform* parent = c->GetTransform().GetParent();
            // A nested canvas is reached through its parent's tree; taking it as a root too would
            // put its elements in the list twice.
            if (parent && parent->GetGameObject().GetComponentInParent<Canvas>()) continue;  // drawn by its parent
            roots.push_back(c);
        }
        // Stable, so canvases of equal sortingOrder keep their registration order, the later one
        // ending up on top.
        std::stable_sort(roots.begin(), roots.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

        struct Frame {
            Rect local;    // parent's rectangle in the parent's units
            Vec2 origin;   // pixel position of the parent's local (0, 0)
            Vec2 scale;    // pixels per parent unit
            float alpha;
            bool interactable, blocks, clipped;
            Rect clip;
        };
        // Depth-first, parents before children, siblings in order.
        auto visit = [&](auto& self, GameObject& o, const Frame& parent, bool isRoot) -> void {
            // The object's own flag is enough, because an inactive parent has already ended the
            // descent into its subtree.
            if (!o.IsActiveSelf()) return;
            // Starts as a copy of the parent's frame, so alpha, flags and clip are inherited
            // unless changed below.
            Frame f = parent;
            Rect screenRect;
            if (isRoot) {
                screenRect = {parent.origin.x + parent.local.x * parent.scale.x, parent.origin.y + parent.local.y * parent.scale.y,
                              parent.local.width * parent.scale.x, parent.local.height * parent.scale.y};
            } else if (RectTransform* rt = o.GetComponent<RectTransform>()) {
                Vec2 pmin{parent.local.x, parent.local.y}, psize{parent.local.width, parent.local.height};
                // The anchors mark out a reference area in the parent, to which sizeDelta adds. In
                // a 200 by 100 parent at scale 2, anchors and pivot of 0.5, sizeDelta (40, 20) and
                // anchoredPosition (10, 0) give a reference point of (100, 50), a pivot at (110,
                // 50), an origin at pixel (220, 100), and a screen rectangle at (180, 80) of 80 by
                // 40.
                Vec2 refMin = pmin + psize * rt->anchorMin, refMax = pmin + psize * rt->anchorMax;
                Vec2 size = (refMax - refMin) + rt->sizeDelta;
                Vec2 pivotPos = refMin + (refMax - refMin) * rt->pivot + rt->anchoredPosition;
                Vec3 ls3 = o.GetTransform().GetLocalScale();
                Vec2 ls{ls3.x, ls3.y};
                // The origin is the pivot's pixel position, so the local scale grows or shrinks
                // the element about its pivot. Scale is the only part of the Transform used here;
                // rotation has no effect on the rectangle.
                f.origin = parent.origin + pivotPos * parent.scale;
                f.scale = parent.scale * ls;
                // The element's own rectangle relative to its pivot; children resolve their
                // anchors against it.
                f.local = {-size.x * rt->pivot.x, -size.y * rt->pivot.y, size.x, size.y};
                Vec2 a = f.origin + Vec2(f.local.x, f.local.y) * f.scale;
                Vec2 b = a + Vec2(f.local.width, f.local.height) * f.scale;
                // A negative scale swaps the two corners; taking the minimum and the absolute
                // difference keeps the rectangle well formed for hit tests.
                screenRect = {std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
                // Written back to the component, so code holding a RectTransform can read its
                // place without searching nodes_.
                rt->screenRect_ = screenRect;
                rt->localSize_ = size;
                rt->pixelScale_ = {std::fabs(f.scale.x), std::fabs(f.scale.y)};
                rt->layoutFrame_ = frame;
            } else {
                // Without a RectTransform the object passes its parent's frame on unchanged, so
                // its children are laid out as though they sat directly in that parent.
                screenRect = {parent.origin.x + parent.local.x * parent.scale.x, parent.origin.y + parent.local.y * parent.scale.y,
                              parent.local.width * parent.scale.x, parent.local.height * parent.scale.y};
            }
            for (CanvasGroup* g : o.GetComponents<CanvasGroup>()) {
                if (!g->IsEnabled()) continue;
                float a = std::clamp(g->alpha, 0.0f, 1.0f);
                if (g->ignoreParentGroups) {
                    // Replaces the inherited values instead of combining with them. Under a parent
                    // at alpha 0.5, a group at 0.5 normally gives 0.25; with ignoreParentGroups it
                    // gives 0.5.
                    f.alpha = a;
                    f.interactable = g->interactable;
                    f.blocks = g->blocksRaycasts;
                } else {
                    f.alpha *= a;
                    f.interactable = f.interactable && g->interactable;
                    f.blocks = f.blocks && g->blocksRaycasts;
                }
            }
            if (o.GetComponent<RectMask>()) {
                // Nested masks can only narrow the visible area. The mask's own node gets the clip
                // as well, since this runs before the node is stored.
                f.clip = f.clipped ? Intersect(f.clip, screenRect) : screenRect;
                f.clipped = true;
            }
            // Stored before the children are visited, so they draw over their parent and are hit
            // before it.
            nodes_.push_back(Node{&o, ObjectRef(&o), screenRect, f.clip, f.clipped, f.alpha, f.interactable, f.blocks,
                                  {std::fabs(f.scale.x), std::fabs(f.scale.y)}});
            for (Transform* child : o.GetTransform().GetChildren()) self(self, child->GetGameObject(), f, false);
        };

        for (Canvas* c : roots) {
            // Pixels per canvas unit. With s = 0.5, a 960 by 540 screen becomes a root of 1920 by
            // 1080 units.
            float s = c->ComputeScale(screen);
            c->lastScale_ = s;
            c->lastSize_ = screen / s;
            Frame root{{0.0f, 0.0f, screen.x / s, screen.y / s}, {0.0f, 0.0f}, {s, s}, 1.0f, true, true, false, {}};
            if (RectTransform* rt = c->GetComponent<RectTransform>()) {
                // A root canvas fills the screen whatever anchors or size its RectTransform has.
                rt->screenRect_ = {0.0f, 0.0f, screen.x, screen.y};
                rt->localSize_ = screen / s;
                rt->pixelScale_ = {s, s};
                rt->layoutFrame_ = frame;
            }
            visit(visit, c->GetGameObject(), root, true);
        }
        // Marked as current before the scroll lists are clamped, so an EnsureLayout reached from
        // there returns at once instead of starting another Layout.
        layoutFrame_ = frame;
        layoutScreen_ = screen;

        // Scroll lists keep their content in range; a correction needs one more pass.
        bool moved = false;
        // Clamping is limited to the first pass, which bounds the work at two passes even if a
        // list would ask for another correction.
        if (pass == 0)
            for (const Node& n : nodes_)
                if (ScrollRect* sr = n.ref ? n.object->GetComponent<ScrollRect>() : nullptr; sr && sr->IsActiveAndEnabled())
                    moved |= sr->Clamp();
        if (!moved) break;
    }
}

const UiSystem::Node* UiSystem::FindNode(const GameObject* object) const {
    // The reference is tested too, as the raw pointer of a node may belong to an object destroyed
    // since the layout.
    for (const Node& n : nodes_)
        if (n.object == object && n.ref) return &n;
    return nullptr;
}

std::vector<std::string> UiSystem::VisibleCanvasNames() const {
    std::vector<std::string> names;
    std::vector<const GameObject*> seen;
    for (const Node& n : nodes_) {
        // Works from the last layout, so the names come in paint order, and a canvas counts only
        // if some element with alpha above zero has an active graphic.
        if (n.alpha <= 0.0f || !n.ref || n.object->IsBeingDestroyed()) continue;
        bool draws = false;
        for (Graphic* g : n.object->GetComponents<Graphic>()) draws |= g->IsActiveAndEnabled();
        if (!draws) continue;
        // The outermost canvas above the element.
        const GameObject* root = nullptr;
        // The walk goes on to the top and overwrites root at every canvas met, so the outermost
        // one remains.
        for (const Transform* t = &n.object->GetTransform(); t; t = t->GetParent())
            if (t->GetGameObject().GetComponent<Canvas>()) root = &t->GetGameObject();
        if (!root || std::find(seen.begin(), seen.end(), root) != seen.end()) continue;
        seen.push_back(root);
        names.push_back(root->GetName());
    }
    return names;
}

UiHit UiSystem::Raycast(Vec2 p) const {
    // Backwards through paint order, so the topmost element wins. Alpha plays no part: an element
    // faded to zero still takes the hit unless its canvas group has blocksRaycasts off.
    for (auto it = nodes_.rbegin(); it != nodes_.rend(); ++it) {
        const Node& n = *it;
        if (!n.blocks || !n.rect.Contains(p) || (n.clipped && !n.clip.Contains(p))) continue;
        // nodes_ is a snapshot, so an object may have been destroyed or deactivated since it was
        // taken.
        if (!n.ref || n.object->IsBeingDestroyed() || !n.object->IsActiveInHierarchy()) continue;
        for (Graphic* g : n.object->GetComponents<Graphic>())
            if (g->raycastTarget && g->IsActiveAndEnabled()) return {n.object, g};
    }
    return {};
}

bool UiSystem::IsPointerOverUIElement(int pointerId) {
    EnsureLayout();
    InputState& in = Input::State();
    Vec2 p;
    if (pointerId == -1) {
        if (!in.pointerPresent()) return false;
        Vec3 m = in.mousePosition();
        p = {m.x, m.y};
    } else {
        bool found = false;
        for (const Touch& t : in.touches())
            if (t.fingerId == pointerId) {
                p = t.position;
                found = true;
            }
        // A finger that is not currently touching is over nothing.
        if (!found) return false;
    }
    return Raycast(p).object != nullptr;
}

bool UiSystem::IsPointerOverUI(int pointerId) {
    Scene* s = Scene::Current();
    if (!s) return false;
    UiSystem* ui = s->GetSystem<UiSystem>();
    return ui && ui->IsPointerOverUIElement(pointerId);
}

// ---- pointer routing --------------------------------------------------------------------------

GameObject* UiSystem::HitObject(Vec2 screen, bool& isUi, Vec3& world) const {
    // Both outputs are set first, so a miss leaves them at false and zero. A UI hit also leaves
    // world at zero; a physics hit alone fills it.
    isUi = false;
    world = Vec3(0.0f);
    if (UiHit hit = Raycast(screen); hit.object) {
        isUi = true;
        return hit.object;
    }
    // No UI: a physics ray from the main camera into the scene (only where a world exists).
    PhysicsWorld* physics = GetScene().GetSystem<PhysicsWorld>();
    Camera* cam = Camera::Main();
    // The main camera may belong to another scene, where its ray would make no sense for this
    // physics world.
    if (!physics || !cam || &cam->GetScene() != &GetScene()) return nullptr;
    Ray ray = cam->ScreenPointToRay(screen);
    RaycastHit hit;
    if (!physics->Raycast(ray.origin, ray.direction, std::numeric_limits<float>::infinity(), kDefaultRaycastLayers, &hit))
        return nullptr;
    world = hit.point;
    return hit.gameObject;
}

void UiSystem::UpdateHover(PointerState& p, GameObject* hit, Vec2 screen) {
    // The hit object and its ancestors up to the root. Moving between two children of one panel
    // exits the first child and enters the second, while the panel, present in both chains,
    // receives neither event. A null hit gives an empty chain, so everything entered before gets
    // its exit.
    std::vector<ObjectRef> chain;
    for (GameObject* o = hit; o; o = o->GetTransform().GetParent() ? &o->GetTransform().GetParent()->GetGameObject() : nullptr)
        chain.emplace_back(o);
    PointerEvent e;
    e.position = screen;
    e.pointerId = p.id;
    // Exits for objects left, deepest first; then enters for objects newly under the pointer.
    for (ObjectRef& old : p.hoverChain)
        if (old && std::find(chain.begin(), chain.end(), old) == chain.end()) CallOn(old.Get(), &Behaviour::OnPointerExit, e);
    std::vector<ObjectRef> previous = std::move(p.hoverChain);
    // Stored before the enter hooks run, so an event for this pointer raised inside one of them
    // already compares against the new chain.
    p.hoverChain = chain;
    for (ObjectRef& now : chain)
        if (now && std::find(previous.begin(), previous.end(), now) == previous.end()) CallOn(now.Get(), &Behaviour::OnPointerEnter, e);
}

void UiSystem::Deliver(PointerState& p, Vec2 screen, bool held) {
    bool isUi = false;
    Vec3 world;
    GameObject* hit = HitObject(screen, isUi, world);
    PointerEvent e;
    e.position = screen;
    e.delta = screen - p.position;
    // While no press is under way the current position stands in, so the press-to-pointer distance
    // reads as zero.
    e.pressPosition = p.pressed ? p.pressPosition : screen;
    e.button = p.button;
    e.pointerId = p.id;
    e.worldPosition = world;
    e.clickCount = p.clickCount;

    // The mouse has one state per button, all at the same position; letting just button 0 track
    // hover avoids repeated enter and exit events.
    if (p.button == 0) UpdateHover(p, hit, screen);

    // Movement while pressed: a drag once it passes the threshold.
    if (p.pressed && held) {
        // Moves of 6 pixels across and then 8 up put the pointer 10 from the press point, which is
        // enough to start. The drag is offered to what was pressed, not to what is under the
        // pointer now. If nothing accepts it, dragging stays false and the offer repeats on later
        // deliveries while the button is held.
        if (!p.dragging && glm::length(screen - p.pressPosition) >= kDragThreshold && p.pressHit) {
            if (GameObject* dragger = Bubble(p.pressHit.Get(), &Behaviour::OnBeginDrag, e)) {
                p.dragging = true;
                p.dragTarget = dragger;
                // A drag handled elsewhere (a scroll list under a button) cancels the press.
                if (p.pressTarget && !(p.pressTarget == dragger)) {
                    // The target gets its OnPointerUp now, so it does not stay pressed while the
                    // other object drags. When the press target takes the drag itself, as Joystick
                    // and Touchpad do through their empty OnBeginDrag, the press carries on.
                    CallOn(p.pressTarget.Get(), &Behaviour::OnPointerUp, e);
                    p.pressTarget.Reset();
                    p.eligibleForClick = false;
                }
            }
        }
        // Also runs in the delivery that began the drag, so the movement that crossed the
        // threshold is passed on. A pointer held still sends nothing.
        if (p.dragging && p.dragTarget && e.delta != Vec2(0.0f)) CallOn(p.dragTarget.Get(), &Behaviour::OnDrag, e);
    }

    // Press.
    if (!p.pressed && held) {
        double now = GetScene().GetTime().unscaledTime;
        // Compared with the previous press, not the first, so a series can go on: presses on one
        // object at 1.0, 1.2 and 1.4 seconds count 1, 2 and 3. Unscaled time keeps this
        // independent of the game's time scale.
        p.clickCount = (p.lastPressHit == hit && now - p.lastPressTime <= kDoublePressTime) ? p.clickCount + 1 : 1;
        p.lastPressTime = now;
        p.lastPressHit = hit;
        // The event was filled in before the new count was known, so it is updated before
        // OnPointerDown sees it.
        e.clickCount = p.clickCount;
        e.pressPosition = screen;
        p.pressed = true;
        p.pressPosition = screen;
        p.dragging = false;
        p.dragTarget.Reset();
        p.pressHit = hit;
        p.eligibleForClick = hit != nullptr;
        // A press outside the focused input field ends its edit.
        if (InputField* field = GetFocusedInputField(); field && p.button == 0 && !IsSelfOrDescendant(hit, &field->GetGameObject()))
            field->DeactivateInputField();
        // Comes after any old edit has been ended, so a field that takes the focus in this hook
        // does so second.
        p.pressTarget = hit ? Bubble(hit, &Behaviour::OnPointerDown, e) : nullptr;
    }

    // Release.
    if (p.pressed && !held) {
        // Cleared before the hooks run. They are called in the order up, click, end of drag.
        p.pressed = false;
        if (p.pressTarget) CallOn(p.pressTarget.Get(), &Behaviour::OnPointerUp, e);
        // The release has to land on the object that handled the press or below it: pressing a
        // button's label and letting go on its background still clicks. If nothing handled the
        // press, the object first hit is the one that counts.
        GameObject* clickable = p.pressTarget ? p.pressTarget.Get() : p.pressHit.Get();
        if (p.eligibleForClick && p.pressHit && IsSelfOrDescendant(hit, clickable))
            Bubble(p.pressHit.Get(), &Behaviour::OnPointerClick, e);
        if (p.dragging && p.dragTarget) CallOn(p.dragTarget.Get(), &Behaviour::OnEndDrag, e);
        p.dragging = false;
        p.dragTarget.Reset();
        p.pressTarget.Reset();
        p.pressHit.Reset();
        p.eligibleForClick = false;
        // A lifted finger is no longer over anything.
        if (p.id != -1) UpdateHover(p, nullptr, screen);
    }
    // Updated last, since the delta and the hooks above need the previous position.
    p.position = screen;
}

void UiSystem::ProcessPointer(int pointerId, Vec2 screen, bool pressed, int button) {
    EnsureLayout();
    // Any button number is brought into 0..2, the range that ReadInput polls. Callers can feed
    // pointer input through here without a device.
    Deliver(StateFor(pointerId, std::clamp(button, 0, 2)), screen, pressed);
}

void UiSystem::ReadInput() {
    InputState& in = Input::State();
    const auto& touches = in.touches();
    if (!touches.empty()) {
        Vec3 m = in.mousePosition();
        // Where touches also drive the mouse, its position stays at the last touch after the
        // finger lifts. This flag and the stored position keep that leftover from hovering until
        // the mouse moves or a button is used.
        mouseIsTouchEcho_ = in.touchesSimulateMouse();
        touchEchoPosition_ = {m.x, m.y};
        for (const Touch& t : touches) {
            bool held = t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
            PointerState& p = StateFor(t.fingerId, 0);
            // The end of a touch whose press was never delivered, or was already released, has
            // nothing to finish.
            if (!held && !p.pressed) continue;
            Deliver(p, t.position, held);
        }
    } else {
        Vec3 m = in.mousePosition();
        Vec2 pos{m.x, m.y};
        bool anyButton = false;
        for (int b = 0; b < 3; ++b) anyButton |= in.GetMouseButton(b) || in.GetMouseButtonDown(b);
        if (mouseIsTouchEcho_ && (pos != touchEchoPosition_ || anyButton)) mouseIsTouchEcho_ = false;
        // No pointer has ever appeared (a headless run): nothing hovers, nothing to ray-cast.
        for (int b = 0; b < 3 && !mouseIsTouchEcho_ && in.pointerPresent(); ++b) {
            PointerState& p = StateFor(-1, b);
            bool down = in.GetMouseButtonDown(b), up = in.GetMouseButtonUp(b), held = in.GetMouseButton(b);
            // The second and third buttons are skipped while idle, which saves a hit test; button
            // 0 is delivered every frame because it drives hover.
            if (b > 0 && !held && !p.pressed && !down) continue;
            // By now the button reads as not held, so a single delivery would lose the click; two
            // deliveries at the same spot produce both press and release.
            if (down && up && !held) {  // pressed and released within the frame
                Deliver(p, pos, true);
                Deliver(p, pos, false);
            } else {
                Deliver(p, pos, held);
            }
        }
    }
    // Fingers that vanished without an end (focus lost) are released where they were.
    for (auto& p : pointers_) {
        // The mouse has a negative id and is left out. A finger press sent through ProcessPointer
        // without a matching touch is also released here, at the next read.
        if (p->id < 0 || !p->pressed) continue;
        bool present = std::any_of(touches.begin(), touches.end(), [&](const Touch& t) { return t.fingerId == p->id; });
        if (!present) Deliver(*p, p->position, false);
    }

    // Wheel: the scroll list under the pointer.
    Vec2 wheel = in.mouseScrollDelta();
    if (wheel != Vec2(0.0f)) {
        Vec3 m = in.mousePosition();
        if (UiHit hit = Raycast({m.x, m.y}); hit.object)
            if (ScrollRect* sr = hit.object->GetComponentInParent<ScrollRect>()) {
                // Converts to pixels by the list's own scale: one notch at sensitivity 20 and
                // scale 0.5 scrolls by 10.
                float s = 1.0f;
                if (auto* rt = sr->GetComponent<RectTransform>()) s = rt->GetPixelScale().y;
                // Wheel up shows what is above: the content moves down.
                sr->ScrollBy(Vec2(wheel.x, -wheel.y) * sr->scrollSensitivity * s);
            }
    }

    // Keyboard to the focused input field.
    if (InputField* field = GetFocusedInputField()) {
        bool shift = in.GetKey(Key::LeftShift) || in.GetKey(Key::RightShift);
        bool ctrl = in.GetKey(Key::LeftControl) || in.GetKey(Key::RightControl);
        // With Control held, typed characters are ignored, so a shortcut such as paste does not
        // insert its letter too.
        if (!in.inputString().empty() && !ctrl) field->InsertText(in.inputString());
        const Key keys[] = {Key::Backspace, Key::Delete, Key::LeftArrow, Key::RightArrow, Key::Home, Key::End,
                            Key::Return, Key::KeypadEnter, Key::Escape, Key::A, Key::C, Key::X, Key::V};
        for (Key k : keys) {
            if (!in.GetKeyDown(k)) continue;
            // These letters act as commands only with Control; otherwise they have already arrived
            // through inputString.
            if ((k == Key::A || k == Key::C || k == Key::X || k == Key::V) && !ctrl) continue;
            // Looked up again for every key, because an earlier one in the same frame may have
            // ended the edit.
            if (InputField* f = GetFocusedInputField()) f->HandleKey(k, shift, ctrl);
        }
    }

}

bool UiSystem::TapPoint(std::string_view name, Vec2& screen) {
    GameObject* o = GetScene().Find(name);
    if (!o || o->IsBeingDestroyed() || !o->IsActiveInHierarchy()) return false;
    // Laid out now: elements made since this frame's layout have a place too.
    const Vec2 size = GetScreenSize();
    Layout(size);
    auto onScreen = [&](Vec2 p) { return p.x >= 0.0f && p.y >= 0.0f && p.x < size.x && p.y < size.y; };
    if (const Node* n = FindNode(o)) {
        // Aims at the middle of the visible part: a row spanning y 0..100 with a clip starting at
        // 60 is tapped at 80, not at its hidden centre.
        const Rect r = n->clipped ? Intersect(n->rect, n->clip) : n->rect;
        if (r.width <= 0.0f || r.height <= 0.0f) return false;  // clipped away
        screen = {r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        return onScreen(screen);
    }
    if (o->GetComponent<RectTransform>()) return false;  // a UI element on no drawn canvas
    Camera* cam = Camera::Main();
    if (!cam || &cam->GetScene() != &GetScene()) return false;
    Vec3 centre = o->GetTransform().GetPosition();
    // Prefers the middle of the collider's bounds, since the object's position may lie outside its
    // shape, where a ray would miss.
    if (Collider* c = o->GetComponentInChildren<Collider>(); c && c->IsInWorld()) centre = c->GetBounds().center;
    const Vec3 s = cam->WorldToScreenPoint(centre);
    if (s.z <= 0.0f) return false;  // behind the camera
    screen = {s.x, s.y};
    return onScreen(screen);
}

bool UiSystem::ClickByName(std::string_view name) {
    Vec2 p;
    if (!TapPoint(name, p)) return false;
    // Press and release go through the normal routing, so whatever is topmost at the point
    // receives them. A result of true means that they were sent, not that the named object took
    // them.
    ProcessPointer(-1, p, true);
    ProcessPointer(-1, p, false);
    return true;
}

// ---- focus ------------------------------------------------------------------------------------

InputField* UiSystem::GetFocusedInputField() const {
    GameObject* o = focused_.Get();
    if (!o) return nullptr;
    InputField* f = o->GetComponent<InputField>();
    // The stored object alone is not proof: the field has to report itself focused too, so an edit
    // that has ended reads as no focus.
    return f && f->IsFocused() ? f : nullptr;
}

void UiSystem::SetFocusedInputField(InputField* field) {
    GameObject* now = field ? &field->GetGameObject() : nullptr;
    // Setting the same focus again does not call the hook a second time.
    if (focused_ == now) return;
    focused_ = now;
    if (textInputHook_) {
        // Stays empty when focus is lost or the field has no RectTransform.
        Rect r{};
        if (field)
            if (auto* rt = field->GetComponent<RectTransform>()) r = rt->GetScreenRect();
        textInputHook_(field != nullptr, r);
    }
}

// ---- drawing ----------------------------------------------------------------------------------

void UiSystem::ApplyTints() {
    for (Selectable* s : selectables_) s->ApplyTint();
}

TextureHandle UiSystem::GetAtlasTexture() const { return AtlasTexture(); }

void UiSystem::Draw() {
    GlyphAtlas& atlas = GlyphAtlas::Shared();
    // The second attempt rebuilds the mesh against the cleared atlas. The limit of two stops a
    // text too large for the atlas from looping forever.
    for (int attempt = 0; attempt < 2; ++attempt) {
        mesh_.Clear();
        uint32_t generation = atlas.GetGeneration();
        for (const Node& n : nodes_) {
            if (n.alpha <= 0.0f || !n.ref) continue;
            if (n.clipped && (n.clip.width <= 0.0f || n.clip.height <= 0.0f)) continue;
            // Set for every node, clipped or not, so the previous node's clip does not carry over.
            mesh_.SetClip(n.clip, n.clipped);
            for (Graphic* g : n.object->GetComponents<Graphic>())
                if (g->IsActiveAndEnabled()) g->Populate(mesh_, n.rect, n.alpha, n.scale);
        }
        // The atlas filled up and was cleared mid-frame: earlier glyphs moved, draw again.
        if (atlas.GetGeneration() == generation) break;
    }
    Renderer* renderer = overlayTarget_ != nullptr ? overlayTarget_ : GetScene().GetSystem<Renderer>();
    if (!renderer || mesh_.GetBatches().empty()) return;
    TextureHandle& tex = AtlasTexture();
    // The handle is static and can outlive the renderer's textures, so validity is checked as well
    // as null.
    if (tex.IsNull() || !Renderer::IsTextureValid(tex)) {
        TextureDef def;
        def.filter = TextureFilter::Linear;
        tex = Renderer::CreateTexture(atlas.GetImage(), def);
        atlas.ClearDirty();
    } else if (atlas.IsDirty()) {
        // Glyphs are added to the atlas while the graphics populate the mesh, so the upload
        // belongs after that step and before the draw calls that sample the texture.
        Renderer::UpdateTexture(tex, atlas.GetImage());
        atlas.ClearDirty();
    }
    // A batch without a texture of its own uses the atlas. Batches go out in mesh order, which
    // preserves the paint order.
    for (const UiMeshBuilder::Batch& b : mesh_.GetBatches())
        renderer->DrawOverlay(b.texture.IsNull() ? tex : b.texture, b.vertices, b.indices, overlayTarget_ != nullptr);
}

// ---- registration -----------------------------------------------------------------------------

void UiSystem::Register(Canvas* canvas) {
    // Registering twice has no effect, so a canvas is never laid out as two roots.
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
}
// The list holds plain pointers, so a canvas must be removed before it is destroyed; removing an
// absent one does nothing.
void UiSystem::Unregister(Canvas* canvas) { std::erase(canvases_, canvas); }
void UiSystem::Register(Selectable* s) {
    // A duplicate would have its tint applied twice per frame.
    if (std::find(selectables_.begin(), selectables_.end(), s) == selectables_.end()) selectables_.push_back(s);
}
void UiSystem::Unregister(Selectable* s) { std::erase(selectables_, s); }

}  // namespace vx
