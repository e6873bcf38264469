// Vexilla math: vectors, quaternions and the angle helpers the game uses.
//
// Frame: +X right, +Y up, +Z forward (a left-handed frame); angles in degrees.
// Euler angles apply roll (Z), then pitch (X), then yaw (Y); a positive yaw turns +Z toward +X,
// a positive pitch tips +Z downward. Rotations blend by normalised linear interpolation.
#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <glm/mat4x4.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace vx {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat4 = glm::mat4;
using Quat = glm::quat;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

namespace Vec3s {
inline constexpr Vec3 Zero{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 One{1.0f, 1.0f, 1.0f};
inline constexpr Vec3 Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 Down{0.0f, -1.0f, 0.0f};
inline constexpr Vec3 Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 Back{0.0f, 0.0f, -1.0f};
inline constexpr Vec3 Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 Left{-1.0f, 0.0f, 0.0f};
}  // namespace Vec3s

inline Quat IdentityQuat() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// --- scalars ---------------------------------------------------------------------------------
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }
inline float MoveTowards(float cur, float target, float maxDelta) {
    if (std::fabs(target - cur) <= maxDelta) return target;
    return cur + (target > cur ? maxDelta : -maxDelta);
}
// Same-sign-aware float comparison with a relative tolerance.
bool Approximately(float a, float b);
// Shortest signed difference between two angles in degrees, in [-180, 180].
float DeltaAngle(float current, float target);
float MoveTowardsAngle(float current, float target, float maxDelta);
// Wraps an angle in degrees to [0, 360).
float WrapAngle360(float degrees);
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt,
                 float maxSpeed = 1e30f);

// --- vectors ---------------------------------------------------------------------------------
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float Length(Vec3 v) { return std::sqrt(Dot(v, v)); }
inline float LengthSq(Vec3 v) { return Dot(v, v); }
inline float Distance(Vec3 a, Vec3 b) { return Length(a - b); }
inline float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
inline float Length(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
inline float Distance(Vec2 a, Vec2 b) { return Length(a - b); }
// Unit vector along v, or zero for a (near) zero vector.
Vec3 Normalize(Vec3 v);
Vec2 Normalize(Vec2 v);
inline Vec3 Lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDistance);
// Unsigned angle between two vectors in degrees, 0..180.
float Angle(Vec3 from, Vec3 to);
// Signed angle from `from` to `to` around `axis`, degrees.
float SignedAngle(Vec3 from, Vec3 to, Vec3 axis);
Vec3 ProjectOnPlane(Vec3 v, Vec3 normal);
Vec3 ClampMagnitude(Vec3 v, float maxLength);

// --- rotations -------------------------------------------------------------------------------
// Rotation from Euler angles in degrees (x pitch, y yaw, z roll).
Quat Euler(float x, float y, float z);
inline Quat Euler(Vec3 e) { return Euler(e.x, e.y, e.z); }
// Euler angles in degrees, each in [0, 360), of a rotation (inverse of Euler()).
Vec3 ToEuler(Quat q);
Quat AngleAxis(float degrees, Vec3 axis);
// Rotation whose +Z looks along `forward` and whose +Y is as close to `up` as possible.
// A zero forward gives the identity.
Quat LookRotation(Vec3 forward, Vec3 up = Vec3s::Up);
// Normalised linear interpolation, t clamped to [0, 1], along the shorter arc.
Quat Nlerp(Quat a, Quat b, float t);
Quat Slerp(Quat a, Quat b, float t);
// Angle in degrees between two rotations.
float Angle(Quat a, Quat b);
Quat RotateTowards(Quat from, Quat to, float maxDegrees);
Quat FromToRotation(Vec3 from, Vec3 to);
inline Vec3 Rotate(Quat q, Vec3 v) { return q * v; }
inline Quat Inverse(Quat q) { return glm::inverse(q); }
inline Quat Normalize(Quat q) { return glm::normalize(q); }

// Translation * rotation * scale.
Mat4 TRS(Vec3 position, Quat rotation, Vec3 scale);

// --- shapes ----------------------------------------------------------------------------------
struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half size
    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    bool Contains(Vec3 p) const;
    void Encapsulate(Vec3 p);
    static Bounds FromMinMax(Vec3 mn, Vec3 mx) { return {(mn + mx) * 0.5f, (mx - mn) * 0.5f}; }
};

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static Color Lerp(Color a, Color b, float t);
    bool operator==(const Color&) const = default;
};

}  // namespace vx
