#pragma once
// SandboxController: the sandbox scene's builder screen. The player takes soldiers of both
// sides and scenery from the catalogue and drags them onto the ground; edits placed objects
// with the toolbar's modes (move, rotate, scale, copy, raise/lower) or deletes them; saves,
// lists, loads and deletes named scenes; sets the weather; and starts the battle, whose
// autosave brings the layout back afterwards. The hub holds it as _SandboxController; a scene
// with one is a sandbox scene.
//
// Sections: placement (SandboxController.cpp) | files and the save list (SandboxControllerFiles.cpp)
//
// Placement. A press on a catalogue button starts a drag of a preview (the entry's light
// look-alike) that follows the ground under the pointer - over water it rides the surface
// (floating entries), stays at the shore (entries kept out of the water, shown red with a hint)
// or follows the ground below. Releasing below the catalogue bar places the object there;
// releasing over the bar cancels. Move and copy hand placed objects to the same drag. A soldier
// entry drops a whole block (the formation brush: rows x columns at the entry's spacing), its
// water slots left out. Every placement, deletion and edit can be undone (Undo, Ctrl+Z).
//
// Modes. Build mode (_ActivBuild) or delete mode, in which a press deletes what it hits; the
// edit mode (_ActualEditMode) decides what a press and drag on a placed object does. Highlights
// show them: 0 delete mode, 1 the edit-mode row open, 2..6 the modes Move..UpDown.
//
// Start-up: the strategy camera ("RTS Camera") becomes the camera of the placement rays, the
// index of named scenes is read, a stored camera place is restored, and 0.1 s later LateStart
// brings back the scene the load list or a finished battle asked for.
//
// Costs: placing and selecting do not depend on how much is placed (no scene-wide searches on
// those paths); the counters of soldiers and cost are kept as objects come and go.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/core/GlobalEnums.h"
#include "game/sandbox/SandboxFiles.h"
#include "game/sandbox/SandboxHistory.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace SharedBattle {
struct Shared;
}

namespace vx {
class Camera;
class GameObject;
class InputField;
class MeshRenderer;
class RectTransform;
class Terrain;
class Text;
struct RaycastHit;
}  // namespace vx

namespace Groundwright {
class TerrainSaving;
}

struct SandboxItem;
class Soldier;
class Item;
class SandboxWeatherManager;

class SandboxController : public vx::Behaviour {
    VX_OPERATIONS(SandboxController, vx::Behaviour, VX_OP(LateStart), VX_OP(LoadInterstitialAd),
                  VX_OP_INT(OpenSubmenu), VX_OP(CloseAllSubmenu), VX_OP(OpenAllyFaction), VX_OP(OpenEnemyFaction),
                  VX_OP(DeleteSandboxItem), VX_OP(EditMode), SetEditModeOperation(), OpenSaveListOperation(),
                  VX_OP(ExitListCanvas), VX_OP(OpenNewSaveMenu), VX_OP(SaveNewLevelPress), VX_OP(SaveNewLevelBack),
                  VX_OP(OverwriteAccept), VX_OP(OverwriteNotAccept), VX_OP(DeleteAccept), VX_OP(DeleteNotAccept),
                  VX_OP(Undo), VX_OP(ChangeBrushRows), VX_OP(ChangeBrushColumns),
                  VX_OP(ImportReplaceAccept), VX_OP(ImportReplaceNotAccept))
public:
    // ---- catalogue (authored) ---------------------------------------------------------------
    std::vector<const SandboxItem*> _ListOfSandboxItem;  // an entry's index is its identity in files

    // ---- placement and modes ----------------------------------------------------------------
    bool _ActivBuild = true;                       // false: delete mode
    GlobalEnums::EditMode _ActualEditMode = GlobalEnums::EditMode::None;
    GlobalEnums::Faction _ActualFaction = GlobalEnums::Faction::Ally;  // side of a placed soldier
    const SandboxItem* _ActualSandboxItem = nullptr;  // entry being placed
    vx::ObjectRef _MovingObject;                   // the preview during a drag
    bool _MovingAnyObject = false;                 // a drag is in progress
    bool _Duplication = false;                     // the drag moves or copies a placed object
    vx::Vec3 _Offset{0.0f};                        // grab offset; zero: not taken yet
    bool _Rotation = true;                         // tilting to the ground allowed
    uint32_t _PlacementLayerMask = 0;              // layers that count as ground (authored)
    uint32_t _PlacementLayerWaterMask = 0;         // layers of the water surface (authored)
    vx::ObjectRef _Water;                          // the water plane; its height is the water level
    vx::Ref<vx::Camera> _RtsCamera;                // found at start
    vx::Ref<vx::Camera> _ActualCamera;             // camera of the placement rays
    vx::Ref<vx::RectTransform> _BarBorderPoint;    // its lower edge is the catalogue bar's border
    std::vector<vx::ObjectRef> _Submenu;           // catalogue panels; 1 and 2 the two armies
    vx::ObjectRef _EditModeButtons;                // the row of the five edit-mode buttons
    std::vector<vx::ObjectRef> _HighlightImages;   // 7 marks (see above)
    float _AdTimerCounter = 0.0f;                  // one-second advertisement tick

    // ---- files and the save list (SandboxControllerFiles.cpp) --------------------------------
    std::string _DataPath;                         // the persistent data directory
    std::vector<ItemData> _SavingData;             // rebuilt by every save
    std::vector<SceneData> _SceneDataManager;      // the index of named scenes
    std::string _NameOfSave = "Save";              // the scene loaded last here
    std::string _SaveDataText;
    std::string _SaveSceneData;
    vx::ObjectRef _SaveListCanvas;                 // the list panel
    vx::ObjectRef _Elements;                       // the list's content holder
    vx::Template _SaveButtonTemplate;              // an entry of the list
    vx::Template _NewSaveButton;                   // the entry that starts a new named save
    vx::Ref<vx::Text> _SaveLoadText;               // the list's title
    std::array<std::vector<std::string>, 2> _LocalizedWords;  // titles (save, load), one per language
    vx::Color _MyGreyColor{0.1f, 0.1f, 0.1f, 1.0f};   // background of every other entry
    vx::ObjectRef _NewSaveNameCanvas;              // the name entry
    vx::Ref<vx::InputField> _NewSaveNameText;      // its text field
    vx::ObjectRef _AlertOverwriteSave;             // overwrite confirmation
    vx::ObjectRef _AlertBeforeDeleting;            // delete confirmation
    vx::Ref<vx::Text> _OverwriteMenuSaveName;
    vx::Ref<vx::Text> _DeleteMenuSaveName;
    std::string _OverwritingLevelText;
    std::string _DeletingLevelText;
    vx::Ref<SandboxWeatherManager> _SandboxWeatherManager;
    std::vector<std::string> _SandboxScenes;       // the sandbox maps a saved scene may name (authored)

    // ---- the game's additions ---------------------------------------------------------------
    vx::Ref<vx::Text> _SaveNameMessage;    // why the typed name cannot be used
    vx::Ref<vx::Text> _OverwriteWarning;   // said in the overwrite dialog of a damaged file
    vx::ObjectRef _AlertImportClash;       // asks before an import replaces a scene of its name
    vx::Ref<vx::Text> _ImportClashName;
    vx::Ref<vx::Text> _CounterText;        // soldiers per side and their cost
    vx::Ref<vx::Text> _PlacementHint;      // why the preview stays where it is (water)
    vx::ObjectRef _PlacementHintPanel;     // shown with it
    vx::Ref<vx::Text> _BrushText;          // the formation brush's size
    vx::Ref<Groundwright::TerrainSaving> _TerrainSaving;  // the map's terrain files; none: the ground is not kept
    vx::Color _GhostColor{0.62f, 0.86f, 1.0f, 1.0f};    // the preview's tint
    vx::Color _RefusedColor{1.0f, 0.32f, 0.26f, 1.0f};  // the preview's tint where it may not go
    int32_t _BrushRows = 1;                // soldiers of a block, front to back
    int32_t _BrushColumns = 1;             // and side by side

    static constexpr float kPlacementRay = 600.0f;     // ground ray length from the camera
    static constexpr float kWaterRay = 500.0f;         // water and second ground rays
    static constexpr float kTiltRate = 5.0f;           // preview tilt, per second
    static constexpr float kTiltLimit = 0.2f;          // largest x and z of the preview's up axis
    static constexpr int32_t kAdSeconds = 334;         // sandbox seconds between advertisements
    static constexpr float kAdReload = 275.0f;         // seconds before the next one is loaded
    static constexpr float kLateStart = 0.1f;          // after the first frame
    static constexpr int32_t kBrushRowSteps[] = {1, 2, 4, 8, 16};
    static constexpr int32_t kBrushColumnSteps[] = {1, 5, 10, 25, 50};

    // ---- catalogue presses ------------------------------------------------------------------
    // Starts a drag of a new object of the entry (a catalogue button); false while one runs.
    bool PressCreateSandboxItem(const SandboxItem& sandboxItem);
    // Starts a drag of an already placed object (Move and Copy). `pSource` is the object moved
    // or copied (its waypoint text goes with it); with `pMoving` the caller destroys it once
    // the drag has started, and the undo can put it back. False (and nothing started) while a
    // drag runs.
    bool PressCreateSandboxItem(const SandboxItem& sandboxItem, vx::Vec3 pPositon, vx::Quat pRotation, vx::Vec3 pScale,
                                GlobalEnums::Faction faction, const vx::GameObject* pSource = nullptr,
                                bool pMoving = false);
    // Moves the preview to the ground or water under the pointer.
    void SetPlacementPosition();
    // Puts the preview at a ground hit, with the grab offset and the tilt to the slope.
    void HitFinalPosition(const vx::RaycastHit& hit);
    // Ends the drag: places the object(s) below the bar, cancels over it.
    void ReleaseSandboxItem();

    // ---- catalogue panels and toolbar (buttons) ---------------------------------------------
    void OpenSubmenu(int indexOfMenu);
    void CloseAllSubmenu();
    void OpenAllyFaction();
    void OpenEnemyFaction();
    // Toggles the delete mode.
    void DeleteSandboxItem();
    // Toggles the edit-mode row.
    void EditMode();
    void SetEditMode(GlobalEnums::EditMode editMode);
    void ResetHighlihtImages();
    // Steps the formation brush's rows (1, 2, 4, 8, 16) or columns (1, 5, 10, 25, 50).
    void ChangeBrushRows();
    void ChangeBrushColumns();
    // Takes back the last placement, deletion or edit.
    void Undo();

    // ---- advertisement ----------------------------------------------------------------------
    void ShowAd();
    void LoadInterstitialAd();
    void SetActualCamera(vx::Camera* pCam);

    // ---- files and the save list (SandboxControllerFiles.cpp) --------------------------------
    // Writes the scene under a name (or the autosave): items, then soldiers; the terrain hook;
    // for a named save the index record. A failed write leaves the index and the old file as
    // they were and says so. True when the item file was written.
    bool SaveSandboxLevel(const std::string& pNameOfSave, bool autoSave);
    // Places what the named scene (_NameOfSave) or the autosave holds. A damaged or foreign
    // file places nothing and says what is wrong. True when a file was loaded.
    bool LoadSandboxLevel(bool loadAutoSave);
    void OpenScenaDataManager();
    SceneData ReturnFactionFromSceneDataManager(const std::string& pNameOfSave) const;
    void SameNameInSceneDataManager(const std::string& nameOfSave);
    void DeleteSandboxLevel(const std::string& pNameOfSave);
    void OpenSaveListCanvas(bool pIsSaving);
    void ExitListCanvas();
    void OpenNewSaveMenu();
    void SaveNewLevelPress();
    void SaveNewLevelBack();
    // The name field did not take a typed character (a control character such as NUL): the
    // name typed is not the one saved, so the save is refused until the name is typed again.
    void RefuseTypedCharacter(uint32_t codepoint);
    void AlertBeforeOverwriting(const std::string& pOverwriteLevelName);
    void AlertBeforeDeleting(const std::string& pDeletingLevelName);
    void OverwriteAccept();
    void OverwriteNotAccept();
    void DeleteAccept();
    void DeleteNotAccept();
    // The start-up step 0.1 s after the first frame: the asked-for scene, then the autosave.
    void LateStart();
    // The names the save list shows: the files of "Saves" without extension, ".meta" left out.
    std::vector<std::string> ListSaves() const;
    // Whether the named scene's file can be loaded: read, parsed and every record naming an
    // entry of its kind; otherwise what is wrong, naming file, line and field.
    vx::Status CheckSaveFile(const std::string& name) const;
    // The load list's choice (LoadPress): a file that can be loaded opens its map with its army
    // and camera, and the start-up step there brings the scene back; any other is reported and
    // the player stays where he is.
    void LoadScene(const std::string& name);

    // ---- sharing (SandboxControllerFiles.cpp) ------------------------------------------------
    // Writes the named scene as a shared file to "Exports/<name>.vexilla" of the data
    // directory and tells the player where it is. False (and said) when it cannot.
    bool ExportLevel(const std::string& name);
    // Adds a shared file (a dropped one) to the save list under its own name; a name already
    // used asks first (ImportReplaceAccept / ImportReplaceNotAccept). A bad file is reported and
    // changes nothing. False when nothing was imported (yet).
    bool ImportSharedFile(const std::string& path);
    void ImportReplaceAccept();
    void ImportReplaceNotAccept();
    // Whether an import waits for the player's answer.
    bool ImportPending() const { return pendingImport_ != nullptr; }

    // ---- what placed objects tell the controller --------------------------------------------
    // The object is about to be deleted (delete mode): the undo keeps its record.
    void RememberRemoval(const vx::GameObject& object);
    // A press on a placed object in an edit mode: the camera is the edit's until the release,
    // and in Rotate, Scale or UpDown mode the undo keeps the object as it was.
    void BeginEdit(const vx::GameObject& object);
    // Appends a placed soldier's record to _SavingData (its RegisterToSoldierData).
    void AppendSoldierRecord(const Soldier& soldier);
    // A placed soldier or item is gone (its OnDestroy).
    void ForgetSoldier(const Soldier& soldier);
    void ForgetItem(const Item& item);

    // ---- reading --------------------------------------------------------------------------
    // Index of an entry in the catalogue; -1 when it is not in it.
    int32_t IndexOfItem(const SandboxItem* entry) const;
    // Placed soldiers of a side (0 Ally, 1 Enemy), placed scenery objects, and the soldiers'
    // recruitment prices summed.
    int32_t SoldierCount(GlobalEnums::Faction side) const;
    int32_t ItemCount() const { return items_; }
    int64_t TotalCost() const { return cost_; }
    // The record of a placed object as the files hold it; false for anything else.
    bool RecordOf(const vx::GameObject& object, ItemData& out) const;
    // Makes a placed object of a record (load, undo); null for an entry not in the catalogue.
    vx::GameObject* CreateFromRecord(const ItemData& record);
    // The height of the water plane; false without water.
    bool WaterLevel(float& level) const;
    // Whether the preview stays where it is because the pointer is over water it may not enter.
    bool IsPlacementRefused() const { return refused_; }
    const SandboxHistory& History() const { return history_; }

    // The controller of the running scene, through the hub; null outside the sandbox.
    static SandboxController* Current();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    static ::vx::Operation SetEditModeOperation();
    static ::vx::Operation OpenSaveListOperation();

    // Makes a placed object of an entry (soldier with its record and side, or scenery with its
    // Item), counts it, and returns it; null when the template makes nothing.
    vx::GameObject* CreatePlaced(const SandboxItem& entry, vx::Vec3 position, vx::Quat rotation, vx::Vec3 scale,
                                 GlobalEnums::Faction faction, bool scaleSoldier);
    // The soldiers of a dropped block: centre, facing and the entry's spacing; slots over water
    // left out for entries kept out of it.
    std::vector<vx::Vec3> BlockSlots(const SandboxItem& entry, vx::Vec3 centre, vx::Quat facing,
                                     std::vector<bool>* refused = nullptr) const;
    float GroundAt(float x, float z, bool& found) const;
    void SetHighlight(size_t index, bool shown);
    bool HighlightShown(size_t index) const;
    void SetCameraControl(bool control);
    void TintPreview(bool refused);
    void UpdateFootprint();
    void HideFootprint();
    void UpdateCounter();
    void FinishEdits();
    void SetBrushText();
    // Puts an object back as its record says (position, rotation, and scale for scenery).
    void ApplyRecord(vx::GameObject& object, const ItemData& record) const;
    // ---- files ----
    void Notify(const std::string& text);
    // Brings back the terrain stored under the name, when the map keeps its terrain.
    void LoadTerrain(const std::string& name);
    bool WriteIndex();
    void LayoutSaveList();

    // tallies
    std::array<int32_t, 2> soldiers_{0, 0};
    int64_t cost_ = 0;
    int32_t items_ = 0;
    bool counterDirty_ = true;
    // the drag
    bool refused_ = false;
    bool metGround_ = false;                 // the preview has found a place at least once
    bool dropBlock_ = false;                 // the drag drops a formation block
    SandboxStep::Record movedFrom_;          // the object a Move took away
    bool hasMovedFrom_ = false;
    std::string dragText_;                   // the waypoint text of the object moved or copied
    bool hasDragText_ = false;
    vx::ObjectRef footprint_;                // the block's slots under the preview
    // edits in progress (Rotate, Scale, UpDown), finished at the release
    std::vector<SandboxStep::Record> editing_;
    bool cameraHeldByEdit_ = false;          // a press in an edit mode took the camera's control
    SandboxHistory history_;
    vx::Ref<vx::Terrain> terrain_;
    bool indexDamaged_ = false;              // "SceneData.txt" could not be read
    bool overwriteDamaged_ = false;          // the overwrite dialog replaces a damaged file
    std::string typedRefused_;               // why the typed name lost a character; empty: it did not
    std::shared_ptr<SharedBattle::Shared> pendingImport_;  // read and checked, waiting for the answer
    // Writes a checked shared file into the data directory and brings the list up to date.
    bool FinishImport(const SharedBattle::Shared& shared, bool replace);
};
