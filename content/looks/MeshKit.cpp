/*
 * Builds up one mesh by appending primitives to it. The shape methods make a primitive about its
 * own origin, and Placement turns position, angles and stretch into the matrix that sets it in the
 * mesh. Add appends a finished mesh the same way but passes no colour. The methods return the kit
 * itself, so calls can be chained.
 */
#include "content/looks/MeshKit.h"

#include <glm/gtc/matrix_transform.hpp>

namespace content::looks {

vx::Mat4 Placement(vx::Vec3 at, vx::Vec3 euler, vx::Vec3 scale) {
    vx::Mat4 m = glm::translate(vx::Mat4(1.0f), at);
    if (euler != vx::Vec3(0.0f)) m = m * glm::mat4_cast(vx::Euler(euler.x, euler.y, euler.z));
    return glm::scale(m, scale);
}

MeshKit& MeshKit::Box(vx::Vec3 at, vx::Vec3 size, vx::Color color, vx::Vec3 euler) {
    mesh_.Append(vx::MeshBuilder::Box(size), Placement(at, euler, vx::Vec3(1.0f)), color);
    return *this;
}

MeshKit& MeshKit::Sphere(vx::Vec3 at, float radius, vx::Color color, vx::Vec3 scale, vx::Vec3 euler, int segments,
                         int rings) {
    mesh_.Append(vx::MeshBuilder::Sphere(radius, segments, rings), Placement(at, euler, scale), color);
    return *this;
}

MeshKit& MeshKit::Cylinder(vx::Vec3 at, float radius, float height, vx::Color color, vx::Vec3 euler, int segments,
                           vx::Vec3 scale) {
    mesh_.Append(vx::MeshBuilder::Cylinder(radius, height, segments), Placement(at, euler, scale), color);
    return *this;
}

MeshKit& MeshKit::Cone(vx::Vec3 at, float radius, float height, vx::Color color, vx::Vec3 euler, int segments,
                       vx::Vec3 scale) {
    mesh_.Append(vx::MeshBuilder::Cone(radius, height, segments), Placement(at, euler, scale), color);
    return *this;
}

MeshKit& MeshKit::Capsule(vx::Vec3 at, float radius, float height, vx::Color color, vx::Vec3 euler, int segments) {
    // The height is raised to at least the diameter, since the two round caps alone need that
    // much: radius 0.3 with height 0.4 is built 0.6 high.
    mesh_.Append(vx::MeshBuilder::Capsule(radius, std::max(height, 2.0f * radius), segments, 3),
                 Placement(at, euler, vx::Vec3(1.0f)), color);
    return *this;
}

MeshKit& MeshKit::Add(const vx::Mesh& mesh, vx::Vec3 at, vx::Vec3 euler, vx::Vec3 scale) {
    mesh_.Append(mesh, Placement(at, euler, scale));
    return *this;
}

}  // namespace content::looks
