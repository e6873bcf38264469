#pragma once
// TutorialController: the first level's guide for a new player (the hub's _TutorialController;
// a scene has one only while the tutorial has not ended). A pointing hand shows the next thing
// to do, one hand per step; the screens report each step as the player does it:
//
//   1 the strategy camera is dragged          7 the battle starts, or a soldier is taken over
//   2 the camera zooms in past 29 degrees     8 the attack or fall-back order is given
//   3 a unit button is chosen (or Remove)     9 the hold order is given
//   4 a unit's information box is opened     10 the first-person character is made
//   5 a tap leaves more than 3 own soldiers  11 first person is left
//   6 a long press paints a soldier          12 2 s after step 11 became current
//
// - A step becomes current only right after its predecessor; step 7 always does. A step
//   reported early is remembered and passed as soon as its predecessor becomes current.
// - The start button stays locked (not pressable, greyed plate, white label) until step 5 is
//   reported, whichever step is current then.
// - A report of the step after the last hand ends the tutorial once every step but the last
//   two is done: the hands go, _IsTutorialEnded becomes 1 and the progress is saved. A later
//   start of the scene removes the tutorial object at once. Ended otherwise (the first won
//   battle ends it too), the hands go at the next frame.
// - R steps forward (reports the step after the current one).

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <map>
#include <vector>

class TutorialController : public vx::Behaviour {
    VX_OPERATIONS(TutorialController, vx::Behaviour, VX_OP(InvokeCheckTutorialIndex12))

    // ---- progress ---------------------------------------------------------------------------
    int32_t _TutorialIndex = 0;              // the current step; 0 at start
    std::vector<vx::ObjectRef> _ListOfHands; // the hand of each step, by step number; may be empty
    std::map<int32_t, bool> _CheckList;      // steps 1 .. hands: reported
    int32_t _SizeOfListOfHands = 0;          // the number of hands, taken at the start

    // ---- the start button ---------------------------------------------------------------------
    vx::ObjectRef _StartBattleButton;        // the Button's object: its image the picture, child "Text" the label
    vx::Color _StartBattleButtonImage{1.0f, 1.0f, 1.0f, 1.0f};      // the picture's tint, unlocked
    vx::Color _StartBattleButtonImageGray{0.42f, 0.40f, 0.38f, 1.0f};  // the picture's tint, locked
    vx::Color _ColorBattleButtonText{1.0f, 1.0f, 1.0f, 1.0f};      // label colour, unlocked

    static constexpr int32_t kUnlockStep = 5;       // the step that unlocks the start button
    static constexpr int32_t kBattleStep = 7;       // may be reported out of order
    static constexpr int32_t kLeftFirstPerson = 11; // schedules the step after it
    static constexpr float kLastStepDelay = 2.0f;   // seconds from step 11 to step 12

    // Reports a step to the tutorial of the current scene, when it has one.
    static void Report(int32_t step);

    // Reports that the player has done step `index` (see above).
    void CheckTutorialIndex(int32_t index);
    // Hides every hand, shows the current step's hand; unlocks the start button at step 5.
    void UpdateTutorial();
    // Hides every hand.
    void ResetHands();
    // True when every step 1 .. hands - 2 has been reported.
    bool ControlCheckList() const;
    // Reports step 12 (scheduled 2 s after step 11 becomes current).
    void InvokeCheckTutorialIndex12();
    // Whether the start button is locked now.
    bool IsStartBattleButtonLocked() const { return startLocked_; }

    void Start() override;
    void Update() override;

private:
    void LockStartBattleButton(bool locked);
    bool startLocked_ = false;
    bool handsGone_ = false;
};
