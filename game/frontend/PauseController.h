#pragma once
// PauseController: the pause of a battle scene (one per scene, the hub's _PauseController). It
// stops game time and switches between the battle's screens - deployment, strategy, first
// person - and its panels: the pause menu, the options, the questions before a restart or
// before leaving for the menu, and the level question after a victory.
//
// - Paused, the time scale is 0: no soldier moves, no timer runs and no scheduled step fires;
//   continuing sets it back to 1 and shows the battle screen the pause was begun from.
// - Escape and the platform's back key: a question or the options go back to the pause menu,
//   the pause menu continues the game, first person is left for the strategy view (first
//   person keeps its Escape: a second press then pauses), and otherwise the game pauses.
//   Once the battle is won or lost the keys do nothing here: the question menus after the
//   battle have their own buttons.
//   While a cutscene plays the keys (the speed keys too) do nothing here either: the cutscene
//   is skipped by its own taps, and a pause opened then would lie hidden under it.
// - The pause button (_PauseButton) is shown with the battle screens and hidden with them.
// - Every button operation plays the click sound.
// - The player's game speed: 0.25x, 0.5x, 1x, 2x or 4x (TimeScale, the speed buttons, `[` and
//   `]` step it down and up; Space pauses and continues - in first person Space strikes, and
//   the speed buttons are not shown there). While the game is stopped (the pause,
//   an information box, the battle's end) a new speed is only remembered: those stops win, and
//   continuing from the pause restores the chosen speed. A new scene starts at 1x.

#include "engine/core/Behaviour.h"

#include <string>

class PauseController : public vx::Behaviour {
    VX_OPERATIONS(PauseController, vx::Behaviour, VX_OP(PauseGame), VX_OP(ContinueGame), VX_OP(GoToMainPauseMenu),
                  VX_OP(GoToQuitAskMenu), VX_OP(GoToRestartAskMenu), VX_OP(GoToOptionsMenu),
                  VX_OP_FLOAT(TimeScale), VX_OP(FasterTime), VX_OP(SlowerTime))

    // The game speeds the player can choose, slowest first.
    static constexpr float kTimeScales[] = {0.25f, 0.5f, 1.0f, 2.0f, 4.0f};

    // ---- the battle's screens ---------------------------------------------------------------
    // Left empty, they are the mode manager's deployment, strategy and first-person canvases.
    vx::ObjectRef _BuildCanvas;
    vx::ObjectRef _RTSCanvas;
    vx::ObjectRef _FPSCanvas;
    // ---- the panels -----------------------------------------------------------------------------
    vx::ObjectRef _PauseMenu;
    vx::ObjectRef _OptionsMenu;
    vx::ObjectRef _RestartAskMenu;   // "restart the battle?"
    vx::ObjectRef _QuitAskMenu;      // "leave for the menu?"
    vx::ObjectRef _LevelAskMenu;     // the question after a victory (the battle-end checker's)
    vx::ObjectRef _PauseButton;      // the button that pauses, shown with the battle screens
    vx::ObjectRef _LastActiveCanvas; // the battle screen to return to
    vx::ObjectRef _TimeScaleBar;     // the speed buttons, shown with the pause button
    bool _TimeScaleWhileBuilding = false; // the speeds also beside the building screen (off: they
                                          // come with the battle)
    float _TimeScale = 1.0f;         // the player's chosen speed

    // ---- bound to the buttons -------------------------------------------------------------------
    // Stops game time, remembers the battle screen shown, hides everything and shows the pause menu.
    void PauseGame();
    // Time runs again; the remembered battle screen comes back.
    void ContinueGame();
    void GoToMainPauseMenu();
    void GoToQuitAskMenu();
    void GoToRestartAskMenu();
    void GoToOptionsMenu();
    // Chooses the game speed (the nearest of kTimeScales); applied at once unless the game is stopped.
    void TimeScale(float scale);
    // One step up or down kTimeScales.
    void FasterTime();
    void SlowerTime();
    float GetChosenTimeScale() const { return _TimeScale; }
    // "TimeScaleButton0_25", "TimeScaleButton0_5", "TimeScaleButton1", ... "TimeScaleButton4".
    static std::string TimeScaleButtonName(float scale);

    // Hides every battle screen and panel, the pause button with them (the battle's end calls it).
    void DisableAllCanvases();
    // Remembers the battle screen shown: deployment, else strategy, else first person.
    void SetLastActiveCanvas();
    // True while one of the pause panels (pause menu, options, the two questions) is shown.
    bool IsPaused() const;

    void Start() override;
    void Update() override;

private:
    void ShowOnly(const vx::ObjectRef& panel);
    void PlayClick();
    // Handles Escape or the back key.
    void Back();
    void ShowChosenTimeScale();
};
