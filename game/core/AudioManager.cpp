#include "game/core/AudioManager.h"

#include "engine/core/Scene.h"

void AudioManager::CreateDeleteSoldierSound() { PlayAt(_DeleteSoldier, vx::Vec3s::Zero, vx::IdentityQuat()); }

void AudioManager::CreateChangeChapterSound() { PlayAt(_ChangeChapter, vx::Vec3s::Zero, vx::IdentityQuat()); }

vx::GameObject* AudioManager::PlayAt(const vx::Template& sound, vx::Vec3 position, vx::Quat rotation) {
    // Missing sounds are skipped silently: a scene may leave any entry of the table empty.
    if (!sound.IsValid() || vx::Scene::Current() == nullptr) return nullptr;
    return vx::Instantiate(sound, position, rotation);
}
