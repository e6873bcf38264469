#pragma once
// MenuCharacterRotate: the menu's figure, turned by the player with a finger or the mouse.
// A press on the figure (its capsule collider) grabs it; while the pointer is held in the frames
// after that press the figure turns about its own up axis by -(Mouse X x rotSpeed x pi/180) degrees each
// frame; releasing the primary button anywhere lets it go. When it starts, the capsule
// collider is switched off and on again, so the physics world takes its authored size.

#include "engine/core/Behaviour.h"

class MenuCharacterRotate : public vx::Behaviour {
public:
    bool _Nakliklej = false;  // the figure was pressed and is being turned
    float rotSpeed = 600.0f;

    void Start() override;
    void Update() override;
    void OnPointerDown(const vx::PointerEvent& e) override;
};
