// SandboxController: saving, loading and deleting scenes, the index of named scenes, the save
// and load list with its name entry and confirmations, and the start-up step that brings a scene
// back. The file format is SandboxFiles.h.
//
// Safe forms: a typed name is checked (CheckSaveName) and never leaves "Saves"; every file is
// written atomically; a damaged or foreign file is reported and placed nowhere, and a save over
// it is confirmed first; a damaged index is kept aside before it is replaced.
#include "game/sandbox/SandboxController.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/Widgets.h"
#include "game/battle/Soldier.h"
#include "game/cameras/CameraControls.h"
#include "game/core/GameController.h"
#include "game/core/SavedValues.h"
#include "game/frontend/Localization.h"
#include "game/core/ScenesController.h"
#include "game/sandbox/Item.h"
#include "game/sandbox/SandboxItem.h"
#include "game/sandbox/SandboxWeatherManager.h"
#include "game/sandbox/SaveButtonPress.h"
#include "game/sandbox/SharedBattle.h"
#include "game/terrain/TerrainSaving.h"

#include <algorithm>
#include <filesystem>

namespace {

using Faction = GlobalEnums::Faction;

// The result can be null, so callers test it: Notify then writes to the log alone, and LoadScene
// loads the map through the scene itself.
GameController* Hub() { return GameController::_I.Get(); }

vx::DataDirectory& Files() { return vx::DataDirectory::Current(); }

// An unassigned or vanished panel is skipped without a word, so the dialogs below can switch
// panels without testing each reference first.
void SetActive(const vx::ObjectRef& object, bool active) {
    if (vx::GameObject* o = object.Get()) o->SetActive(active);
}

void SetText(const vx::Ref<vx::Text>& text, const std::string& value) {
    if (vx::Text* t = text.Get()) t->text = value;
}

// Reads a sandbox file, refusing one too large to be one.
vx::Status ReadSandboxFile(const std::string& relative, std::string& text) {
    // The size is asked of the file system before the text is read, so an oversized file is
    // refused without being brought into memory. If the size cannot be had, the read goes ahead
    // under the same limit and its own error is the one returned.
    std::filesystem::path real;
    if (vx::Status st = Files().Resolve(relative, real); !st) return st;
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(real, ec);
    if (!ec && size > kMaxSandboxFileBytes) return vx::Status::Fail(relative + ": too large to be a saved battle");
    return Files().Read(relative, text, kMaxSandboxFileBytes);
}

// Cuts at the last dot: "Hill.txt" gives "Hill" and "a.b.txt" gives "a.b". A name without a dot,
// or with its last dot in front such as ".txt", comes back whole, so the result is not empty for a
// file that has a name.
std::string NameOfFile(const std::string& file) {
    const size_t dot = file.rfind('.');
    return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

// Every message goes to the log as a warning, good news such as a finished export included; the
// player sees it only where a hub exists.
void SandboxController::Notify(const std::string& text) {
    vx::Log::Warning("sandbox: " + text);
    if (GameController* hub = Hub()) hub->SetNotification(text);
}

// ---- saving -----------------------------------------------------------------------------------

bool SandboxController::SaveSandboxLevel(const std::string& pNameOfSave, bool autoSave) {
    // A name that is no plain file name never reaches the disk.
    if (!autoSave && !vx::IsPlainFileName(pNameOfSave)) {
        Notify("\"" + pNameOfSave + "\" cannot be a file name; nothing was saved");
        return false;
    }
    // 1. - 3. The records: the items of the scene first, then its soldiers.
    _SavingData.clear();
    // _SavingData was emptied just before, since both loops append to it; without that a second
    // save would hold the objects of the first one again. Dead soldiers are left out, so a
    // battlefield saved after losses holds the survivors.
    vx::Scene& scene = GetScene();
    for (Item* item : scene.FindObjectsOfType<Item>()) item->SaveItem();
    for (Soldier* soldier : scene.FindObjectsOfType<Soldier>())
        if (soldier->_IsAlive) soldier->RegisterToSoldierData();

    // 4. The folder and the terrain.
    if (vx::Status st = Files().CreateDirectory(autoSave ? SandboxPaths::kAutoSaves : SandboxPaths::kSaves); !st) {
        // From here on a failure returns before the item file is written, so an earlier save of
        // that name keeps its records.
        Notify("cannot save: " + st.error());
        return false;
    }
    if (Groundwright::TerrainSaving* ground = _TerrainSaving.Get())
        if (vx::Status st = ground->OnSave(autoSave ? SandboxPaths::kAutoSaveName : pNameOfSave); !st) {
            Notify("cannot save the terrain: " + st.error());
            return false;
        }

    // 5. The text.
    _SaveDataText = JsonHelper::ToJson(_SavingData);
    // Without a strategy camera the saved place is 0, 0. Just x and z are kept; the camera's
    // height is not part of a save.
    const vx::Camera* camera = _RtsCamera.Get();
    const vx::Vec3 cameraAt = camera != nullptr ? camera->GetTransform().GetPosition() : vx::Vec3(0.0f);

    // 6. The autosave: the camera's place goes with it; the index is not touched.
    if (autoSave) {
        // The autosave file holds the object records alone. The camera's place waits in
        // SavedValues, outside this object, which does not last through a change of scene.
        SavedValues::_CameraPositionX = cameraAt.x;
        SavedValues::_CameraPositionZ = cameraAt.z;
        if (vx::Status st = Files().Write(SandboxPaths::kAutoSaveFile, _SaveDataText); !st) {
            Notify("cannot write the autosave: " + st.error());
            return false;
        }
        return true;
    }

    // 7. A named save: the item file, then its index record at the end of the index.
    if (vx::Status st = Files().Write(SandboxPaths::SaveFile(pNameOfSave), _SaveDataText); !st) {
        // Returning here keeps the index from gaining a name whose item file could not be written.
        Notify("cannot save \"" + pNameOfSave + "\": " + st.error());
        return false;
    }
    // The index record carries what the item file lacks: map, army, camera and weather. LoadScene
    // and LateStart read it back by name.
    SceneData record;
    record._NameOfSave = pNameOfSave;
    record._SceneToLoad = scene.GetName();
    record._FactionSandbox = SavedValues::_FactionSandbox;
    record._CameraPositionX = cameraAt.x;
    record._CameraPositionZ = cameraAt.z;
    record._DayTime = SavedValues::_LevelDayTime;
    record._RainLevel = SavedValues::_LevelRain;
    record._FogLevel = SavedValues::_LevelFog;
    // The old record goes before the new one is added, so a name stands in the index once. Saving
    // A again over A, B, C gives B, C, A.
    SameNameInSceneDataManager(pNameOfSave);
    _SceneDataManager.push_back(record);
    // The result is left aside on purpose of the return value, which speaks for the item file;
    // WriteIndex tells the player about its own failures.
    WriteIndex();
    return true;
}

bool SandboxController::WriteIndex() {
    // A damaged index is kept beside, under a name of its own, before the new one replaces it.
    if (indexDamaged_) {
        // The backup is a plain copy of the text, unparsed. The first free name is taken:
        // "SceneData.damaged.txt", then "SceneData.damaged-2.txt", then "-3", so an earlier backup
        // is not overwritten.
        std::string old;
        if (Files().Read(SandboxPaths::kSceneDataFile, old)) {
            std::string backup = "SceneData.damaged.txt";
            for (int n = 2; Files().Exists(backup); ++n) backup = "SceneData.damaged-" + std::to_string(n) + ".txt";
            if (vx::Status st = Files().Write(backup, old); !st) {
                Notify("the damaged list of saved battles could not be kept aside (" + st.error() + "); it was not replaced");
                // The flag stays set here, so the next named save tries the backup again before it
                // may replace the damaged list.
                return false;
            }
            Notify("The list of saved battles was damaged; it is kept as " + backup);
        }
        // Cleared once the old text has been dealt with; otherwise each later save would make
        // another backup, by then of a good index.
        indexDamaged_ = false;
    }
    // The whole index is rewritten from memory. After a damaged one was found, memory holds just
    // the records added since, because OpenScenaDataManager takes nothing from a list it cannot
    // parse.
    _SaveSceneData = JsonHelper::ToJson(_SceneDataManager);
    if (vx::Status st = Files().Write(SandboxPaths::kSceneDataFile, _SaveSceneData); !st) {
        Notify("cannot write the list of saved battles: " + st.error());
        return false;
    }
    return true;
}

// ---- loading ----------------------------------------------------------------------------------

// A damaged terrain file is said once and leaves the ground as it is; the placed objects of the
// scene still come back (they are in a file of their own).
void SandboxController::LoadTerrain(const std::string& name) {
    Groundwright::TerrainSaving* ground = _TerrainSaving.Get();
    // A map without a terrain saver keeps its ground as authored, and that is no error.
    if (!ground) return;
    if (vx::Status st = ground->OnLoad(name); !st) Notify("the terrain cannot be loaded, the ground stays as it was: " + st.error());
}

bool SandboxController::LoadSandboxLevel(bool loadAutoSave) {
    // Both kinds of load share the steps after this choice; the branches differ in the file, the
    // terrain name and what counts as nothing to load. Existing objects are not removed here, so
    // the records are added to whatever already stands in the scene.
    std::string file, terrain;
    if (loadAutoSave) {
        terrain = SandboxPaths::kAutoSaveName;
        if (!Files().Exists(SandboxPaths::kAutoSaveFile)) {
            // A missing autosave is not reported, but terrain stored under the autosave's name is
            // still brought back. The false return speaks of the objects only.
            LoadTerrain(terrain);
            return false;
        }
        file = SandboxPaths::kAutoSaveFile;
    } else {
        // No "Saves" folder means nothing was saved yet, which is answered quietly; a bad name is
        // reported.
        if (!Files().IsDirectory(SandboxPaths::kSaves)) return false;
        if (!vx::IsPlainFileName(_NameOfSave)) {
            Notify("\"" + _NameOfSave + "\" is no saved battle");
            return false;
        }
        file = SandboxPaths::SaveFile(_NameOfSave);
        terrain = _NameOfSave;
    }
    // The ground is restored before the objects are placed on it. It has a file of its own, so it
    // comes back even if the item file is then refused.
    LoadTerrain(terrain);

    // The whole file is read and checked before anything is placed.
    std::string text;
    std::vector<ItemData> records;
    std::vector<std::string> where;
    // Each step runs only if the one before it succeeded, so the message names the first thing
    // wrong. The parser fills "where" alongside the records, which lets the catalogue check say
    // where in the file a bad record stands.
    vx::Status st = ReadSandboxFile(file, text);
    if (st) st = JsonHelper::FromJson(text, file, records, &where);
    if (st) st = CheckItemRecords(records, where, _ListOfSandboxItem);
    if (!st) {
        Notify("cannot load: " + st.error());
        return false;
    }
    for (const ItemData& record : records) CreateFromRecord(record);
    ShowAd();
    return true;
}

// Goes through the same reading, parsing and catalogue check as LoadSandboxLevel but places
// nothing and tells the player nothing. Keep the two in step: LoadScene leaves the map on the
// strength of this answer, and the overwrite dialog uses it to recognise a damaged file.
vx::Status SandboxController::CheckSaveFile(const std::string& name) const {
    const std::string file = SandboxPaths::SaveFile(name);
    if (!vx::IsPlainFileName(name)) return vx::Status::Fail("\"" + name + "\" is no saved battle");
    if (!Files().Exists(file)) return vx::Status::Fail("there is no saved battle " + file);
    std::string text;
    std::vector<ItemData> records;
    std::vector<std::string> where;
    vx::Status st = ReadSandboxFile(file, text);
    if (st) st = JsonHelper::FromJson(text, file, records, &where);
    if (st) st = CheckItemRecords(records, where, _ListOfSandboxItem);
    return st;
}

void SandboxController::OpenScenaDataManager() {
    // A missing index is the normal state before the first named save and leaves the list as it
    // is.
    if (!Files().Exists(SandboxPaths::kSceneDataFile)) return;
    std::string text;
    std::vector<SceneData> records;
    vx::Status st = ReadSandboxFile(SandboxPaths::kSceneDataFile, text);
    if (st) st = JsonHelper::FromJson(text, SandboxPaths::kSceneDataFile, records);
    if (!st) {
        // Left as it is; the next named save keeps it aside before writing a new one.
        indexDamaged_ = true;
        Notify("The list of saved battles cannot be read: " + st.error());
        return;
    }
    // Records are appended, not replaced. Whoever reads the index a second time must empty
    // _SceneDataManager first, as FinishImport does, or names would stand in it twice.
    for (SceneData& r : records) _SceneDataManager.push_back(std::move(r));
}

// Returns the whole index record, not just the army. An unknown name gives a default SceneData,
// which callers use like a real one, so a save file without an index record can still be loaded.
SceneData SandboxController::ReturnFactionFromSceneDataManager(const std::string& pNameOfSave) const {
    for (const SceneData& r : _SceneDataManager)
        if (r._NameOfSave == pNameOfSave) return r;
    return SceneData{};
}

// Works on the index in memory; an unknown name changes nothing. The file follows when WriteIndex
// runs.
void SandboxController::SameNameInSceneDataManager(const std::string& nameOfSave) {
    _SceneDataManager.erase(std::remove_if(_SceneDataManager.begin(), _SceneDataManager.end(),
                                           [&](const SceneData& r) { return r._NameOfSave == nameOfSave; }),
                            _SceneDataManager.end());
}

void SandboxController::DeleteSandboxLevel(const std::string& pNameOfSave) {
    // The name becomes part of a path to delete, so one that is no plain file name is dropped
    // before a path is built from it.
    if (!vx::IsPlainFileName(pNameOfSave)) return;
    const std::string file = SandboxPaths::SaveFile(pNameOfSave);
    if (Files().Exists(file))
        if (vx::Status st = Files().Delete(file); !st) Notify("cannot delete \"" + pNameOfSave + "\": " + st.error());
    SameNameInSceneDataManager(pNameOfSave);
}

void SandboxController::LateStart() {
    // LoadScene left this request before the map changed. It lives in SavedValues because the
    // controller that set it is gone with its scene.
    if (SavedValues::_LoadSandboxScene) {
        // Must be set before the load, which takes the name from this field and not from a
        // parameter.
        _NameOfSave = *SavedValues::_LoadSandboxScene;
        LoadSandboxLevel(false);
        // The request is used up whether or not the load worked; left standing, it would be
        // carried out again at the next start of a sandbox scene.
        SavedValues::_LoadSandboxScene.reset();
        const SceneData r = ReturnFactionFromSceneDataManager(_NameOfSave);
        // The weather values are put in place before SetScene is called, so that it finds those of
        // this save. A name missing from the index brings the defaults of SceneData.
        SavedValues::_LevelDayTime = r._DayTime;
        SavedValues::_LevelRain = r._RainLevel;
        SavedValues::_LevelFog = r._FogLevel;
        if (SandboxWeatherManager* weather = _SandboxWeatherManager.Get()) weather->SetScene();
    }
    // Tested apart from the named scene, so both can run in one start, the autosave second. It
    // carries no weather of its own: SetScene works from what SavedValues already holds.
    if (SavedValues::_LoadAutoSave) {
        LoadSandboxLevel(true);
        SavedValues::_LoadAutoSave = false;
        if (SandboxWeatherManager* weather = _SandboxWeatherManager.Get()) weather->SetScene();
    }
}

void SandboxController::LoadScene(const std::string& name) {
    // A file that cannot be loaded is reported here, before the map is left.
    if (vx::Status st = CheckSaveFile(name); !st) {
        Notify("cannot load: " + st.error());
        return;
    }
    // Nothing is placed here. The request and the values below outlast the scene, and LateStart on
    // the opened map does the loading.
    SavedValues::_LoadSandboxScene = name;
    const SceneData r = ReturnFactionFromSceneDataManager(name);
    SavedValues::_FactionSandbox = r._FactionSandbox;
    // A scene with no (or an unknown) map in the index opens on this map.
    std::string map = r._SceneToLoad;
    // The map named in the index must be one of the authored sandbox maps. An empty or unlisted
    // name gives the current scene's name, so this map is loaded afresh.
    if (std::find(_SandboxScenes.begin(), _SandboxScenes.end(), map) == _SandboxScenes.end()) map = GetScene().GetName();
    SavedValues::_CameraPositionX = r._CameraPositionX;
    SavedValues::_CameraPositionZ = r._CameraPositionZ;
    GameController* hub = Hub();
    // The hub's scene controller is preferred; without a hub or without that controller the scene
    // is asked directly.
    if (ScenesController* flow = hub != nullptr ? hub->_ScenesController.Get() : nullptr)
        flow->SceneLoad(map);
    else
        GetScene().RequestLoad(map);
}

// ---- the list -----------------------------------------------------------------------------------

std::vector<std::string> SandboxController::ListSaves() const {
    std::vector<vx::DirectoryEntry> entries;
    std::vector<std::string> names;
    // A folder that cannot be listed gives an empty list, not an error.
    if (!Files().List(SandboxPaths::kSaves, entries)) return names;
    for (const vx::DirectoryEntry& e : entries) {
        // The search looks anywhere in the name, so "Hill.txt.meta" is skipped beside "Hill.txt".
        if (e.isDirectory || e.name.find(".meta") != std::string::npos) continue;
        names.push_back(NameOfFile(e.name));
    }
    return names;
}

void SandboxController::OpenSaveListCanvas(bool pIsSaving) {
    SetCameraControl(false);
    // Remembered so that an import finishing while the list is open can rebuild it in the same
    // mode.
    SavedValues::_IsSaving = pIsSaving;
    if (vx::Text* title = _SaveLoadText.Get()) {
        const std::vector<std::string>& word = _LocalizedWords[pIsSaving ? 0 : 1];
        if (!word.empty()) {
            const int language = CurrentLanguage();
            // A language without a title of its own falls back to the first: with two titles,
            // language 3 shows title 0.
            title->text = language >= 0 && size_t(language) < word.size() ? word[size_t(language)] : word.front();
        }
    }
    Files().CreateDirectory(SandboxPaths::kSaves);
    const std::vector<std::string> names = ListSaves();
    SetActive(_SaveListCanvas, true);

    vx::GameObject* holder = _Elements.Get();
    if (holder == nullptr) return;
    // The list is rebuilt at each opening. Old entries are known by their SaveButtonPress; other
    // children of the holder stay.
    for (vx::Transform* child : holder->GetTransform().GetChildren())
        if (child->GetGameObject().GetComponent<SaveButtonPress>() != nullptr) GetScene().Destroy(&child->GetGameObject());
    if (pIsSaving)
        if (vx::GameObject* fresh = vx::Instantiate(_NewSaveButton, holder)) fresh->GetTransform().SetLocalScale(vx::Vec3(1.0f));
    int n = 0;
    for (const std::string& name : names) {
        vx::GameObject* entry = vx::Instantiate(_SaveButtonTemplate, holder);
        // A template that makes nothing once is not tried for the remaining names; the entries
        // made so far are still laid out.
        if (entry == nullptr) break;
        entry->GetTransform().SetLocalScale(vx::Vec3(1.0f));
        entry->SetName("SaveEntry_" + name);
        SaveButtonPress* press = entry->GetComponent<SaveButtonPress>();
        // The template's first child has to be the label. The button is handed that label, so text
        // and press refer to the same name.
        if (entry->GetTransform().GetChildCount() > 0)
            if (vx::Text* label = entry->GetTransform().GetChild(0)->GetGameObject().GetComponent<vx::Text>()) {
                label->text = name;
                if (press != nullptr) press->_SaveNameText = label;
            }
        // The save's name is added to the child's name, so the delete buttons of different entries
        // can be told apart; the export buttons below get the same treatment.
        if (vx::Transform* remove = entry->GetTransform().Find("DeleteEntry")) remove->GetGameObject().SetName("DeleteEntry_" + name);
        if (vx::Transform* share = entry->GetTransform().Find("ExportEntry")) share->GetGameObject().SetName("ExportEntry_" + name);
        // The count covers saves alone, so the entry for a new save does not shift the stripes:
        // entries 0, 2, 4 are grey.
        if (n % 2 == 0)
            if (vx::UiImage* background = entry->GetComponent<vx::UiImage>()) background->color = _MyGreyColor;
        ++n;
    }
    LayoutSaveList();
}

void SandboxController::LayoutSaveList() {
    vx::GameObject* holder = _Elements.Get();
    if (holder == nullptr) return;
    float y = 0.0f;
    for (vx::Transform* child : holder->GetTransform().GetChildren()) {
        vx::GameObject& o = child->GetGameObject();
        // Entries destroyed by OpenSaveListCanvas a moment ago can still be among the children;
        // counting them would leave gaps at the top of the new list.
        if (o.IsBeingDestroyed()) continue;
        vx::RectTransform* rt = o.GetComponent<vx::RectTransform>();
        if (rt == nullptr) continue;
        // Positions run downwards as negative y with a gap of 8. Three entries 60 high stand at 0,
        // -68 and -136, and the content becomes 204 high, the last gap included.
        rt->anchoredPosition.y = -y;
        y += rt->sizeDelta.y + 8.0f;
    }
    if (vx::RectTransform* content = holder->GetComponent<vx::RectTransform>()) content->sizeDelta.y = y;
}

void SandboxController::ExitListCanvas() {
    SetActive(_SaveListCanvas, false);
    SetCameraControl(true);
}

void SandboxController::OpenNewSaveMenu() {
    SetActive(_SaveListCanvas, false);
    SetActive(_NewSaveNameCanvas, true);
    SetText(_SaveNameMessage, "");
    // A refusal from an earlier visit must not block the first name typed now.
    typedRefused_.clear();
    if (vx::InputField* field = _NewSaveNameText.Get()) {
        field->SetText("");
        field->ActivateInputField();
        // Focus goes to the field at once, so the player can type without clicking it first.
        if (vx::UiSystem* ui = GetScene().GetSystem<vx::UiSystem>()) ui->SetFocusedInputField(field);
    }
    SetCameraControl(false);
}

void SandboxController::RefuseTypedCharacter(uint32_t codepoint) {
    // Control characters are those below 0x20, 0x7F, and 0x80 to 0x9F. So 0x00 and 0x85 get the
    // control message, while 0xE9 gets the general one. A further refused character replaces the
    // reason kept.
    typedRefused_ = WordTable::Word(codepoint < 0x20 || codepoint == 0x7F || (codepoint >= 0x80 && codepoint < 0xA0)
                                        ? "sandbox.name.control"
                                        : "sandbox.name.character");
    SetText(_SaveNameMessage, typedRefused_);
}

void SandboxController::SaveNewLevelPress() {
    vx::InputField* field = _NewSaveNameText.Get();
    // A name that lost a character on the way in is not saved under what is left of it.
    if (!typedRefused_.empty()) {
        SetText(_SaveNameMessage, WordTable::Format("sandbox.name.retype", {typedRefused_}));
        // The refusal is spent and the field emptied together, so the next press judges a freshly
        // typed name.
        typedRefused_.clear();
        if (field != nullptr) field->SetText("");
        return;
    }
    // Without a text field the name is empty and goes through the same check as a typed one.
    const std::string name = field != nullptr ? field->GetText() : std::string();
    // A name that cannot be a file name is refused in the name field, which stays open.
    if (const SaveNameProblem problem = CheckSaveName(name)) {
        SetText(_SaveNameMessage, SaveNameMessage(problem));
        return;
    }
    // An existing file is never replaced without asking.
    if (Files().Exists(SandboxPaths::SaveFile(name))) {
        // The save is not done here: the dialog keeps the name, and OverwriteAccept carries on
        // from there. The camera stays held meanwhile.
        SetActive(_NewSaveNameCanvas, false);
        AlertBeforeOverwriting(name);
        return;
    }
    SetActive(_NewSaveNameCanvas, false);
    if (SaveSandboxLevel(name, false)) ShowAd();
    SetCameraControl(true);
}

void SandboxController::SaveNewLevelBack() {
    SetActive(_NewSaveNameCanvas, false);
    SetActive(_SaveListCanvas, true);
    // The list is open again, so the camera stays held until that closes too.
    SetCameraControl(false);
}

void SandboxController::AlertBeforeOverwriting(const std::string& pOverwriteLevelName) {
    SetActive(_AlertOverwriteSave, true);
    SetActive(_SaveListCanvas, false);
    // The dialog's buttons pass no argument, so the name waits here for OverwriteAccept.
    _OverwritingLevelText = pOverwriteLevelName;
    SetText(_OverwriteMenuSaveName, pOverwriteLevelName + " ?");
    // Replacing a file that is no saved battle is said out loud.
    const std::string file = SandboxPaths::SaveFile(pOverwriteLevelName);
    // Existence is tested as well because CheckSaveFile also fails for a missing file, which is
    // not a damaged one.
    overwriteDamaged_ = Files().Exists(file) && !CheckSaveFile(pOverwriteLevelName);
    // Set in both cases; otherwise the warning of an earlier dialog would still be showing for a
    // good file.
    SetText(_OverwriteWarning, overwriteDamaged_ ? WordTable::Word("sandbox.damaged_warning") : "");
    SetCameraControl(false);
}

void SandboxController::OverwriteAccept() {
    SetActive(_AlertOverwriteSave, false);
    SetActive(_SaveListCanvas, true);
    const bool saved = SaveSandboxLevel(_OverwritingLevelText, false);
    // The list closes after an accepted overwrite; with no dialog left the camera is free again.
    if (SaveList* list = GetScene().FindObjectOfType<SaveList>()) list->GetGameObject().SetActive(false);
    if (saved) ShowAd();
    // The camera is freed if there is no list panel or it is hidden; while the panel is still open
    // the pointer belongs to it.
    SetCameraControl(!_SaveListCanvas || !_SaveListCanvas->IsActiveSelf());
}

void SandboxController::OverwriteNotAccept() {
    SetActive(_AlertOverwriteSave, false);
    SetActive(_SaveListCanvas, true);
    SetCameraControl(false);
}

void SandboxController::AlertBeforeDeleting(const std::string& pDeletingLevelName) {
    SetActive(_AlertBeforeDeleting, true);
    SetActive(_SaveListCanvas, false);
    _DeletingLevelText = pDeletingLevelName;
    SetText(_DeleteMenuSaveName, pDeletingLevelName + " ?");
    SetCameraControl(false);
}

void SandboxController::DeleteAccept() {
    SetActive(_AlertBeforeDeleting, false);
    DeleteSandboxLevel(_DeletingLevelText);
    // The list was hidden when the question opened and is not shown again here, so no panel of
    // this dialog needs the pointer any more.
    SetCameraControl(true);
}

void SandboxController::DeleteNotAccept() {
    SetActive(_AlertBeforeDeleting, false);
    SetActive(_SaveListCanvas, true);
    SetCameraControl(false);
}

// ---- sharing ------------------------------------------------------------------------------------

bool SandboxController::ExportLevel(const std::string& name) {
    std::vector<uint8_t> bytes;
    vx::Status st = SharedBattle::ExportScene(Files(), name, bytes);
    const std::string file = SharedBattle::ExportFile(name);
    if (st) st = Files().CreateDirectory(SharedBattle::kExportsFolder);
    // The bytes are binary, so the view is given their length; built from the pointer alone it
    // would end at the first zero byte.
    if (st) st = Files().Write(file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!st) {
        Notify("cannot export \"" + name + "\": " + st.error());
        return false;
    }
    Notify(WordTable::Format("sandbox.exported", {(Files().Root() / file).string()}));
    return true;
}

bool SandboxController::ImportSharedFile(const std::string& path) {
    // A shared file is held to this game's catalogue and maps while it is read, before anything
    // reaches the data directory.
    SharedBattle::Checks checks{_ListOfSandboxItem, _SandboxScenes};
    // Shared ownership, because the content may outlive this call as pendingImport_ while the
    // player decides.
    auto shared = std::make_shared<SharedBattle::Shared>();
    if (vx::Status st = SharedBattle::ReadSharedFile(path, checks, *shared); !st) {
        Notify("cannot import: " + st.error());
        return false;
    }
    if (SharedBattle::Clashes(Files(), *shared)) {
        // The answer decides; until then nothing is written.
        pendingImport_ = shared;
        SetActive(_AlertImportClash, true);
        SetText(_ImportClashName, shared->name + " ?");
        SetCameraControl(false);
        return false;
    }
    return FinishImport(*shared, false);
}

bool SandboxController::FinishImport(const SharedBattle::Shared& shared, bool replace) {
    if (vx::Status st = SharedBattle::Import(Files(), shared, replace); !st) {
        Notify("cannot import: " + st.error());
        return false;
    }
    if (shared.kind == SharedBattle::kSceneKind) {
        // The import changed the index on disk, so the copy in memory is emptied and read again.
        // The damage flag starts clear and is set anew if that reading fails.
        _SceneDataManager.clear();
        indexDamaged_ = false;
        OpenScenaDataManager();
        if (_SaveListCanvas && _SaveListCanvas->IsActiveSelf()) OpenSaveListCanvas(SavedValues::_IsSaving);
    }
    Notify(WordTable::Format("sandbox.imported", {shared.name, (Files().Root() / SharedBattle::ImportedFile(shared)).string()}));
    return true;
}

void SandboxController::ImportReplaceAccept() {
    SetActive(_AlertImportClash, false);
    // Taken out of the member before the import runs, so ImportPending is already false by then
    // and a second press finds nothing to import.
    std::shared_ptr<SharedBattle::Shared> shared = std::move(pendingImport_);
    pendingImport_.reset();
    if (shared) FinishImport(*shared, true);
    SetCameraControl(!_SaveListCanvas || !_SaveListCanvas->IsActiveSelf());
}

void SandboxController::ImportReplaceNotAccept() {
    SetActive(_AlertImportClash, false);
    // Nothing was written while the question stood open, so dropping the content is the whole
    // cancellation.
    pendingImport_.reset();
    SetCameraControl(!_SaveListCanvas || !_SaveListCanvas->IsActiveSelf());
}
