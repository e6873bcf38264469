#pragma once
// The first level's tutorial: a canvas of its own ("TutorialCanvas") holding the
// TutorialController and its twelve hands ("TutorialHand0".."TutorialHand11"), each a
// pointing hand and the caption that says what to do next. The canvas is the tutorial object:
// once the tutorial has ended it removes itself at the scene's start.

#include "engine/math/Math.h"

namespace vx {
class Camera;
class GameObject;
class RectTransform;
class Scene;
}  // namespace vx
class GameController;
class TutorialController;

namespace content {

inline constexpr const char* kTutorialCanvas = "TutorialCanvas";
inline constexpr int kTutorialHands = 12;

// What the hands point at. Any may be null (that hand then points at the screen's middle).
struct TutorialTargets {
    vx::GameObject* startButton = nullptr;   // locked until step 5
    vx::RectTransform* unitButton = nullptr; // the first unit button
    vx::RectTransform* attackButton = nullptr;
    vx::RectTransform* holdButton = nullptr;
    vx::GameObject* gridPoint = nullptr;     // the middle of the player's deployment grid
    vx::Camera* camera = nullptr;            // the strategy camera
    vx::Color lockedPlate{0.42f, 0.40f, 0.38f, 1.0f};
};

TutorialController* BuildTutorial(vx::Scene& scene, GameController& hub, const TutorialTargets& targets);

}  // namespace content
