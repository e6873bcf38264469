/*
 * Turns presses on a list entry into requests to the SandboxController, with the entry's text as
 * the scene name. The shared flag SavedValues::_IsSaving decides whether the main button saves or
 * loads. When no controller is found, no request is made.
 */
#include "game/sandbox/SaveButtonPress.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "game/core/SavedValues.h"
#include "game/sandbox/SandboxController.h"

SandboxController* SaveButtonPress::Controller() {
    // The scene is searched only while the reference is empty, so a search that found nothing is
    // repeated at the next press.
    if (!_SandboxController) _SandboxController = GetScene().FindObjectOfType<SandboxController>();
    return _SandboxController.Get();
}

std::string SaveButtonPress::SceneName() const {
    const vx::Text* t = _SaveNameText.Get();
    return t != nullptr ? t->text : std::string();
}

void SaveButtonPress::PressSaveLoadButton() {
    if (SavedValues::_IsSaving)
        SavePress();
    else
        LoadPress();
}

void SaveButtonPress::SavePress() {
    vx::Log::Info("Save press se zavolalo");
    if (SandboxController* c = Controller()) c->AlertBeforeOverwriting(SceneName());
}

void SaveButtonPress::LoadPress() {
    if (SandboxController* c = Controller()) c->LoadScene(SceneName());
}

void SaveButtonPress::PressNewSave() {
    if (!SavedValues::_IsSaving) return;
    if (SandboxController* c = Controller()) c->OpenNewSaveMenu();
}

void SaveButtonPress::PressDeleteLevel() {
    if (SandboxController* c = Controller()) c->AlertBeforeDeleting(SceneName());
}

void SaveButtonPress::PressExportLevel() {
    if (SandboxController* c = Controller()) c->ExportLevel(SceneName());
}
