// Animation clips: a length, a loop flag, keyframed tracks that pose a hierarchy of body parts,
// and events that call named operations at authored times.
//
// - A track addresses one descendant of the animated object by its path of child names
//   ("Torso/ArmR"); the empty path is the animated object itself.
// - Rotation keys are local rotations, blended by normalised linear interpolation; position keys
//   are optional local positions, interpolated linearly. Keys must be added in time order
//   (AddRotationKey / AddPositionKey keep them sorted either way).
// - Events carry an operation name and an optional argument (int, float or string); they fire
//   once per pass of the clip time over the event time (see Animator).
// Clips are built in code by content and shared (read-only) by every animator that plays them.
#pragma once

#include "engine/core/Operations.h"
#include "engine/math/Math.h"

#include <memory>
#include <string>
#include <vector>

namespace vx {

struct RotationKey {
    float time = 0.0f;  // seconds from the clip's start
    Quat value = IdentityQuat();
};

struct PositionKey {
    float time = 0.0f;  // seconds from the clip's start
    Vec3 value{0.0f};
};

// Keys for one body part.
struct AnimationTrack {
    std::string path;  // child names separated by '/', relative to the animated object
    std::vector<RotationKey> rotations;
    std::vector<PositionKey> positions;  // empty: the clip leaves the position alone

    // Local rotation at `time` seconds (clamped to the first/last key). Cost: O(log keys).
    // Requires at least one rotation key.
    Quat SampleRotation(float time) const;
    // Local position at `time` seconds. Requires at least one position key.
    Vec3 SamplePosition(float time) const;
};

struct AnimationEvent {
    float time = 0.0f;     // seconds from the clip's start, 0..length
    std::string operation; // name looked up in each behaviour's operation table
    OpArg argument;        // optional argument (Kind::None: no argument)
};

class AnimationClip {
public:
    explicit AnimationClip(std::string name = {}, float lengthSeconds = 1.0f, bool loop = false);

    const std::string& GetName() const { return name_; }
    // Length in seconds (>= 0).
    float GetLength() const { return length_; }
    void SetLength(float seconds);
    bool IsLooping() const { return loop_; }
    void SetLooping(bool loop) { loop_ = loop; }

    // --- tracks ---
    // Adds a rotation key to the track of `path` (creating the track). Returns *this to chain.
    AnimationClip& AddRotationKey(const std::string& path, float time, Quat rotation);
    // Convenience: a rotation key from Euler angles in degrees.
    AnimationClip& AddEulerKey(const std::string& path, float time, Vec3 eulerDegrees);
    AnimationClip& AddPositionKey(const std::string& path, float time, Vec3 position);
    const std::vector<AnimationTrack>& GetTracks() const { return tracks_; }
    // The track for `path`, or nullptr.
    const AnimationTrack* FindTrack(const std::string& path) const;

    // --- events ---
    // Adds an event; events are kept sorted by time. A time outside 0..length is clamped.
    AnimationClip& AddEvent(float time, std::string operation, OpArg argument = {});
    const std::vector<AnimationEvent>& GetEvents() const { return events_; }

private:
    AnimationTrack& TrackFor(const std::string& path);

    std::string name_;
    float length_ = 1.0f;
    bool loop_ = false;
    std::vector<AnimationTrack> tracks_;
    std::vector<AnimationEvent> events_;
};

using AnimationClipPtr = std::shared_ptr<const AnimationClip>;

}  // namespace vx
