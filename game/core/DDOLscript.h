#pragma once
// DDOLscript: keeps its object (and its children) alive across scene loads - persistent music,
// for example. The object should be a root object.

#include "engine/core/Behaviour.h"

class DDOLscript : public vx::Behaviour {
public:
    void Awake() override;
};
