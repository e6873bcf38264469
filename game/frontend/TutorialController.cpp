/*
 * Moves a current step forward as steps are reported, shows that step's hand and keeps a checklist
 * of what was done. Reports arrive through Report, the R key or the delayed call and all meet in
 * CheckTutorialIndex, which advances, remembers an early step or ends the tutorial. Start has to
 * run first: it fills the checklist and the hand count by which a step is told from the end.
 */
#include "game/frontend/TutorialController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Widgets.h"
#include "game/core/GameController.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"

#include <string>

void TutorialController::Report(int32_t step) {
    GameController* hub = GameController::_I.Get();
    if (hub == nullptr) return;
    if (TutorialController* tutorial = hub->_TutorialController.Get()) tutorial->CheckTutorialIndex(step);
}

void TutorialController::Start() {
    if (SavedValues::_IsTutorialEnded == 1) {
        GetScene().Destroy(&GetGameObject());
        return;
    }
    UpdateTutorial();
    _SizeOfListOfHands = static_cast<int32_t>(_ListOfHands.size());
    _CheckList.clear();
    for (int32_t step = 1; step <= _SizeOfListOfHands; ++step) _CheckList[step] = false;
    LockStartBattleButton(true);
}

void TutorialController::Update() {
    // Ended elsewhere (a won battle ends it too): the hands go.
    if (SavedValues::_IsTutorialEnded == 1) {
        if (!handsGone_) ResetHands();
        handsGone_ = true;
        return;
    }
    if (vx::Input::GetKeyDown(vx::Key::R)) CheckTutorialIndex(_TutorialIndex + 1);
}

void TutorialController::ResetHands() {
    for (const vx::ObjectRef& hand : _ListOfHands)
        if (vx::GameObject* o = hand.Get()) o->SetActive(false);
}

void TutorialController::UpdateTutorial() {
    ResetHands();
    if (_TutorialIndex >= 0 && static_cast<size_t>(_TutorialIndex) < _ListOfHands.size())
        if (vx::GameObject* hand = _ListOfHands[static_cast<size_t>(_TutorialIndex)].Get()) hand->SetActive(true);
    if (_TutorialIndex == kUnlockStep) LockStartBattleButton(false);
}

// With 12 hands this looks at steps 1 to 10. With two hands or fewer the loop has no step to check
// and the answer is true.
bool TutorialController::ControlCheckList() const {
    for (int32_t step = 1; step <= _SizeOfListOfHands - 2; ++step) {
        const auto it = _CheckList.find(step);
        if (it == _CheckList.end() || !it->second) return false;
    }
    return true;
}

void TutorialController::CheckTutorialIndex(int32_t index) {
    if (index < _SizeOfListOfHands) {
        // Step 7 is taken from any current step, so the steps it skips can stay unmarked;
        // ControlCheckList then holds the ending back until they are reported.
        if (index == kBattleStep || index == _TutorialIndex + 1) {
            _TutorialIndex = index;
            UpdateTutorial();
            // A step done ahead of time is passed at once.
            if (_TutorialIndex < _SizeOfListOfHands) {
                // Example: step 3 was reported while step 1 was current and is only marked. The
                // report of step 2 makes 2 current, finds 3 marked and goes on to 3 by this call,
                // and so on through a run of marked steps.
                const auto next = _CheckList.find(_TutorialIndex + 1);
                if (next != _CheckList.end() && next->second) CheckTutorialIndex(_TutorialIndex + 1);
            }
            if (_TutorialIndex == kLeftFirstPerson) Invoke("InvokeCheckTutorialIndex12", kLastStepDelay);
        }
    } else if (ControlCheckList() && SavedValues::_IsTutorialEnded != 1) {
        ResetHands();
        SavedValues::_IsTutorialEnded = 1;
        SaveGame::Save();
        vx::Log::Info("Tutorial ended");
    }
    // Steps outside 1 .. hands have no entry to mark.
    const auto it = _CheckList.find(index);
    if (it == _CheckList.end() || it->second) return;
    it->second = true;
    // Needed for a step 5 reported out of turn, when UpdateTutorial does not run: with step 2
    // current the button unlocks while the hand of step 2 stays up.
    if (index == kUnlockStep) LockStartBattleButton(false);
}

void TutorialController::InvokeCheckTutorialIndex12() { CheckTutorialIndex(kLeftFirstPerson + 1); }

void TutorialController::LockStartBattleButton(bool locked) {
    startLocked_ = locked;
    vx::GameObject* button = _StartBattleButton.Get();
    if (button == nullptr) return;
    if (auto* b = button->GetComponent<vx::Button>()) b->interactable = !locked;
    if (auto* picture = button->GetComponent<vx::UiImage>())
        picture->color = locked ? _StartBattleButtonImageGray : _StartBattleButtonImage;
    if (vx::Transform* label = button->GetTransform().Find("Text"))
        if (auto* text = label->GetGameObject().GetComponent<vx::Text>())
            text->color = locked ? vx::Color{1.0f, 1.0f, 1.0f, 1.0f} : _ColorBattleButtonText;
}
