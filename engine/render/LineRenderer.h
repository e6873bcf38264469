#pragma once
// LineRenderer: a straight two-point line drawn as a flat ribbon turned towards the camera,
// unlit, with alpha blending (order markers, aim lines).

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace vx {

class LineRenderer : public Behaviour {
public:
    Vec3 start{0.0f};
    Vec3 end{0.0f, 0.0f, 1.0f};
    bool useWorldSpace = true;  // false: points are local to the object's transform
    float width = 0.1f;         // world units
    Color color{};
    bool visible = true;

    void SetPositions(Vec3 a, Vec3 b) { start = a; end = b; }
    // The two points in world space.
    Vec3 GetWorldStart() const;
    Vec3 GetWorldEnd() const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace vx
