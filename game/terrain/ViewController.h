#pragma once
// The terrain editor's panels. Two panels, each opened by its own button (opening one closes
// the other):
//   the tool panel   brush images, brush mode, size, strength and flatten height, paint layers
//                    and object kinds (each a list of thumbnails), a new grid of patches
//                    (columns, rows, patch size) and undo / redo of strokes;
//   the save panel   a name, save, the saved map files newest first with load and delete.
// ViewController builds both from the core's settings and hands every choice to the core;
// the views only hold the panels' parts, which the scene sets.
//
// Object names follow the press: "SetBrushSelectedButton<i>", "SetPaintLayerSelectedButton<i>",
// "SetObjectSelectedButton<i>" for the thumbnails, "OnLoadButton_<name>" and
// "OnDeleteButton_<name>" for a saved file; the scene names the fixed buttons the same way.
//
// With a terrain setter (the sandbox), the map's one terrain is edited in place: the save panel
// writes and reads that terrain, and there is no new grid.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "engine/platform/Status.h"
#include "engine/render/Overlay.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vx {
class Button;
class Dropdown;
class InputField;
class Slider;
class Text;
class UiImage;
}  // namespace vx

namespace Groundwright {

enum class BrushMode : int32_t;
class RuntimeTerrain;
class TerrainSetter;

class SelectionItem : public vx::Behaviour {
public:
    int32_t index = 0;
    vx::Ref<vx::UiImage> image;        // the thumbnail
    vx::Ref<vx::Button> selectButton;  // its background shows the selection

    void Select();          // green
    void ClearSelection();  // white
};

class LoadItem : public vx::Behaviour {
public:
    vx::Ref<vx::Text> nameText;
    vx::Ref<vx::Button> loadButton;
    vx::Ref<vx::Button> removeButton;
};

class ToolPanelView : public vx::Behaviour {
public:
    vx::ObjectRef brushSelectionParent, paintLayerSelectionParent, objectSelectionParent;
    vx::Template selectionItemTemplate;  // has a SelectionItem
    vx::Ref<vx::Dropdown> modeDropdown;
    vx::Ref<vx::Slider> sizeSlider, strengthSlider, flattenSlider;
    vx::Ref<vx::InputField> columnField, rowField;
    vx::Ref<vx::Dropdown> terrainSizeDropdown;
    vx::Ref<vx::Button> generateButton, undoButton, redoButton;
    vx::ObjectRef paintGroup, objectGroup, flattenGroup;
    vx::Vec2 itemStep{104.0f, 0.0f};  // the n-th item of a list stands at n steps (canvas units)

    SelectionItem* CreateBrushSelectionItem();
    SelectionItem* CreatePaintLayerSelectionItem();
    SelectionItem* CreateObjectSelectionItem();

private:
    SelectionItem* CreateIn(const vx::ObjectRef& parent);
};

class SavePanelView : public vx::Behaviour {
public:
    vx::Ref<vx::InputField> nameField;
    vx::Ref<vx::Button> saveButton, refreshButton;
    vx::ObjectRef loadItemHolder;
    vx::Template loadItemTemplate;  // has a LoadItem
    vx::Vec2 itemStep{0.0f, -84.0f};  // the n-th file stands at n steps; the holder grows with them

    LoadItem* CreateLoadItem();
};

class ViewController : public vx::Behaviour {
public:
    vx::Ref<ToolPanelView> toolView;
    vx::Ref<SavePanelView> savePanelView;
    vx::Ref<vx::Button> toolPanelButton, savePanelButton;

    // ---- the game's additions -----------------------------------------------------------------
    vx::Ref<TerrainSetter> _terrainSetter;            // set: the map's terrain is edited in place
    std::vector<BrushMode> _offeredModes;             // the modes the list offers; empty: all
    // What the list shows for a mode (unset or empty: the mode's name). Asked again each time
    // the tool panel opens, so the words follow a language chosen since.
    std::function<std::string(BrushMode)> _modeWord;
    std::vector<vx::TextureHandle> _paintLayerTextures;  // thumbnails of the paint layers, when drawn
    std::function<void(const std::string&)> _notify;  // says a failed save, load or delete to the player

    void Init(RuntimeTerrain* editor);
    void ClosePanels();
    void SetupToolPanel();
    void SetupSavePanel();

    void OnModeSelected(int index);
    void OnBrushSizeChanged(float value);
    void OnBrushStrengthChanged(float value);
    void OnFlattenValueChanged(float value);
    void OnGenerate();
    void OnColumValueChanged(const std::string& value);
    void OnRowValueChanged(const std::string& value);
    void OnUndo();
    void OnRedo();
    void SetBrushSelected(const SelectionItem& selection);
    void SetPaintLayerSelected(const SelectionItem& selection);
    void SetObjectSelected(const SelectionItem& selection);
    vx::Status OnSave();
    vx::Status OnLoad(const std::string& fileName);
    vx::Status OnDelete(const std::string& fileName);
    void ReloadMapFiles();

    // The map file of a plain name: SAVE_FILE_DIRECTORY + "/" + name + "." + SAVE_FILE_EXTENSION.
    // Fails for a name that is no plain file name.
    static vx::Status GetSavePath(const std::string& fileName, std::string& path);

    const std::vector<vx::Ref<SelectionItem>>& BrushSelections() const { return _brushSelections; }
    const std::vector<vx::Ref<SelectionItem>>& PaintLayerSelections() const { return _paintLayerSelections; }
    const std::vector<vx::Ref<SelectionItem>>& ObjectSelections() const { return _objectSelections; }
    const std::vector<vx::Ref<LoadItem>>& LoadItems() const { return _loadItems; }
    // The file names (with extension) of the file list, in its order.
    const std::vector<std::string>& LoadFileNames() const { return _loadFiles; }
    // What the last save, load or delete of the panel said went wrong; empty when it went well.
    const std::string& LastError() const { return _lastError; }

private:
    static void Show(const vx::ObjectRef& o, bool on);
    static void Mark(std::vector<vx::Ref<SelectionItem>>& items, int index);
    void ShowPanel(bool tools);
    // Fills the mode list with the modes' words (or names) and shows the chosen one's.
    void NameModes();

    vx::Ref<RuntimeTerrain> _runtimeTerrain;
    std::vector<int32_t> _terrainSizes;
    std::vector<BrushMode> _modes;
    std::vector<vx::Ref<SelectionItem>> _brushSelections, _paintLayerSelections, _objectSelections;
    std::vector<vx::Ref<LoadItem>> _loadItems;
    std::vector<std::string> _loadFiles;
    std::string _lastError;
};

}  // namespace Groundwright
