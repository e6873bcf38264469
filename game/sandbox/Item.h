#pragma once
// Item: the behaviour of a placed sandbox scenery object (waypoints included). In an edit mode
// a press on it (found by the SandboxSelector) selects it until the pointer is released, and
// while selected the pointer's movement moves (hands it to the placement drag), turns, scales,
// raises or lowers, or copies it; in delete mode the press deletes it. A waypoint greets the
// player's soldiers that reach it during the battle with its notification.
//
// In a scene without a sandbox controller the item removes itself (and its selection marker)
// when it starts, leaving plain scenery; in the sandbox it gets a ground-height corrector.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <string>

struct SandboxItem;

class Item : public vx::Behaviour {
public:
    const SandboxItem* _ThisItem = nullptr;  // the catalogue entry it was made from
    int32_t _IndexOfSandboxItem = 0;         // its place in the catalogue, worked out when saving
    float _RotSpeed = 600.0f;                // Rotate mode: turning per unit of pointer movement
    float _ScaSpeed = 3.0f;                  // Scale mode: scaling per unit of pointer movement
    float _MaxScaleFactor = 1.5f;            // largest uniform scale
    float _MinScaleFactor = 0.5f;            // smallest uniform scale
    bool _UpLimit = false;                   // stood above the largest scale at the last check
    bool _DownLimit = false;                 // stood below the smallest scale at the last check
    bool _NonScaleObject = false;            // the Scale mode leaves it alone (authored)
    bool _IsWaypoint = false;                // greets the player's soldiers that reach it (authored)
    std::string _CheckpointText;             // the greeting; stored in scene files
    vx::ObjectRef _EditingObjectMarker;      // child shown while the item is selected (authored)
    bool _IsSelected = false;                // pressed in an edit mode, pointer not yet released

    // A press found by the selector (only while the sandbox is being built).
    void Pressed();
    // Works out the catalogue index and appends the item's record to the controller's save list;
    // an item without a catalogue entry is logged and skipped.
    void SaveItem();
    void RegisterItem();

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnTriggerEnter(vx::Collider& other) override;

private:
    bool counted_ = false;     // counted by the controller's tally
    int64_t selectedFrame_ = -1;  // the frame of the press: its jump of the pointer is no edit
    friend class SandboxController;
};
