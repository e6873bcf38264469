/*
 * Carries the stored quality level and sound switch over to the renderer, the scene's resolution
 * and grass helpers and the audio mixer. Start feeds the stored level back through SetQuality, so
 * a scene's start takes the same path as a player's pick, the save at its end included.
 */
#include "game/frontend/Settings.h"

#include "engine/audio/AudioMixer.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSettings.h"
#include "game/core/SaveGame.h"
#include "game/core/SavedValues.h"
#include "game/frontend/ResolutionManager.h"
#include "game/terrain/TerrainOptimizations.h"

#include <string>

void Settings::Start() {
    SetQuality(SavedValues::_QualityLevel);
    ApplySoundVolume();
}

void Settings::SetQuality(int32_t pQualityIndex) {
    if (pQualityIndex < 0 || pQualityIndex > 4) {
        vx::Log::Warning("Settings: no graphics quality " + std::to_string(pQualityIndex) + " (0 to 4)");
        return;
    }
    vx::QualitySettings::SetQualityLevel(pQualityIndex);
    SavedValues::_QualityLevel = pQualityIndex;
    if (ResolutionManager* resolution = _ResolutionManager.Get()) resolution->SetGameResolution();
    if (TerrainOptimizations* grass = _TerrainOptimizations.Get()) grass->SetTerrain();
    SaveGame::Save();
}

void Settings::ApplySoundVolume() {
    vx::AudioMixer& mixer = _AudioMixer != nullptr ? *_AudioMixer : vx::AudioMixer::Main();
    // A stored value other than 0 or 1 matches neither branch and leaves the volume as it was.
    if (SavedValues::_SoundVolume == 1) mixer.SetFloat("volume", kSoundOnDb);
    else if (SavedValues::_SoundVolume == 0) mixer.SetFloat("volume", kSoundOffDb);
}
