#pragma once
// BarracksModelTurn: the stand the barracks' unit models stand on. A drag that starts off the
// user interface turns it about the vertical (a finger or the mouse); a while after the drag
// it swings back to the pose it was authored in, so the model faces the player again.

#include "engine/core/Behaviour.h"

class BarracksModelTurn : public vx::Behaviour {
public:
    float _DegreesPerPixel = 0.35f;  // turn per pixel of horizontal drag
    float _ReturnDelay = 2.5f;       // seconds after a drag before the stand swings back
    float _ReturnSpeed = 90.0f;      // degrees per second of that swing

    // The turn away from the authored pose, degrees.
    float GetTurn() const { return turn_; }

    void Start() override;
    void Update() override;

private:
    void Apply();
    float restYaw_ = 0.0f;
    float turn_ = 0.0f;
    float sinceDrag_ = 0.0f;
    bool dragging_ = false;
};
