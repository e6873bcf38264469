/*
 * Keeps keyframed tracks and timed events sorted by time and samples a track between its keys.
 * Additions pass through SanitizeTime and InsertSorted, and the binary search in KeyBefore relies
 * on that order. Event times are also held within the clip's length, while key times have no upper
 * limit.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Index of the last key whose time is <= t (0 when t precedes every key).
template <class Key>
size_t KeyBefore(const std::vector<Key>& keys, float t) {
    // Finds the first key later than `t` and steps back one. With keys at 0, 1 and 2, `t` = 1
    // gives index 1. An empty list also gives 0, so callers check for that first.
    auto it = std::upper_bound(keys.begin(), keys.end(), t, [](float v, const Key& k) { return v < k.time; });
    return it == keys.begin() ? 0 : static_cast<size_t>(it - keys.begin()) - 1;
}

template <class Key>
void InsertSorted(std::vector<Key>& keys, Key key) {
    // Equal times go after the existing ones: events keep the order they were added in, and two
    // keys at one time make a jump to the later one.
    auto it = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float v, const Key& k) { return v < k.time; });
    keys.insert(it, std::move(key));
}

float SanitizeTime(float t) { return std::isfinite(t) ? std::max(t, 0.0f) : 0.0f; }

}  // namespace

Quat AnimationTrack::SampleRotation(float time) const {
    if (rotations.empty()) return IdentityQuat();
    size_t i = KeyBefore(rotations, time);
    const RotationKey& a = rotations[i];
    // Before the first key or from the last one on, the value is held.
    if (i + 1 >= rotations.size() || time <= a.time) return a.value;
    const RotationKey& b = rotations[i + 1];
    float span = b.time - a.time;
    // Keys at 1 and 3 sampled at 1.5 give t = 0.25.
    float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    return Nlerp(a.value, b.value, t);
}

Vec3 AnimationTrack::SamplePosition(float time) const {
    if (positions.empty()) return Vec3(0.0f);
    size_t i = KeyBefore(positions, time);
    const PositionKey& a = positions[i];
    if (i + 1 >= positions.size() || time <= a.time) return a.value;
    const PositionKey& b = positions[i + 1];
    float span = b.time - a.time;
    float t = span > 0.0f ? (time - a.time) / span : 1.0f;
    return Lerp(a.value, b.value, t);
}

AnimationClip::AnimationClip(std::string name, float lengthSeconds, bool loop)
    : name_(std::move(name)), loop_(loop) {
    SetLength(lengthSeconds);
}

void AnimationClip::SetLength(float seconds) {
    length_ = SanitizeTime(seconds);
    // Shortening moves late events to the new end; lengthening again doesn't move them back.
    for (AnimationEvent& e : events_) e.time = std::min(e.time, length_);
}

// The reference lasts only until another track is added, since the vector may reallocate.
AnimationTrack& AnimationClip::TrackFor(const std::string& path) {
    for (AnimationTrack& t : tracks_)
        if (t.path == path) return t;
    tracks_.push_back(AnimationTrack{path, {}, {}});
    return tracks_.back();
}

AnimationClip& AnimationClip::AddRotationKey(const std::string& path, float time, Quat rotation) {
    InsertSorted(TrackFor(path).rotations, RotationKey{SanitizeTime(time), glm::normalize(rotation)});
    return *this;
}

AnimationClip& AnimationClip::AddEulerKey(const std::string& path, float time, Vec3 eulerDegrees) {
    return AddRotationKey(path, time, Euler(eulerDegrees));
}

AnimationClip& AnimationClip::AddPositionKey(const std::string& path, float time, Vec3 position) {
    InsertSorted(TrackFor(path).positions, PositionKey{SanitizeTime(time), position});
    return *this;
}

const AnimationTrack* AnimationClip::FindTrack(const std::string& path) const {
    for (const AnimationTrack& t : tracks_)
        if (t.path == path) return &t;
    return nullptr;
}

AnimationClip& AnimationClip::AddEvent(float time, std::string operation, OpArg argument) {
    // Clamped to the length at this moment, so set the length before adding events.
    AnimationEvent e{std::min(SanitizeTime(time), length_), std::move(operation), std::move(argument)};
    InsertSorted(events_, std::move(e));
    return *this;
}

}  // namespace vx
