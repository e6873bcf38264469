/*
 * Runs the registration functions of the content modules in a fixed order: those that can fail
 * come first and end the run at the first false, then those that return nothing, and last the
 * three battle scenes registered here.
 */
#include "content/Content.h"

#include "content/text/Words.h"
#include "content/barracks/BarracksScene.h"
#include "content/levels/CampaignScenes.h"
#include "content/menu/MenuScene.h"
#include "content/menu/RateGameScene.h"
#include "content/sandbox/SandboxScenes.h"
#include "content/sandbox/TerrainEditorUi.h"
#include "content/scenes/BattleScene.h"
#include "content/scenes/SkirmishScene.h"
#include "content/scenes/SpectatorScene.h"
#include "content/sounds/SoundTemplates.h"
#include "content/templates/FpsTemplates.h"
#include "content/templates/SoldierTemplates.h"
#include "engine/core/Scene.h"

namespace content {

bool RegisterContent(std::string& error) {
    if (!RegisterWords(error)) return false;
    if (!RegisterBattleTemplates(error)) return false;
    if (!RegisterFpsTemplates(error)) return false;
    if (!RegisterCampaignScenes(error)) return false;
    if (!RegisterSandboxScenes(error)) return false;
    RegisterSoundTemplates();
    RegisterBarracksScene();
    RegisterMenuScene();
    RegisterRateGameScene();
    RegisterTerrainEditorScene();
    // Keeps a repeated call from registering these three scenes again. The plains scene needs a
    // lambda because BuildBattleScene takes options besides the scene.
    static bool scenes = false;
    if (!scenes) {
        scenes = true;
        vx::SceneRegistry::Register(kBattlePlainsScene, [](vx::Scene& s) { BuildBattleScene(s, BattleSceneOptions{}); });
        vx::SceneRegistry::Register(kBattleSkirmishScene, BuildSkirmishScene);
        vx::SceneRegistry::Register(kBattleSpectatorScene, BuildSpectatorScene);
    }
    return true;
}

}  // namespace content
