#include "game/frontend/Cutscener.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/audio/MusicManager.h"

namespace {
MusicManager* Music(vx::Scene& scene) { return scene.FindObjectOfType<MusicManager>(); }
}  // namespace

bool Cutscener::IsPlaying(const vx::Scene& scene) { return scene.FindObjectOfType<Cutscener>() != nullptr; }

void Cutscener::Start() {
    if (MusicManager* music = Music(GetScene())) music->_IsPlayingCutscene = true;
}

void Cutscener::TriggerPhase() {
    if (MusicManager* music = Music(GetScene())) music->_IsPlayingCutscene = false;
    for (const vx::ObjectRef& o : _ObjectsToActivate)
        if (vx::GameObject* g = o.Get()) g->SetActive(true);
    for (const vx::ObjectRef& o : _ObjectsToDeactivate)
        if (vx::GameObject* g = o.Get()) g->SetActive(false);
}
