/*
 * Computes scalar, vector and rotation results from their arguments alone, with no shared state;
 * SmoothDamp is the one that needs its caller to carry a value, the velocity, between calls. Small
 * helpers feed larger ones: DeltaAngle picks the short way round for MoveTowardsAngle, and the
 * quaternion Angle sets the step fraction in RotateTowards. Normalize turns near-zero vectors into
 * exact zero, which LookRotation tests for and FromToRotation tolerates.
 */
#include "engine/math/Math.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/mat3x3.hpp>

namespace vx {

bool Approximately(float a, float b) {
    // The tolerance has a floor of 8e-6, which takes over when both magnitudes are below 8; at
    // 1000 it is about 0.001.
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f * 8.0f);
}

float WrapAngle360(float d) {
    float r = std::fmod(d, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // A tiny negative input such as -1e-6 rounds to exactly 360 after the addition above, so it
    // must wrap once more to 0.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

float DeltaAngle(float current, float target) {
    // From 350 to 10 the raw difference is -340, which becomes +20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float MoveTowardsAngle(float current, float target, float maxDelta) {
    float d = DeltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    // Steps toward the unwrapped target, so the result can leave [0, 360): 358 toward 10 by at
    // most 5 gives 363.
    return MoveTowards(current, current + d, maxDelta);
}

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt, float maxSpeed) {
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    // Polynomial approximation of exp(-x), the decay of a critically damped spring over dt.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float origTarget = target;
    float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // Detects reaching or passing the real target, kept in origTarget because the speed limit may
    // have moved target closer; the value then lands there and velocity becomes zero.
    if ((origTarget - current > 0.0f) == (out > origTarget)) {
        out = origTarget;
        velocity = dt > 0.0f ? (out - origTarget) / dt : 0.0f;
    }
    return out;
}

Vec3 Normalize(Vec3 v) {
    float len = Length(v);
    return len > 1e-5f ? v / len : Vec3(0.0f);
}

Vec2 Normalize(Vec2 v) {
    float len = Length(v);
    return len > 1e-5f ? v / len : Vec2(0.0f);
}

Vec3 MoveTowards(Vec3 cur, Vec3 target, float maxDistance) {
    Vec3 d = target - cur;
    float len = Length(d);
    if (len <= maxDistance || len == 0.0f) return target;
    return cur + d / len * maxDistance;
}

float Angle(Vec3 from, Vec3 to) {
    float denom = std::sqrt(LengthSq(from) * LengthSq(to));
    if (denom < 1e-15f) return 0.0f;
    // Rounding can push the cosine just past 1, where acos would give NaN.
    float c = Clamp(Dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRad2Deg;
}

float SignedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    float a = Angle(from, to);
    float s = Dot(axis, Cross(from, to));
    return s < 0.0f ? -a : a;
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 n) {
    float nn = Dot(n, n);
    // Dividing by nn lets n have any length; a near-zero n defines no plane, so v comes back
    // unchanged.
    if (nn < 1e-12f) return v;
    return v - n * (Dot(v, n) / nn);
}

Vec3 ClampMagnitude(Vec3 v, float maxLength) {
    float len = Length(v);
    return len > maxLength && len > 0.0f ? v * (maxLength / len) : v;
}

Quat AngleAxis(float degrees, Vec3 axis) { return glm::angleAxis(degrees * kDeg2Rad, Normalize(axis)); }

Quat Euler(float x, float y, float z) {
    return AngleAxis(y, Vec3s::Up) * AngleAxis(x, Vec3s::Right) * AngleAxis(z, Vec3s::Forward);
}

Vec3 ToEuler(Quat q) {
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    auto R = [&](int r, int c) { return m[c][r]; };  // glm is column-major
    float sx = Clamp(-R(1, 2), -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = std::atan2(R(0, 2), R(2, 2));
        z = std::atan2(R(1, 0), R(1, 1));
    } else {  // gimbal lock: put everything in yaw
        // At pitch 90 only yaw minus roll is determined: Euler(90, 30, 10) comes back as yaw 20,
        // roll 0.
        y = std::atan2(-R(2, 0), R(0, 0));
        z = 0.0f;
    }
    return {WrapAngle360(x * kRad2Deg), WrapAngle360(y * kRad2Deg), WrapAngle360(z * kRad2Deg)};
}

Quat LookRotation(Vec3 forward, Vec3 up) {
    Vec3 z = Normalize(forward);
    if (LengthSq(z) == 0.0f) return IdentityQuat();
    Vec3 x = Cross(up, z);
    if (LengthSq(x) < 1e-10f) {  // forward parallel to up: pick any perpendicular right
        x = Cross(std::fabs(z.y) < 0.99f ? Vec3s::Up : Vec3s::Forward, z);
    }
    x = Normalize(x);
    Vec3 y = Cross(z, x);
    glm::mat3 m(x, y, z);
    return glm::normalize(glm::quat_cast(m));
}

Quat Nlerp(Quat a, Quat b, float t) {
    t = Clamp01(t);
    // b and -b are the same rotation; flipping the sign takes the shorter arc.
    if (glm::dot(a, b) < 0.0f) b = -b;
    Quat r(a.w + (b.w - a.w) * t, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t);
    return glm::normalize(r);
}

Quat Slerp(Quat a, Quat b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(Quat a, Quat b) {
    float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    // Differences below about 0.16 degrees count as 0, so RotateTowards then returns its target
    // without dividing by zero.
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * kRad2Deg;
}

Quat RotateTowards(Quat from, Quat to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.0f) return to;
    return glm::slerp(from, to, std::min(1.0f, maxDegrees / angle));
}

Quat FromToRotation(Vec3 from, Vec3 to) {
    Vec3 f = Normalize(from), t = Normalize(to);
    float d = Dot(f, t);
    if (d > 0.999999f) return IdentityQuat();
    // Opposite vectors have a vanishing cross product, so any perpendicular axis serves for the
    // half turn.
    if (d < -0.999999f) {
        Vec3 axis = Cross(Vec3s::Right, f);
        if (LengthSq(axis) < 1e-6f) axis = Cross(Vec3s::Up, f);
        return glm::angleAxis(kPi, Normalize(axis));
    }
    Vec3 c = Cross(f, t);
    // (1 + cos, sin * axis) normalises to the half-angle quaternion; a zero input gives the
    // identity.
    return glm::normalize(Quat(1.0f + d, c.x, c.y, c.z));
}

Mat4 TRS(Vec3 p, Quat r, Vec3 s) {
    Mat4 m = glm::mat4_cast(r);
    // Scaling the rotation's columns applies scale before rotation, along the object's own axes.
    m[0] *= s.x;
    m[1] *= s.y;
    m[2] *= s.z;
    m[3] = Vec4(p, 1.0f);
    return m;
}

bool Bounds::Contains(Vec3 p) const {
    Vec3 mn = Min(), mx = Max();
    return p.x >= mn.x && p.y >= mn.y && p.z >= mn.z && p.x <= mx.x && p.y <= mx.y && p.z <= mx.z;
}

// A default Bounds is a point at the origin, so growing one keeps the origin inside.
void Bounds::Encapsulate(Vec3 p) {
    Vec3 mn = glm::min(Min(), p), mx = glm::max(Max(), p);
    *this = FromMinMax(mn, mx);
}

Color Color::Lerp(Color a, Color b, float t) {
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace vx
