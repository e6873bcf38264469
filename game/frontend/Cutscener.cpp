/*
 * Tracks which cutsceners are enabled in a list shared by all scenes, so IsPlaying can answer for
 * one scene by comparing addresses. Start raises the music manager's cutscene flag and
 * TriggerPhase lowers it, then switches the two object lists.
 */
#include "game/frontend/Cutscener.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/audio/MusicManager.h"

#include <algorithm>

namespace {
MusicManager* Music(vx::Scene& scene) { return scene.FindObjectOfType<MusicManager>(); }

// Cutsceners between OnEnable and OnDisable, of every scene alive.
std::vector<const Cutscener*>& Enabled() {
    // The list holds plain pointers, so each entry has to be removed in OnDisable before its
    // cutscener is gone.
    static std::vector<const Cutscener*> enabled;
    return enabled;
}
}  // namespace

bool Cutscener::IsPlaying(const vx::Scene& scene) {
    const std::vector<const Cutscener*>& enabled = Enabled();
    return std::any_of(enabled.begin(), enabled.end(), [&](const Cutscener* c) { return &c->GetScene() == &scene; });
}

void Cutscener::OnEnable() { Enabled().push_back(this); }

void Cutscener::OnDisable() {
    std::vector<const Cutscener*>& enabled = Enabled();
    enabled.erase(std::remove(enabled.begin(), enabled.end(), this), enabled.end());
}

void Cutscener::Start() {
    if (MusicManager* music = Music(GetScene())) music->_IsPlayingCutscene = true;
}

void Cutscener::TriggerPhase() {
    if (MusicManager* music = Music(GetScene())) music->_IsPlayingCutscene = false;
    for (const vx::ObjectRef& o : _ObjectsToActivate)
        if (vx::GameObject* g = o.Get()) g->SetActive(true);
    // Deactivation comes last, so an object named in both lists ends up inactive.
    for (const vx::ObjectRef& o : _ObjectsToDeactivate)
        if (vx::GameObject* g = o.Get()) g->SetActive(false);
}
