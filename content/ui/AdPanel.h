#pragma once
// The advertising stand-in of a scene: the camp notice board (a full-screen panel that the
// advertising manager shows while a placement runs, with its countdown and the close control
// "CloseAdButton") and the AdManager that drives it, wired into the hub as _AdManager.

namespace vx {
class Scene;
}
class AdManager;
class GameController;

namespace content {

AdManager* AddAdManager(vx::Scene& scene, GameController& hub);

}  // namespace content
