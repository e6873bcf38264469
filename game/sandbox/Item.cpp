/*
 * Runs a placed object's life in the sandbox: selecting, editing, deleting and saving it, and
 * greeting soldiers at a waypoint. Pressed sets _IsSelected, the marker and the press frame;
 * Update then applies the controller's edit mode frame by frame until a pointer release ends the
 * selection. SaveItem works out the catalogue index before RegisterItem puts it into the record.
 * Pressed and Update do nothing without an enabled current controller.
 */
#include "game/sandbox/Item.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "game/battle/ModeManager.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/AudioManager.h"
#include "game/core/GameController.h"
#include "game/terrain/ProEditingHeightCorrector.h"
#include "game/sandbox/SandboxController.h"

namespace {

using EditModeT = GlobalEnums::EditMode;

GameController* Hub() { return GameController::_I.Get(); }

void SetCameraControl(bool control) {
    if (GameController* hub = Hub())
        if (CameraControls* camera = hub->_CameraControls.Get()) camera->_Control = control;
}

void SetActive(const vx::ObjectRef& object, bool active) {
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

}  // namespace

void Item::Start() {
    if (SandboxController::Current() == nullptr) {
        // Plain scenery outside the sandbox.
        if (vx::GameObject* marker = _EditingObjectMarker.Get()) GetScene().Destroy(marker);
        GetScene().Destroy(this);
        return;
    }
    GetGameObject().AddComponent<ProEditingHeightCorrector>();
    SetActive(_EditingObjectMarker, false);
}

void Item::Pressed() {
    if (ModeManager::CurrentMode() != GlobalEnums::GameMode::Sandbox) return;
    SandboxController* controller = SandboxController::Current();
    // A resting sandbox (the terrain editor is open) neither edits nor deletes.
    if (controller == nullptr || !controller->IsEnabled()) return;
    if (controller->_ActualEditMode != EditModeT::None) {
        SetCameraControl(false);
        SetActive(_EditingObjectMarker, true);
        _IsSelected = true;
        selectedFrame_ = GetScene().GetTime().frameCount;
        controller->BeginEdit(GetGameObject());
    }
    if (!controller->_ActivBuild) {
        if (GameController* hub = Hub())
            if (AudioManager* sounds = hub->_AudioManager.Get()) sounds->CreateDeleteSoldierSound();
        // Handed over before the Destroy, while the object is still there to be read.
        controller->RememberRemoval(GetGameObject());
        GetScene().Destroy(&GetGameObject());
    }
}

void Item::Update() {
    SandboxController* controller = SandboxController::Current();
    if (controller == nullptr || !controller->IsEnabled()) return;
    // 1. A release anywhere ends the selection.
    if (vx::Input::GetMouseButtonUp(0)) {
        SetCameraControl(true);
        _IsSelected = false;
        SetActive(_EditingObjectMarker, false);
    }
    const EditModeT mode = controller->_ActualEditMode;
    vx::Transform& t = GetTransform();
    // 2. In the Scale mode every item is kept within its scale limits.
    if (mode == EditModeT::Scale) {
        // Only x is read because the scale is kept uniform. The flags keep what was found before
        // the cut: at 1.53 with a limit of 1.5, _UpLimit is true for this frame although the scale
        // is 1.5 again.
        const float x = t.GetLocalScale().x;
        _UpLimit = x > _MaxScaleFactor;
        if (_UpLimit) t.SetLocalScale(vx::Vec3(_MaxScaleFactor));
        _DownLimit = x < _MinScaleFactor;
        if (_DownLimit) t.SetLocalScale(vx::Vec3(_MinScaleFactor));
    }
    // An item without a catalogue entry can be selected and marked, but dragging does not change
    // it.
    if (!_IsSelected || _ThisItem == nullptr) return;
    // 3. The selected item follows the pointer's movement (from the frame after the press).
    if (selectedFrame_ == GetScene().GetTime().frameCount && mode != EditModeT::Move && mode != EditModeT::Copy) return;
    const float dx = vx::Input::GetAxis("Mouse X"), dy = vx::Input::GetAxis("Mouse Y");
    switch (mode) {
        case EditModeT::Move:
            // The drag carries it on; the object itself goes once the drag has started.
            if (controller->PressCreateSandboxItem(*_ThisItem, t.GetPosition(), t.GetRotation(), t.GetLocalScale(),
                                                   GlobalEnums::Faction::Neutral, &GetGameObject(), true)) {
                // Reached only when the controller accepts; on a refusal the item stays selected
                // and in place, and the next frame tries again until the release.
                _IsSelected = false;
                GetScene().Destroy(&GetGameObject());
            }
            break;
        case EditModeT::Rotate:
            t.Rotate(vx::Vec3(0.0f, -(dx * _RotSpeed * vx::kPi / 180.0f), 0.0f));
            break;
        case EditModeT::Scale: {
            if (_NonScaleObject) break;
            // Positive d shrinks: dx = 1 at speed 3 gives 0.052, so scale 1 becomes 0.948; dx = 2
            // would give 0.105 and is cut to 0.1. A step can still end up to 0.1 past a limit,
            // which the next frame's check takes back.
            float d = vx::Clamp(dx * _ScaSpeed * vx::kPi / 180.0f, -0.1f, 0.1f);
            // At the lower limit only growth (d below 0) is let through, at the upper one only
            // shrinking.
            if (_DownLimit) d = std::min(d, 0.0f);
            if (_UpLimit) d = std::max(d, 0.0f);
            t.SetLocalScale(t.GetLocalScale() - vx::Vec3(d));
            break;
        }
        case EditModeT::Copy:
            controller->PressCreateSandboxItem(*_ThisItem, t.GetPosition(), t.GetRotation(), t.GetLocalScale(),
                                               GlobalEnums::Faction::Neutral, &GetGameObject());
            break;
        case EditModeT::UpDown: {
            const vx::Vec3 p = t.GetPosition();
            // A dy of 1 in a frame of 0.02 s raises the item by 0.5.
            t.SetPosition(vx::Vec3(p.x, p.y + dy * 25.0f * vx::Time::DeltaTime(), p.z));
            break;
        }
        case EditModeT::None:
            break;
    }
}

void Item::SaveItem() {
    SandboxController* controller = SandboxController::Current();
    if (_ThisItem == nullptr) {
        vx::Log::Info("this item is missing");
        return;
    }
    if (controller != nullptr) _IndexOfSandboxItem = controller->IndexOfItem(_ThisItem);
    RegisterItem();
}

void Item::RegisterItem() {
    SandboxController* controller = SandboxController::Current();
    ItemData record;
    if (controller == nullptr || !controller->RecordOf(GetGameObject(), record)) return;
    // Set after RecordOf has filled the record, so the index kept in this item is the one stored.
    record._IndexOfSandboxItem = _IndexOfSandboxItem;
    controller->_SavingData.push_back(std::move(record));
}

void Item::OnDestroy() {
    if (SandboxController* controller = SandboxController::Current()) controller->ForgetItem(*this);
}

void Item::OnTriggerEnter(vx::Collider& other) {
    if (!_IsWaypoint) return;
    // Searched upwards, since the collider may sit on a child of the soldier's object.
    const Soldier* soldier = other.GetGameObject().GetComponentInParent<Soldier>();
    if (soldier == nullptr) return;
    // A waypoint greets arrivals of the battle; a soldier placed on it while building is no arrival.
    if (ModeManager::CurrentMode() == GlobalEnums::GameMode::Sandbox) return;
    vx::Log::Info("COLLIDOVALO S PLAYEREM");
    if (soldier->_Faction != GlobalEnums::Faction::Ally) return;
    if (GameController* hub = Hub()) hub->SetNotification(_CheckpointText);
    // The whole waypoint goes inactive after its greeting, so later arrivals get none; soldiers of
    // other factions return above and leave it standing for the next ally.
    GetGameObject().SetActive(false);
}
