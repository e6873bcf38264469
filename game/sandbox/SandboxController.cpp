// SandboxController: start-up, the placement drag, the toolbar, the undo and the tallies. The
// files and the save list are in SandboxControllerFiles.cpp.
#include "game/sandbox/SandboxController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/battle/Soldier.h"
#include "game/battle/SoldierAnimations.h"
#include "game/battle/SoldierRecord.h"
#include "game/cameras/CameraControls.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/frontend/AdManager.h"
#include "game/frontend/Localization.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxItem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using EditModeT = GlobalEnums::EditMode;
using Faction = GlobalEnums::Faction;

// Null when the global GameController is not set, so the callers below test the result before they
// follow it.
GameController* Hub() { return GameController::_I.Get(); }
AdManager* Ads() {
    GameController* hub = Hub();
    return hub ? hub->_AdManager.Get() : nullptr;
}

// The soldier's facing of a side: enemies look along -X, everyone else along +X.
vx::Quat SideFacing(Faction faction) { return vx::Euler(0.0f, faction == Faction::Enemy ? 270.0f : 90.0f, 0.0f); }

// Turns a transform by the shortest rotation that carries world up onto `up`; the turn about
// the vertical is dropped.
void SetUpAxis(vx::Transform& t, vx::Vec3 up) {
    const vx::Vec3 u = vx::Normalize(up);
    // A zero vector has no direction to turn towards, so the transform keeps its rotation.
    if (vx::LengthSq(u) == 0.0f) return;
    t.SetRotation(vx::FromToRotation(vx::Vec3s::Up, u));
}

void SetActive(const vx::ObjectRef& object, bool active) {
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

bool IsShown(const vx::ObjectRef& object) {
    const vx::GameObject* o = object.Get();
    return o != nullptr && o->IsActiveSelf();
}

// Walks the digits from the left and puts a comma where the digits still to come are a multiple of
// three. For 1234567 that is before index 1 (six left) and index 4 (three left), giving 1,234,567.
// The sign is put back at the end, so it does not upset the grouping.
std::string Thousands(int64_t n) {
    std::string digits = std::to_string(n < 0 ? -n : n), out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return n < 0 ? "-" + out : out;
}

// The next value of a cycle of steps after `current` (the first after the last).
int32_t NextStep(const int32_t* steps, size_t count, int32_t current) {
    // The modulo wraps the last step to the first: with three steps, index 2 gives (2 + 1) % 3 =
    // 0.
    for (size_t i = 0; i < count; ++i)
        if (steps[i] == current) return steps[(i + 1) % count];
    // A current value that is not among the steps restarts the cycle at the first one. The table
    // must therefore hold at least one step.
    return steps[0];
}

// Compares place, scale and rotation, and leaves out the faction, the catalogue index and the
// checkpoint text. FinishEdits uses it to drop objects that were pressed but not changed. Exact
// float comparison works there because both records were filled by RecordOf from the same
// transform.
bool SameRecord(const ItemData& a, const ItemData& b) {
    return a._PositionX == b._PositionX && a._PositionY == b._PositionY && a._PositionZ == b._PositionZ &&
           a._ScaleX == b._ScaleX && a._ScaleY == b._ScaleY && a._ScaleZ == b._ScaleZ && a._RotationX == b._RotationX &&
           a._RotationY == b._RotationY && a._RotationZ == b._RotationZ;
}

}  // namespace

// ---- named operations with an argument ------------------------------------------------------

vx::Operation SandboxController::SetEditModeOperation() {
    // The cast is unchecked, so the operation must be bound to a SandboxController. The integer
    // argument is taken as the EditMode value itself, which ties stored arguments to the numbering
    // of that enum.
    return {"SetEditMode", [](vx::Behaviour& b, const vx::OpArg& a) {
                static_cast<SandboxController&>(b).SetEditMode(static_cast<EditModeT>(a.i));
            }};
}

vx::Operation SandboxController::OpenSaveListOperation() {
    return {"OpenSaveListCanvas",
            [](vx::Behaviour& b, const vx::OpArg& a) { static_cast<SandboxController&>(b).OpenSaveListCanvas(a.i != 0); }};
}

SandboxController* SandboxController::Current() {
    GameController* hub = Hub();
    return hub != nullptr ? hub->_SandboxController.Get() : nullptr;
}

// ---- start-up -------------------------------------------------------------------------------

void SandboxController::Awake() { _DataPath = vx::DataDirectory::Current().Root().string(); }

void SandboxController::Start() {
    // The strategy camera is the camera of the placement rays.
    if (vx::GameObject* rts = GetScene().Find("RTS Camera"))
        if (vx::Camera* camera = rts->GetComponent<vx::Camera>()) _RtsCamera = camera;
    // Falls back to the camera of the hub's CameraControls when no object named "RTS Camera" with
    // a camera component was found.
    if (!_RtsCamera)
        if (GameController* hub = Hub())
            if (CameraControls* controls = hub->_CameraControls.Get()) _RtsCamera = controls->_Camera;
    // The placement rays go through _ActualCamera, which SetActualCamera can replace later; the
    // strategy camera is the starting choice.
    _ActualCamera = _RtsCamera;
    // What saves cut short by a crash or a kill left behind goes before anything is listed.
    for (const char* folder : {"", SandboxPaths::kSaves, SandboxPaths::kAutoSaves})
        vx::DataDirectory::Current().RemoveStaleTemporariesIn(folder);
    OpenScenaDataManager();
    Invoke("LateStart", kLateStart);
    // A stored camera place (a finished battle, a loaded scene) is taken up once.
    if (SavedValues::_CameraPositionX != 0.0f && SavedValues::_CameraPositionZ != 0.0f) {
        if (vx::Camera* camera = _RtsCamera.Get()) {
            vx::Transform& t = camera->GetTransform();
            // X and Z are taken over while the camera keeps its own height.
            t.SetPosition(vx::Vec3(SavedValues::_CameraPositionX, t.GetPosition().y, SavedValues::_CameraPositionZ));
        }
        // Zero stands for "nothing stored", so clearing both values keeps the next start from
        // jumping to the same place again. They are cleared even when there was no camera to move.
        SavedValues::_CameraPositionX = 0.0f;
        SavedValues::_CameraPositionZ = 0.0f;
    }
    // Looked up once and kept for GroundAt. Without a terrain GroundAt finds no ground, and a
    // block drop then has no usable slots.
    terrain_ = GetScene().FindObjectOfType<vx::Terrain>();
    SetBrushText();
    UpdateCounter();
}

// ---- per frame ------------------------------------------------------------------------------

void SandboxController::Update() {
    // 1. The advertisement tick, in game time (a paused game does not count).
    _AdTimerCounter += vx::Time::DeltaTime();
    // The counter goes back to zero and drops the remainder, so a frame adds at most one tick:
    // 0.98 + 0.05 = 1.03 counts one and loses 0.03.
    if (_AdTimerCounter >= 1.0f) {
        SavedValues::_SandboxAdTimer += 1;
        _AdTimerCounter = 0.0f;
        // The timer goes on counting while the hub's camera flag is off, so an overdue
        // advertisement is asked for at the first tick after the flag comes back.
        if (GameController* hub = Hub(); hub != nullptr && hub->_CameraControll) ShowAd();
    }
    // Files dropped on the window join the save list.
    for (const std::string& path : vx::Input::State().droppedFiles()) ImportSharedFile(path);
    // 2. - 3. The drag follows the pointer and ends with its release.
    if (vx::Input::GetMouseButton(0) && _MovingObject) SetPlacementPosition();
    // The drop clears _MovingAnyObject before the camera check below and before Ctrl+Z is read,
    // because Undo refuses to run during a drag.
    if (vx::Input::GetMouseButtonUp(0) && _MovingAnyObject) ReleaseSandboxItem();
    if (vx::Input::GetMouseButtonUp(0)) {
        // What was edited during one press becomes one undo step, however many objects it touched.
        FinishEdits();
        // A press on an object that started no drag gives the camera back at its release.
        if (cameraHeldByEdit_ && !_MovingAnyObject) SetCameraControl(true);
        cameraHeldByEdit_ = false;
    }
    // 4. Build mode hides the delete mark.
    if (_ActivBuild && HighlightShown(0)) SetHighlight(0, false);

    // Ctrl+Z takes back the last step (not while a name is typed: the field has its own keys).
    const bool control = vx::Input::GetKey(vx::Key::LeftControl) || vx::Input::GetKey(vx::Key::RightControl);
    // Without a UI system there is no field that could hold the focus, so the shortcut still
    // works.
    const vx::UiSystem* ui = GetScene().GetSystem<vx::UiSystem>();
    if (control && vx::Input::GetKeyDown(vx::Key::Z) && !(ui && ui->GetFocusedInputField())) Undo();
    // Placing and removing set a flag instead of writing the text, so a block of twenty soldiers
    // rebuilds the counter once rather than twenty times.
    if (counterDirty_) UpdateCounter();
}

// ---- the drag -------------------------------------------------------------------------------

bool SandboxController::PressCreateSandboxItem(const SandboxItem& sandboxItem) {
    // One drag at a time: the preview, the chosen entry and the drag flags are single members, and
    // a second press would overwrite those of the first.
    if (_MovingAnyObject) return false;
    _ActivBuild = true;
    SetCameraControl(false);
    // The entry is held by address, and the placed object gets the same address as its _ThisItem.
    // It must therefore outlive both the drag and the objects made from it.
    _ActualSandboxItem = &sandboxItem;
    SetActive(_EditModeButtons, false);
    // Set before ResetHighlihtImages, which works out the lit mode button from _ActualEditMode.
    _ActualEditMode = EditModeT::None;
    SetHighlight(1, false);
    ResetHighlihtImages();

    vx::GameObject* preview = vx::Instantiate(GetScene(), sandboxItem._SandboxTemplatePlacing, vx::Vec3(0.0f), vx::IdentityQuat());
    if (preview == nullptr) {
        vx::Log::Error("sandbox: no preview template '" + sandboxItem._SandboxTemplatePlacing.GetName() + "'");
        // The camera was taken away above, and without a preview no release would give it back.
        SetCameraControl(true);
        return false;
    }
    _MovingObject = preview;
    _MovingAnyObject = true;
    if (preview->GetComponent<SoldierAnimations>() != nullptr) preview->GetTransform().SetRotation(SideFacing(_ActualFaction));
    // A 1 x 1 brush gives 1 and goes the single-object way, which keeps the preview's exact place
    // and scale. Larger brushes go through BlockSlots, and items that are not soldiers ignore the
    // brush.
    dropBlock_ = sandboxItem.IsSoldier() && _BrushRows * _BrushColumns > 1;
    hasMovedFrom_ = false;
    hasDragText_ = false;
    // The preview is created at the origin. Until a ray finds a place for it, a release must not
    // put an object there.
    metGround_ = false;
    refused_ = false;
    TintPreview(false);
    return true;
}

// Starts a drag from an object that already stands, as a copy or, with pMoving, as a move. The
// preview is made before any member changes, so a missing template leaves the toolbar, camera and
// edit mode as they were.
bool SandboxController::PressCreateSandboxItem(const SandboxItem& sandboxItem, vx::Vec3 pPositon, vx::Quat pRotation,
                                               vx::Vec3 pScale, Faction faction, const vx::GameObject* pSource,
                                               bool pMoving) {
    if (_MovingAnyObject) return false;
    vx::GameObject* preview = vx::Instantiate(GetScene(), sandboxItem._SandboxTemplatePlacing, pPositon, pRotation);
    if (preview == nullptr) {
        vx::Log::Error("sandbox: no preview template '" + sandboxItem._SandboxTemplatePlacing.GetName() + "'");
        return false;
    }
    // Switches off the terrain tilt in HitFinalPosition, so the object keeps the rotation it was
    // given. ReleaseSandboxItem switches it on again.
    _Rotation = false;
    _ActivBuild = true;
    SetCameraControl(false);
    _ActualSandboxItem = &sandboxItem;
    preview->GetTransform().SetLocalScale(pScale);
    _MovingObject = preview;
    _MovingAnyObject = true;
    // Makes the drag relative: the object keeps its distance from the pointer hit instead of
    // jumping onto it.
    _Duplication = true;
    if (preview->GetComponent<SoldierAnimations>() != nullptr) {
        // The release places with _ActualFaction, so the side of the source has to replace the one
        // chosen in the toolbar.
        _ActualFaction = faction;
        // For soldiers this overrides pRotation: they take the standard facing of their side.
        preview->GetTransform().SetRotation(SideFacing(faction));
    }
    dropBlock_ = false;
    metGround_ = true;  // it starts where the object stood
    refused_ = false;
    hasMovedFrom_ = false;
    hasDragText_ = false;
    if (pSource != nullptr) {
        ItemData source;
        // The checkpoint text is not part of the preview, so it is carried beside the drag and
        // written to the placed Item at release.
        if (RecordOf(*pSource, source) && pSource->GetComponent<Item>() != nullptr) {
            dragText_ = source._CheckpointText;
            hasDragText_ = true;
        }
        // The full record is taken now, because undoing the move rebuilds the object from it. An
        // object RecordOf cannot describe is dragged without an undo record.
        if (pMoving && RecordOf(*pSource, movedFrom_.data)) {
            movedFrom_.object = pSource;
            hasMovedFrom_ = true;
        }
    }
    TintPreview(false);
    return true;
}

// Follows the pointer with a ray and settles on one of three results: the preview stands on a hit,
// floats on the water, or stays where it was. A ray that finds no ground leaves it in place too.
void SandboxController::SetPlacementPosition() {
    vx::GameObject* preview = _MovingObject.Get();
    const vx::Camera* camera = _ActualCamera.Get();
    const SandboxItem* entry = _ActualSandboxItem;
    if (preview == nullptr || camera == nullptr || entry == nullptr) return;
    const vx::Vec3 pointer = vx::Input::mousePosition();
    const vx::Ray ray = camera->ScreenPointToRay(vx::Vec2(pointer.x, pointer.y));
    // Remembered so that the tint, which goes over the preview's renderers, is renewed when the
    // refusal changes and not on each frame of the drag.
    const bool wasRefused = refused_;
    refused_ = false;

    vx::RaycastHit ground;
    if (vx::Physics::Raycast(ray, kPlacementRay, _PlacementLayerMask, &ground) && ground.gameObject != nullptr) {
        float level = 0.0f;
        // Without a water object all ground counts as dry. Ground exactly at the water level
        // counts as wet.
        if (!WaterLevel(level) || ground.point.y > level) {
            HitFinalPosition(ground);
        } else {
            // The ground under the pointer lies at or below the water.
            vx::RaycastHit water;
            const bool overWater = vx::Physics::Raycast(ray, kWaterRay, _PlacementLayerWaterMask, &water);
            bool done = false;
            if (overWater && entry->_FloatOnWater) {
                vx::Transform& t = preview->GetTransform();
                if (_Duplication) {
                    // A zero offset means "not measured yet", so the first hit fixes it. An object
                    // at x = 10 grabbed at x = 9 gets an offset of 1, and with the pointer at x =
                    // 20 it stands at 21. HitFinalPosition shares the value, so the grip stays the
                    // same between land and water.
                    if (_Offset == vx::Vec3(0.0f)) _Offset = t.GetPosition() - water.point;
                    t.SetPosition(water.point + _Offset);
                } else {
                    t.SetPosition(water.point);
                }
                metGround_ = true;
                done = true;
            } else if (overWater && entry->_NonWater) {
                // The refusal changes the look and not the drop: if the preview has already met
                // ground, a release here still places it at the last spot it held.
                refused_ = true;  // stays where it was
                done = true;
            }
            if (!done) {
                vx::RaycastHit below;
                const bool groundHit = vx::Physics::Raycast(ray, kWaterRay, _PlacementLayerMask, &below) &&
                                       below.gameObject != nullptr;
                // What is left here is an entry that is neither floating nor _NonWater with water
                // under the pointer, which goes to the bed, or a pointer without a water hit. In
                // that second case a _NonWater entry still gets the ground, and any other entry
                // stays where it is.
                if (groundHit && (entry->_NonWater ? !overWater : overWater)) HitFinalPosition(below);
            }
        }
    }
    if (refused_ != wasRefused) TintPreview(refused_);
    // Redrawn even when the preview did not move, since the squares depend on its place and
    // facing.
    if (dropBlock_) UpdateFootprint();
}

void SandboxController::HitFinalPosition(const vx::RaycastHit& hit) {
    if (hit.gameObject == nullptr) return;
    vx::GameObject* preview = _MovingObject.Get();
    if (preview == nullptr) return;
    vx::Transform& t = preview->GetTransform();
    if (_Duplication) {
        if (_Offset == vx::Vec3(0.0f)) _Offset = t.GetPosition() - hit.point;
        t.SetPosition(hit.point + _Offset);
    } else {
        t.SetPosition(hit.point);
    }
    metGround_ = true;
    if (_ActualSandboxItem != nullptr && _ActualSandboxItem->_RotationByTerain && _Rotation) {
        const vx::Vec3 up = t.GetUp();
        // Moves the up axis part of the way to the ground normal, so the preview leans over
        // several frames instead of snapping on uneven ground. The clamp to 1 keeps a long frame
        // from overshooting: a fraction of 0.25 covers a quarter of the gap.
        const vx::Vec3 u = up + (hit.normal - up) * vx::Clamp01(vx::Time::DeltaTime() * kTiltRate);
        SetUpAxis(t, u);
        const vx::Vec3 u2 = t.GetUp();
        // Limits the sideways parts of the axis, and with them the lean on steep ground. SetUpAxis
        // normalises afterwards: with a limit of 0.3, an axis of (0.6, 0.8, 0) becomes (0.3, 0.8,
        // 0) and ends near (0.35, 0.94, 0).
        SetUpAxis(t, vx::Vec3(vx::Clamp(u2.x, -kTiltLimit, kTiltLimit), u2.y, vx::Clamp(u2.z, -kTiltLimit, kTiltLimit)));
    }
}

// Ends the drag. The object is placed when the pointer is clear of the toolbar and the preview has
// met ground; the clean-up at the end runs either way.
void SandboxController::ReleaseSandboxItem() {
    vx::GameObject* preview = _MovingObject.Get();
    const SandboxItem* entry = _ActualSandboxItem;
    const vx::Vec3 pointer = vx::Input::mousePosition();
    // Without a toolbar border the limit is infinite, so a release at any height may place.
    float border = std::numeric_limits<float>::infinity();
    if (const vx::RectTransform* bar = _BarBorderPoint.Get()) border = bar->GetScreenRect().y;

    SandboxStep step;
    vx::GameObject* placed = nullptr;
    if (pointer.y < border && preview != nullptr && entry != nullptr) {
        const vx::Transform& t = preview->GetTransform();
        if (!metGround_) {
            // A preview that never found a place stays unplaced (it would stand at the origin).
            if (vx::Text* hint = _PlacementHint.Get()) hint->text = "";
        } else if (dropBlock_) {
            // Called without the refusal list, BlockSlots returns just the usable slots. The
            // soldiers made here share one step, so one undo takes back the whole block.
            for (const vx::Vec3& p : BlockSlots(*entry, t.GetPosition(), t.GetRotation()))
                if (vx::GameObject* o = CreatePlaced(*entry, p, t.GetRotation(), t.GetLocalScale(), _ActualFaction, true))
                    step.made.emplace_back(o);
        } else {
            placed = CreatePlaced(*entry, t.GetPosition(), t.GetRotation(), t.GetLocalScale(), _ActualFaction, true);
            if (placed != nullptr) step.made.emplace_back(placed);
            if (placed != nullptr && hasDragText_)
                if (Item* item = placed->GetComponent<Item>()) item->_CheckpointText = dragText_;
        }
    }
    // A move that ended: the older steps speak of the new object; the undo puts the old one back.
    if (hasMovedFrom_) {
        if (placed != nullptr) history_.Remap(movedFrom_.object, vx::ObjectRef(placed));
        // Recorded even when nothing was placed, so a move that ended over the toolbar can be
        // undone as well.
        step.removed.push_back(movedFrom_);
    }
    history_.Push(std::move(step));

    // In every case.
    SetCameraControl(true);
    _Rotation = true;
    // Zero is the "not measured" mark, and a leftover value would shift the next copy by the grip
    // of this one.
    _Offset = vx::Vec3(0.0f);
    _Duplication = false;
    if (preview != nullptr) GetScene().Destroy(preview);
    _MovingObject = vx::ObjectRef();
    _MovingAnyObject = false;
    hasMovedFrom_ = false;
    hasDragText_ = false;
    dropBlock_ = false;
    refused_ = false;
    // Runs after _MovingObject was cleared, so it just empties the hint and hides its panel.
    TintPreview(false);
    HideFootprint();
}

// The single way to make a placed object, shared by the drop and by CreateFromRecord, so the
// tallies are raised in one place. ForgetSoldier and ForgetItem lower them again. Returns null,
// with nothing counted, when the object could not be made.
vx::GameObject* SandboxController::CreatePlaced(const SandboxItem& entry, vx::Vec3 position, vx::Quat rotation,
                                                 vx::Vec3 scale, Faction faction, bool scaleSoldier) {
    if (entry.IsSoldier()) {
        // Soldiers have two sides here: any faction other than Enemy becomes Ally.
        const Faction side = faction == Faction::Enemy ? Faction::Enemy : Faction::Ally;
        Soldier* s = SpawnSoldierOfRecord(GetScene(), *entry._Rank, side, UnitStrength::Base(), position, rotation);
        if (s == nullptr) return nullptr;
        // A placed soldier is named by its catalogue template, as every placed item is (the
        // battle's AllySoldier<n> names are for soldiers a battle makes).
        s->GetGameObject().SetName(entry._Rank->_TemplateSoldiersRank.GetName());
        // This link makes the soldier recordable: RecordOf, AppendSoldierRecord and ForgetSoldier
        // pass over soldiers without it.
        s->_ThisItem = &entry;
        if (scaleSoldier) s->GetTransform().SetLocalScale(scale);
        soldiers_[side == Faction::Enemy ? 1 : 0] += 1;
        cost_ += entry._Rank->_RecruitmentPrice;
        counterDirty_ = true;
        return &s->GetGameObject();
    }
    vx::GameObject* o = vx::Instantiate(GetScene(), entry._SandboxTemplate, position, rotation);
    if (o == nullptr) return nullptr;
    o->GetTransform().SetLocalScale(scale);
    // An object without an Item component is still placed, but it is not counted, and RecordOf
    // cannot describe it for an undo of its removal.
    if (Item* item = o->GetComponent<Item>()) {
        item->_ThisItem = &entry;
        // Marks the item as part of the tally, so ForgetItem does not subtract one that was never
        // added.
        item->counted_ = true;
        items_ += 1;
        counterDirty_ = true;
    }
    return o;
}

std::vector<vx::Vec3> SandboxController::BlockSlots(const SandboxItem& entry, vx::Vec3 centre, vx::Quat facing,
                                                    std::vector<bool>* refused) const {
    // Lays a grid around `centre`, row by row from the front. With `refused` the result holds each
    // slot and a flag at the same index, as the footprint needs; without it the unusable slots are
    // left out, as the drop needs.
    const int32_t rows = std::max(_BrushRows, 1), columns = std::max(_BrushColumns, 1);
    vx::Vec3 forward = facing * vx::Vec3s::Forward;
    // Flattened so that a tilted preview does not shorten the spacing on the ground. A facing
    // straight up or down leaves nothing after this and falls back to the world's forward.
    forward.y = 0.0f;
    forward = vx::Normalize(forward);
    if (vx::LengthSq(forward) == 0.0f) forward = vx::Vec3s::Forward;
    // Forward turned a quarter about the vertical: facing (1, 0, 0) gives right (0, 0, -1).
    const vx::Vec3 right(forward.z, 0.0f, -forward.x);
    float level = 0.0f;
    const bool water = WaterLevel(level);
    std::vector<vx::Vec3> slots;
    slots.reserve(static_cast<size_t>(rows * columns));
    if (refused) refused->clear();
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c) {
            // Subtracting half of the last index centres the grid. With three rows and a spacing
            // of 2, the rows stand 2 ahead, at the centre and 2 behind; four columns stand at
            // -1.5, -0.5, 0.5 and 1.5 spacings.
            vx::Vec3 p = centre - forward * ((float(r) - float(rows - 1) * 0.5f) * entry._Spacing) +
                         right * ((float(c) - float(columns - 1) * 0.5f) * entry._Spacing);
            bool found = false;
            // Each slot takes its own terrain height, so the block follows a slope instead of the
            // preview's level.
            p.y = GroundAt(p.x, p.z, found);
            // Off the terrain counts as unusable for any entry, under water just for those marked
            // _NonWater.
            const bool wet = !found || (entry._NonWater && water && p.y <= level);
            if (refused) {
                slots.push_back(p);
                refused->push_back(wet);
            } else if (!wet) {
                slots.push_back(p);
            }
        }
    return slots;
}

// Reads the terrain alone, so other objects standing there do not raise the result. Outside it the
// return value is 0, which is also a possible height; test `found` first.
float SandboxController::GroundAt(float x, float z, bool& found) const {
    const vx::Terrain* t = terrain_.Get();
    const vx::Vec3 p(x, 0.0f, z);
    found = t != nullptr && t->ContainsXZ(p);
    return found ? t->SampleHeight(p) : 0.0f;
}

// `level` is left untouched when the scene has no water object, so use it only after a true
// result.
bool SandboxController::WaterLevel(float& level) const {
    const vx::GameObject* water = _Water.Get();
    if (water == nullptr) return false;
    level = water->GetTransform().GetPosition().y;
    return true;
}

// ---- the preview's look ---------------------------------------------------------------------

void SandboxController::TintPreview(bool refused) {
    if (vx::GameObject* preview = _MovingObject.Get())
        for (vx::MeshRenderer* r : preview->GetComponentsInChildren<vx::MeshRenderer>(true))
            r->color = refused ? _RefusedColor : _GhostColor;
    if (vx::Text* hint = _PlacementHint.Get()) hint->text = refused ? WordTable::Word("sandbox.no_water") : "";
    SetActive(_PlacementHintPanel, refused);
}

void SandboxController::UpdateFootprint() {
    const vx::GameObject* preview = _MovingObject.Get();
    if (preview == nullptr || _ActualSandboxItem == nullptr) return;
    vx::GameObject* o = footprint_.Get();
    if (o == nullptr) {
        // Made at the first block drag and kept; HideFootprint switches it off between drags and
        // does not destroy it.
        o = GetScene().CreateObject("FormationFootprint");
        auto* r = o->AddComponent<vx::MeshRenderer>(std::make_shared<vx::Mesh>());
        r->unlit = true;
        r->castShadows = false;
        r->receiveShadows = false;
        footprint_ = o;
    }
    o->SetActive(true);
    vx::MeshRenderer* renderer = o->GetComponent<vx::MeshRenderer>();
    vx::Mesh& mesh = *renderer->mesh;
    mesh.vertices.clear();
    mesh.indices.clear();
    std::vector<bool> wet;
    const vx::Transform& t = preview->GetTransform();
    const std::vector<vx::Vec3> slots = BlockSlots(*_ActualSandboxItem, t.GetPosition(), t.GetRotation(), &wet);
    // Half the side of a square. A spacing of 1 gives 0.35, so squares 0.7 wide with gaps of 0.3;
    // a spacing of 2 would give 0.7 and is cut to 0.6.
    const float h = std::min(0.35f * _ActualSandboxItem->_Spacing, 0.6f);
    const vx::Color ok{0.45f, 0.95f, 0.55f, 1.0f};
    for (size_t i = 0; i < slots.size(); ++i) {
        const vx::Color c = wet[i] ? _RefusedColor : ok;
        // Lifted a little so that the squares do not lie in the same plane as the ground.
        const vx::Vec3 p = slots[i] + vx::Vec3(0.0f, 0.12f, 0.0f);
        const uint32_t base = static_cast<uint32_t>(mesh.vertices.size());
        const vx::Vec3 corners[4] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
        for (const vx::Vec3& k : corners) mesh.vertices.push_back({p + k, vx::Vec3s::Up, c, {0.0f, 0.0f}});
        // Two triangles per square, offset by the vertices already present: the second square
        // starts at 4 and uses 4, 5, 6 and 4, 6, 7.
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    // The vertices were replaced, so bounds from the previous frame would no longer fit the block.
    mesh.RecalculateBounds();
    mesh.MarkChanged();
}

void SandboxController::HideFootprint() {
    if (vx::GameObject* o = footprint_.Get()) o->SetActive(false);
}

// ---- toolbar ----------------------------------------------------------------------------------

void SandboxController::SetHighlight(size_t index, bool shown) {
    // Index 0 is the delete mark, 1 the edit mark and 2 to 6 the edit modes. An index beyond the
    // list is ignored, so a toolbar with fewer images still works.
    if (index < _HighlightImages.size()) SetActive(_HighlightImages[index], shown);
}

bool SandboxController::HighlightShown(size_t index) const {
    return index < _HighlightImages.size() && IsShown(_HighlightImages[index]);
}

void SandboxController::SetCameraControl(bool control) {
    if (GameController* hub = Hub())
        if (CameraControls* camera = hub->_CameraControls.Get()) camera->_Control = control;
}

void SandboxController::OpenSubmenu(int indexOfMenu) {
    // Closing comes first, so at most one panel is open afterwards. An index outside the list
    // simply leaves them all closed.
    CloseAllSubmenu();
    if (indexOfMenu >= 0 && static_cast<size_t>(indexOfMenu) < _Submenu.size()) SetActive(_Submenu[static_cast<size_t>(indexOfMenu)], true);
}

void SandboxController::CloseAllSubmenu() {
    for (const vx::ObjectRef& panel : _Submenu) SetActive(panel, false);
}

void SandboxController::OpenAllyFaction() {
    CloseAllSubmenu();
    _ActualFaction = Faction::Ally;
    // _FactionSandbox swaps which panel belongs to which side: at zero allies open panel 1 and
    // enemies panel 2, otherwise the other way round.
    OpenSubmenu(SavedValues::_FactionSandbox != 0 ? 2 : 1);
}

void SandboxController::OpenEnemyFaction() {
    CloseAllSubmenu();
    _ActualFaction = Faction::Enemy;
    OpenSubmenu(SavedValues::_FactionSandbox != 0 ? 1 : 2);
}

void SandboxController::DeleteSandboxItem() {
    // Switches delete mode on and off and removes no object itself. _ActivBuild false means that
    // delete mode is on.
    if (_ActivBuild) {
        _ActivBuild = false;
        // The buttons are shown at this point, so EditMode takes its closing branch and does not
        // call back here.
        if (IsShown(_EditModeButtons)) EditMode();
        ResetHighlihtImages();
        SetHighlight(0, true);
    } else {
        _ActivBuild = true;
        SetHighlight(0, false);
    }
    if (GameController* hub = Hub())
        if (AudioManager* sounds = hub->_AudioManager.Get()) AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition());
}

void SandboxController::EditMode() {
    if (IsShown(_EditModeButtons)) {
        SetActive(_EditModeButtons, false);
        _ActualEditMode = EditModeT::None;
        SetHighlight(1, false);
        ResetHighlihtImages();
    } else {
        SetActive(_EditModeButtons, true);
        SetHighlight(1, true);
        // Delete mode is on here, so the call takes the branch that switches it off. The two modes
        // exclude each other without calling one another in a loop.
        if (!_ActivBuild) DeleteSandboxItem();
    }
}

void SandboxController::SetEditMode(EditModeT editMode) {
    _ActivBuild = true;
    _ActualEditMode = editMode;
    ResetHighlihtImages();
}

void SandboxController::ResetHighlihtImages() {
    // A mode with value v lights image v + 1, so values 1 to 5 light images 2 to 6. Any other
    // value leaves the five dark.
    const int32_t shown = static_cast<int32_t>(_ActualEditMode) + 1;
    for (size_t k = 2; k <= 6; ++k) SetHighlight(k, static_cast<int32_t>(k) == shown);
}

void SandboxController::ChangeBrushRows() {
    _BrushRows = NextStep(kBrushRowSteps, std::size(kBrushRowSteps), _BrushRows);
    SetBrushText();
}

void SandboxController::ChangeBrushColumns() {
    _BrushColumns = NextStep(kBrushColumnSteps, std::size(kBrushColumnSteps), _BrushColumns);
    SetBrushText();
}

void SandboxController::SetBrushText() {
    if (vx::Text* t = _BrushText.Get())
        t->text = std::to_string(_BrushRows) + " x " + std::to_string(_BrushColumns) + " = " +
                  std::to_string(_BrushRows * _BrushColumns);
}

// ---- advertisement ----------------------------------------------------------------------------

void SandboxController::ShowAd() {
    // The limit itself is not enough: with a limit of 60 ticks the advertisement is due at 61.
    if (SavedValues::_SandboxAdTimer <= kAdSeconds) return;
    SavedValues::_SandboxAdTimer = 0;
    Invoke("LoadInterstitialAd", kAdReload);
    if (AdManager* ads = Ads()) ads->DisplayInterstitialAd();
}

void SandboxController::LoadInterstitialAd() {
    if (AdManager* ads = Ads()) ads->LoadInterstitialAd();
}

void SandboxController::SetActualCamera(vx::Camera* pCam) { _ActualCamera = pCam; }

// ---- what placed objects tell the controller ------------------------------------------------

int32_t SandboxController::IndexOfItem(const SandboxItem* entry) const {
    // Returns -1 for an entry that is null or not in the list, which CreateFromRecord rejects.
    // Records hold this position and not the entry, so reordering _ListOfSandboxItem changes what
    // existing records mean.
    if (entry == nullptr) return -1;
    const auto it = std::find(_ListOfSandboxItem.begin(), _ListOfSandboxItem.end(), entry);
    return it == _ListOfSandboxItem.end() ? -1 : static_cast<int32_t>(it - _ListOfSandboxItem.begin());
}

bool SandboxController::RecordOf(const vx::GameObject& object, ItemData& out) const {
    const vx::Transform& t = object.GetTransform();
    auto fill = [&](const SandboxItem* entry, int32_t faction, const std::string& text) {
        const vx::Vec3 p = t.GetPosition(), s = t.GetLocalScale(), e = t.GetEulerAngles();
        out._IndexOfSandboxItem = IndexOfItem(entry);
        out._PositionX = p.x, out._PositionY = p.y, out._PositionZ = p.z;
        out._ScaleX = s.x, out._ScaleY = s.y, out._ScaleZ = s.z;
        out._RotationX = e.x, out._RotationY = e.y, out._RotationZ = e.z;
        out._Faction = faction;
        out._CheckpointText = text;
    };
    // An object counts as a soldier or an item only with its catalogue link set. When neither
    // fits, the result is false and `out` is not written.
    if (const Soldier* s = object.GetComponent<Soldier>(); s != nullptr && s->_ThisItem != nullptr) {
        fill(s->_ThisItem, static_cast<int32_t>(s->_Faction), "");
        return true;
    }
    if (const Item* item = object.GetComponent<Item>(); item != nullptr && item->_ThisItem != nullptr) {
        // Items have no side of their own and are recorded as Neutral.
        fill(item->_ThisItem, static_cast<int32_t>(Faction::Neutral), item->_CheckpointText);
        return true;
    }
    return false;
}

vx::GameObject* SandboxController::CreateFromRecord(const ItemData& record) {
    // The index may come from a record made with another list, so it is checked before use.
    if (record._IndexOfSandboxItem < 0 || static_cast<size_t>(record._IndexOfSandboxItem) >= _ListOfSandboxItem.size())
        return nullptr;
    const SandboxItem* entry = _ListOfSandboxItem[static_cast<size_t>(record._IndexOfSandboxItem)];
    if (entry == nullptr) return nullptr;
    // ReleaseSandboxItem reads this member, so a call during a drag would change what gets
    // dropped. Undo returns early in that case.
    _ActualSandboxItem = entry;
    const vx::Vec3 position(record._PositionX, record._PositionY, record._PositionZ);
    const vx::Quat rotation = vx::Euler(record._RotationX, record._RotationY, record._RotationZ);
    const vx::Vec3 scale(record._ScaleX, record._ScaleY, record._ScaleZ);
    // A soldier keeps its template's scale.
    vx::GameObject* o = CreatePlaced(*entry, position, rotation, scale, static_cast<Faction>(record._Faction), false);
    if (o != nullptr)
        if (Item* item = o->GetComponent<Item>()) item->_CheckpointText = record._CheckpointText;
    return o;
}

// Puts back the transform and nothing else, the same values that SameRecord compares.
void SandboxController::ApplyRecord(vx::GameObject& object, const ItemData& record) const {
    vx::Transform& t = object.GetTransform();
    t.SetPositionAndRotation(vx::Vec3(record._PositionX, record._PositionY, record._PositionZ),
                             vx::Euler(record._RotationX, record._RotationY, record._RotationZ));
    t.SetLocalScale(vx::Vec3(record._ScaleX, record._ScaleY, record._ScaleZ));
}

// To be called while the object still has its components, since the record is read from them. An
// object that cannot be recorded leaves no step.
void SandboxController::RememberRemoval(const vx::GameObject& object) {
    SandboxStep step;
    SandboxStep::Record r;
    if (!RecordOf(object, r.data)) return;
    r.object = &object;
    step.removed.push_back(std::move(r));
    history_.Push(std::move(step));
}

void SandboxController::BeginEdit(const vx::GameObject& object) {
    if (_ActualEditMode == EditModeT::None) return;
    // Set for any edit mode, including those that record nothing below, so that Update returns the
    // camera at the release.
    cameraHeldByEdit_ = true;
    if (_ActualEditMode != EditModeT::Rotate && _ActualEditMode != EditModeT::Scale && _ActualEditMode != EditModeT::UpDown)
        return;
    // The first record of a press is kept. Replacing it on a later call would lose the state from
    // before the edit.
    for (const SandboxStep::Record& r : editing_)
        if (r.object == &object) return;
    SandboxStep::Record r;
    if (!RecordOf(object, r.data)) return;
    r.object = &object;
    editing_.push_back(std::move(r));
}

void SandboxController::FinishEdits() {
    if (editing_.empty()) return;
    SandboxStep step;
    for (SandboxStep::Record& r : editing_) {
        const vx::GameObject* o = r.object.Get();
        ItemData now;
        // Leaves out objects that are gone, being destroyed or back at their old transform, since
        // there is nothing to put back for them.
        if (o == nullptr || o->IsBeingDestroyed() || !RecordOf(*o, now) || SameRecord(now, r.data)) continue;
        step.edited.push_back(std::move(r));
    }
    editing_.clear();
    history_.Push(std::move(step));
}

void SandboxController::Undo() {
    if (_MovingAnyObject) return;
    // Closes an edit still in progress, so that it becomes the newest step and is the one taken
    // back.
    FinishEdits();
    SandboxStep step;
    if (!history_.Pop(step)) return;
    for (const vx::ObjectRef& ref : step.made)
        if (vx::GameObject* o = ref.Get(); o != nullptr && !o->IsBeingDestroyed()) GetScene().Destroy(o);
    for (const SandboxStep::Record& r : step.removed) {
        // The object returns as a new one built from its record, so the history is told to replace
        // the old reference.
        const vx::ObjectRef was = r.object;
        if (vx::GameObject* o = CreateFromRecord(r.data)) history_.Remap(was, vx::ObjectRef(o));
    }
    for (const SandboxStep::Record& r : step.edited)
        if (vx::GameObject* o = r.object.Get(); o != nullptr && !o->IsBeingDestroyed()) ApplyRecord(*o, r.data);
    if (GameController* hub = Hub())
        if (AudioManager* sounds = hub->_AudioManager.Get()) AudioManager::PlayAt(sounds->_Click, GetTransform().GetPosition());
}

void SandboxController::AppendSoldierRecord(const Soldier& soldier) {
    ItemData record;
    // A soldier without a catalogue entry has no index to store, so it is logged and left out of
    // _SavingData.
    if (soldier._ThisItem == nullptr || !RecordOf(soldier.GetGameObject(), record)) {
        vx::Log::Info("this item is missing");
        return;
    }
    _SavingData.push_back(std::move(record));
}

// ---- tallies ----------------------------------------------------------------------------------

void SandboxController::ForgetSoldier(const Soldier& soldier) {
    // Mirrors the counting in CreatePlaced: soldiers without a catalogue entry were not counted
    // there and must not be subtracted here.
    if (soldier._ThisItem == nullptr || soldier._ThisItem->_Rank == nullptr) return;
    int32_t& n = soldiers_[soldier._Faction == Faction::Enemy ? 1 : 0];
    n = std::max(n - 1, 0);
    cost_ -= soldier._ThisItem->_Rank->_RecruitmentPrice;
    counterDirty_ = true;
}

void SandboxController::ForgetItem(const Item& item) {
    if (!item.counted_) return;
    items_ = std::max(items_ - 1, 0);
    counterDirty_ = true;
}

// Slot 1 holds the enemies and slot 0 everyone else, so asking for Neutral returns the number of
// allies.
int32_t SandboxController::SoldierCount(Faction side) const { return soldiers_[side == Faction::Enemy ? 1 : 0]; }

void SandboxController::UpdateCounter() {
    counterDirty_ = false;
    // The word table's format receives allies, enemies and total recruitment price in that order,
    // so its placeholders must match.
    if (vx::Text* t = _CounterText.Get())
        t->text = WordTable::Format("sandbox.counter", {Thousands(soldiers_[0]), Thousands(soldiers_[1]), Thousands(cost_)});
}
