/*
 * Connects the terrain editor's tool and save panels to the editing core and to the map files on
 * disk. Init fills the lists, sets the controls from the core and the settings, and attaches
 * listeners that look the controller up again when they fire. From then on an event runs a handler
 * here, which passes the value to the core, while undo and redo go to the shared CommandHistory.
 * Maps travel as terrain records packed into compressed bytes; a TerrainSetter, where there is
 * one, replaces the core as their source and target. A successful save and each delete attempt
 * rebuild the file list.
 */
#include "game/terrain/ViewController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"
#include "game/terrain/RuntimeTerrain.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/TerrainFile.h"
#include "game/terrain/TerrainSaving.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>

namespace Groundwright {

namespace {

const vx::Color kSelected{0.35f, 0.85f, 0.35f, 1.0f};
// Serves both as the unmarked button colour and as the neutral picture tint of brush and object
// thumbnails.
const vx::Color kCleared{1.0f, 1.0f, 1.0f, 1.0f};

void Tint(const vx::Ref<vx::Button>& button, vx::Color c) {
    if (vx::Button* b = button.Get())
        if (auto* g = b->GetComponent<vx::Graphic>()) g->color = c;
}

// The whole number a field holds; false for an empty, blank or not wholly numeric text.
bool WholeNumber(const std::string& text, int& out) {
    // Blanks are trimmed here because from_chars does not skip leading white space and would stop
    // at trailing blanks.
    size_t a = text.find_first_not_of(" \t");
    if (a == std::string::npos) return false;
    size_t b = text.find_last_not_of(" \t");
    const char* first = text.data() + a;
    const char* last = text.data() + b + 1;
    auto [p, ec] = std::from_chars(first, last, out);
    // Both tests are needed: an overflowing number sets ec, while "12a" parses as 12 without an
    // error but stops before last. " 12 " and "-3" are accepted; "+5" is not, since from_chars
    // takes no plus sign.
    return ec == std::errc() && p == last;
}

// The fallback label for a mode when _modeWord is unset or returns an empty word.
std::string ModeName(BrushMode m) {
    switch (m) {
        case BrushMode::RAISE: return "RAISE";
        case BrushMode::LOWER: return "LOWER";
        case BrushMode::FLATTEN: return "FLATTEN";
        case BrushMode::SMOOTH: return "SMOOTH";
        case BrushMode::PAINT_TEXTURE: return "PAINT_TEXTURE";
        case BrushMode::PAINT_OBJECT: return "PAINT_OBJECT";
        case BrushMode::REMOVE_OBJECT: return "REMOVE_OBJECT";
    }
    return "?";
}

// A thumbnail made from an image once per image content; the renderer keeps it.
vx::TextureHandle Thumbnail(const vx::Image& image) {
    // An empty image gives a default handle instead of a texture, so the list item is still
    // created.
    if (image.Empty()) return {};
    vx::TextureDef def;
    def.filter = vx::TextureFilter::Linear;
    return vx::Renderer::CreateTexture(image, def);
}

}  // namespace

// ---- views --------------------------------------------------------------------------------------

void SelectionItem::Select() { Tint(selectButton, kSelected); }
void SelectionItem::ClearSelection() { Tint(selectButton, kCleared); }

namespace {

// Children of a holder that stay past this frame.
int LiveChildren(vx::GameObject& holder) {
    const vx::Transform& t = holder.GetTransform();
    int n = 0;
    // Items marked for destruction can still hang on the holder. ReloadMapFiles destroys the old
    // rows and creates new ones in one go, and counting the old ones would push the new rows down
    // by the length of the old list.
    for (int i = 0; i < t.GetChildCount(); ++i)
        if (!t.GetChild(i)->GetGameObject().IsBeingDestroyed()) ++n;
    return n;
}

// Places a new item behind the ones already there. The count is taken before the item exists, so
// the first lands at 0 and, with a step of (0, -40), the third at (0, -80). Gives null without a
// holder or when the template yields no object.
vx::GameObject* CreateAt(vx::GameObject* holder, const vx::Template& tmpl, vx::Vec2 step) {
    if (!holder) return nullptr;
    const int n = LiveChildren(*holder);
    vx::GameObject* o = vx::Instantiate(tmpl, holder);
    if (!o) return nullptr;
    if (auto* rt = o->GetComponent<vx::RectTransform>()) rt->anchoredPosition = step * static_cast<float>(n);
    return o;
}

}  // namespace

SelectionItem* ToolPanelView::CreateIn(const vx::ObjectRef& parent) {
    vx::GameObject* o = CreateAt(parent.Get(), selectionItemTemplate, itemStep);
    return o ? o->GetComponent<SelectionItem>() : nullptr;
}
SelectionItem* ToolPanelView::CreateBrushSelectionItem() { return CreateIn(brushSelectionParent); }
SelectionItem* ToolPanelView::CreatePaintLayerSelectionItem() { return CreateIn(paintLayerSelectionParent); }
SelectionItem* ToolPanelView::CreateObjectSelectionItem() { return CreateIn(objectSelectionParent); }

LoadItem* SavePanelView::CreateLoadItem() {
    vx::GameObject* holder = loadItemHolder.Get();
    vx::GameObject* o = CreateAt(holder, loadItemTemplate, itemStep);
    if (!o) return nullptr;
    if (auto* rt = holder->GetComponent<vx::RectTransform>())
        rt->sizeDelta.y = std::fabs(itemStep.y) * static_cast<float>(LiveChildren(*holder));
    return o->GetComponent<LoadItem>();
}

// ---- set-up -------------------------------------------------------------------------------------

void ViewController::Show(const vx::ObjectRef& o, bool on) {
    if (vx::GameObject* g = o.Get()) g->SetActive(on);
}

// The order matters: the mode and size lists must be filled before SetupToolPanel turns them into
// dropdown entries, and ReloadMapFiles comes last to fill the save panel.
void ViewController::Init(RuntimeTerrain* editor) {
    _runtimeTerrain = editor;
    _modes.clear();
    if (_offeredModes.empty())
        for (int m = 0; m <= static_cast<int>(BrushMode::REMOVE_OBJECT); ++m) _modes.push_back(static_cast<BrushMode>(m));
    else
        _modes = _offeredModes;
    // The position in this list is the dropdown index that OnGenerate reads back, so index 2 means
    // 512.
    _terrainSizes = {128, 256, 512, 1024};
    _loadItems.clear();
    ClosePanels();
    SetupToolPanel();
    SetupSavePanel();
    ReloadMapFiles();
}

void ViewController::ClosePanels() {
    if (ToolPanelView* t = toolView.Get()) t->GetGameObject().SetActive(false);
    if (SavePanelView* s = savePanelView.Get()) s->GetGameObject().SetActive(false);
}

void ViewController::ShowPanel(bool tools) {
    // Closing both first keeps the two panels from being open together.
    ClosePanels();
    if (tools) {
        // The words are asked for again at each opening, so a change in what _modeWord returns
        // shows up without a new Init.
        NameModes();
        if (ToolPanelView* t = toolView.Get()) t->GetGameObject().SetActive(true);
    } else if (SavePanelView* s = savePanelView.Get()) {
        s->GetGameObject().SetActive(true);
    }
}

void ViewController::NameModes() {
    ToolPanelView* t = toolView.Get();
    vx::Dropdown* d = t ? t->modeDropdown.Get() : nullptr;
    if (d == nullptr) return;
    d->options.clear();
    // The options follow the order of _modes, because OnModeSelected uses the dropdown index
    // directly as a position in that list.
    for (BrushMode mode : _modes) {
        std::string word = _modeWord ? _modeWord(mode) : std::string();
        d->options.push_back(word.empty() ? ModeName(mode) : std::move(word));
    }
    d->RefreshShownValue();
}

void ViewController::SetupToolPanel() {
    RuntimeTerrain* core = _runtimeTerrain.Get();
    ToolPanelView* view = toolView.Get();
    // Without a core, a view or settings nothing in the tool panel is wired, the button that opens
    // it included.
    if (!core || !view || !core->settings) return;
    const GlobalSettings& settings = *core->settings;
    // The listeners capture this reference rather than this, and Get gives null once the
    // controller is gone, so a late event does nothing.
    const vx::Ref<ViewController> self = this;

    // 1. - 3. The three lists of thumbnails.
    auto add = [&](SelectionItem* item, int i, vx::TextureHandle picture, vx::Color tint, const std::string& name,
                   std::vector<vx::Ref<SelectionItem>>& list, void (ViewController::*handler)(const SelectionItem&)) {
        if (!item) return;
        // The index is the entry's position in the settings list. The handlers pass the same
        // number to Mark and to the core, so the lists here and in the settings must keep the same
        // order.
        item->index = i;
        item->GetGameObject().SetName(name + std::to_string(i));
        if (vx::UiImage* image = item->image.Get()) {
            image->texture = picture;
            image->color = tint;
        }
        const vx::Ref<SelectionItem> ref = item;
        if (vx::Button* b = item->selectButton.Get()) {
            b->GetGameObject().SetName(name + std::to_string(i));
            b->AddListener([self, ref, handler] {
                if (ViewController* c = self.Get())
                    if (SelectionItem* s = ref.Get()) (c->*handler)(*s);
            });
        }
        list.push_back(ref);
    };
    for (size_t i = 0; i < settings.brushTextures.size(); ++i)
        add(view->CreateBrushSelectionItem(), int(i), Thumbnail(settings.brushTextures[i]), kCleared, "SetBrushSelectedButton",
            _brushSelections, &ViewController::SetBrushSelected);
    for (size_t i = 0; i < settings.paintLayers.size(); ++i) {
        // A layer with no texture supplied gets an empty handle and is shown by its colour alone.
        const vx::TextureHandle picture = i < _paintLayerTextures.size() ? _paintLayerTextures[i] : vx::TextureHandle{};
        vx::Color tint = settings.paintLayers[i].color;
        // The thumbnail is made opaque whatever alpha the layer's colour carries.
        tint.a = 1.0f;
        add(view->CreatePaintLayerSelectionItem(), int(i), picture, tint, "SetPaintLayerSelectedButton", _paintLayerSelections,
            &ViewController::SetPaintLayerSelected);
    }
    for (size_t i = 0; i < settings.objectTemplates.size(); ++i) {
        const vx::Image* thumb = settings.GetThumbnailAtIndex(int(i));
        add(view->CreateObjectSelectionItem(), int(i), thumb ? Thumbnail(*thumb) : vx::TextureHandle{}, kCleared,
            "SetObjectSelectedButton", _objectSelections, &ViewController::SetObjectSelected);
    }

    // 4. - 5. The mode and patch size lists.
    if (vx::Dropdown* d = view->modeDropdown.Get()) {
        NameModes();
        d->AddListener([self](int index) {
            if (ViewController* c = self.Get()) c->OnModeSelected(index);
        });
    }
    if (vx::Dropdown* d = view->terrainSizeDropdown.Get()) {
        d->options.clear();
        for (int32_t size : _terrainSizes) d->options.push_back(std::to_string(size));
        d->RefreshShownValue();
    }

    // 6. - 8. The sliders: each value is set before its handler, so it does not reach the core.
    if (vx::Slider* s = view->sizeSlider.Get()) {
        s->minValue = static_cast<float>(settings.brushSizeMin);
        s->maxValue = static_cast<float>(settings.brushSizeMax);
        // Taken from the core, not from a default in the settings, so the slider agrees with a
        // brush size already in use.
        s->SetValueWithoutNotify(static_cast<float>(core->BrushSize()));
        s->AddListener([self](float v) {
            if (ViewController* c = self.Get()) c->OnBrushSizeChanged(v);
        });
    }
    if (vx::Slider* s = view->strengthSlider.Get()) {
        s->minValue = 0.0f;
        s->maxValue = Constants::MAX_BRUSH_STRENGTH;
        s->SetValueWithoutNotify(settings.brushStrengthDefault);
        s->AddListener([self](float v) {
            if (ViewController* c = self.Get()) c->OnBrushStrengthChanged(v);
        });
    }
    if (vx::Slider* s = view->flattenSlider.Get()) {
        s->minValue = settings.flattenHeightMin;
        s->maxValue = settings.flattenHeightMax;
        s->SetValueWithoutNotify(core->FlattenHeight());
        s->AddListener([self](float v) {
            if (ViewController* c = self.Get()) c->OnFlattenValueChanged(v);
        });
    }

    // 9. - 11. Generate, the grid fields, undo and redo.
    if (vx::Button* b = view->generateButton.Get())
        b->AddListener([self] {
            if (ViewController* c = self.Get()) c->OnGenerate();
        });
    // The flag tells the shared listener which field it serves: false for columns, true for rows.
    // A missing field is skipped and the other is still wired.
    for (const auto& entry : {std::pair{view->columnField.Get(), false}, std::pair{view->rowField.Get(), true}}) {
        // Named copies rather than a structured binding: older compilers cannot capture one.
        auto* field = entry.first;
        const bool row = entry.second;
        if (!field) continue;
        field->contentType = vx::InputContentType::Alphanumeric;
        field->AddValueChangedListener([self, row](const std::string& text) {
            if (ViewController* c = self.Get()) row ? c->OnRowValueChanged(text) : c->OnColumValueChanged(text);
        });
    }
    if (vx::Button* b = view->undoButton.Get())
        b->AddListener([self] {
            if (ViewController* c = self.Get()) c->OnUndo();
        });
    if (vx::Button* b = view->redoButton.Get())
        b->AddListener([self] {
            if (ViewController* c = self.Get()) c->OnRedo();
        });

    // 12. The current choices marked.
    Mark(_brushSelections, core->BrushIndex());
    Mark(_paintLayerSelections, core->PaintLayerIndex());
    Mark(_objectSelections, core->ObjectIndex());
    // Stays 0 when the core's mode is not among the offered ones. OnModeSelected then puts the
    // core into the first offered mode, so panel and core agree.
    int modeIndex = 0;
    for (size_t i = 0; i < _modes.size(); ++i)
        if (_modes[i] == core->GetBrushMode()) modeIndex = int(i);
    if (vx::Dropdown* d = view->modeDropdown.Get()) d->SetValueWithoutNotify(modeIndex);
    // The dropdown was set without notifying, so the handler is called by hand; it also shows or
    // hides the groups for the starting mode.
    OnModeSelected(modeIndex);

    // 13. The tool panel button.
    if (vx::Button* b = toolPanelButton.Get())
        b->AddListener([self] {
            if (ViewController* c = self.Get()) c->ShowPanel(true);
        });

    // 14. The grid fields' first text.
    if (vx::InputField* f = view->rowField.Get()) f->SetTextWithoutNotify(std::to_string(settings.startRowCount));
    if (vx::InputField* f = view->columnField.Get()) f->SetTextWithoutNotify(std::to_string(settings.startColumnCount));
}

void ViewController::SetupSavePanel() {
    const vx::Ref<ViewController> self = this;
    SavePanelView* view = savePanelView.Get();
    if (view) {
        if (vx::Button* b = view->saveButton.Get())
            b->AddListener([self] {
                if (ViewController* c = self.Get()) c->OnSave();
            });
        if (vx::Button* b = view->refreshButton.Get())
            b->AddListener([self] {
                if (ViewController* c = self.Get()) c->ReloadMapFiles();
            });
    }
    // The opening button belongs to the controller, not to the view, and is wired even when there
    // is no save panel view.
    if (vx::Button* b = savePanelButton.Get())
        b->AddListener([self] {
            if (ViewController* c = self.Get()) c->ShowPanel(false);
        });
}

// ---- the tool panel's handlers ------------------------------------------------------------------

void ViewController::OnModeSelected(int index) {
    RuntimeTerrain* core = _runtimeTerrain.Get();
    // The index comes from the widget, so it is checked against _modes before use.
    if (!core || index < 0 || index >= static_cast<int>(_modes.size())) return;
    const BrushMode mode = _modes[static_cast<size_t>(index)];
    core->SetMode(mode);
    if (ToolPanelView* view = toolView.Get()) {
        // Each group belongs to one mode; RAISE, LOWER, SMOOTH and REMOVE_OBJECT hide all three.
        Show(view->flattenGroup, mode == BrushMode::FLATTEN);
        Show(view->paintGroup, mode == BrushMode::PAINT_TEXTURE);
        Show(view->objectGroup, mode == BrushMode::PAINT_OBJECT);
    }
}

// A brush may be as wide as a patch but no wider. With a patch of 128, a slider value of 150 is
// logged and cut to 128, while 12.7 becomes 12 by the cast.
void ViewController::OnBrushSizeChanged(float value) {
    RuntimeTerrain* core = _runtimeTerrain.Get();
    if (!core) return;
    if (value > static_cast<float>(core->PatchSize())) {
        vx::Log::Warning("Brush size must be lower than a terrain patch");
        // Set without notifying, since a notifying change would call this handler again from
        // within itself.
        if (ToolPanelView* view = toolView.Get())
            if (vx::Slider* s = view->sizeSlider.Get()) s->SetValueWithoutNotify(static_cast<float>(core->PatchSize()));
        core->SetBrushSize(core->PatchSize());
        return;
    }
    core->SetBrushSize(static_cast<int32_t>(value));
}

void ViewController::OnBrushStrengthChanged(float value) {
    if (RuntimeTerrain* core = _runtimeTerrain.Get()) core->SetBrushStrength(value);
}

void ViewController::OnFlattenValueChanged(float value) {
    if (RuntimeTerrain* core = _runtimeTerrain.Get()) core->SetFlattenHeight(value);
}

// Corrects the field while the user types: "7" stays, "" and "0" become "1", and "ab" stays as
// typed. A number too large for int also counts as other text and stays.
void ViewController::OnColumValueChanged(const std::string& value) {
    int n = 0;
    if (WholeNumber(value, n) && n > 0) return;
    // Empty, blank or not positive: back to one at once. Other text is left for Generate.
    const bool blank = value.find_first_not_of(" \t") == std::string::npos;
    if (!blank && !WholeNumber(value, n)) return;
    if (ToolPanelView* view = toolView.Get())
        if (vx::InputField* f = view->columnField.Get()) f->SetTextWithoutNotify("1");
}

// The same rule as for the columns, so "-3" becomes "1" and "4x" is left for Generate to refuse.
void ViewController::OnRowValueChanged(const std::string& value) {
    int n = 0;
    if (WholeNumber(value, n) && n > 0) return;
    const bool blank = value.find_first_not_of(" \t") == std::string::npos;
    if (!blank && !WholeNumber(value, n)) return;
    if (ToolPanelView* view = toolView.Get())
        if (vx::InputField* f = view->rowField.Get()) f->SetTextWithoutNotify("1");
}

void ViewController::OnGenerate() {
    RuntimeTerrain* core = _runtimeTerrain.Get();
    ToolPanelView* view = toolView.Get();
    if (!core || !view || _terrainSetter.Get()) return;  // a map's one terrain has no new grid
    // The value 1 stands in for a field the view does not have; a field that is there must hold a
    // positive whole number.
    int columns = 1, rows = 1;
    // Text that is not a whole number makes no grid (the fields take letters).
    if (vx::InputField* f = view->columnField.Get())
        if (!WholeNumber(f->GetText(), columns) || columns <= 0) return;
    if (vx::InputField* f = view->rowField.Get())
        if (!WholeNumber(f->GetText(), rows) || rows <= 0) return;
    // A guard against a grid no machine holds: at most 64 patches a side.
    columns = std::min(columns, 64);
    // Cut without a message: 200 rows typed give a grid of 64, and the field still shows 200.
    rows = std::min(rows, 64);
    int sizeIndex = 0;
    if (vx::Dropdown* d = view->terrainSizeDropdown.Get()) sizeIndex = d->GetValue();
    // Clamping turns a negative or too large dropdown value into a valid position. It needs a
    // non-empty size list, which Init provides.
    sizeIndex = std::clamp(sizeIndex, 0, static_cast<int>(_terrainSizes.size()) - 1);
    // The enum is built from the size itself, not from the position in the list: position 1 gives
    // 256.
    core->SetTerrainSize(static_cast<TerrainSize>(_terrainSizes[static_cast<size_t>(sizeIndex)]));
    core->CreateGrid(columns, rows);
}

void ViewController::OnUndo() { CommandHistory::Undo(); }
void ViewController::OnRedo() { CommandHistory::Redo(); }

// Clears each item before marking one, so a single item at most stays marked. An index outside the
// list leaves none marked.
void ViewController::Mark(std::vector<vx::Ref<SelectionItem>>& items, int index) {
    for (const vx::Ref<SelectionItem>& r : items)
        if (SelectionItem* s = r.Get()) s->ClearSelection();
    if (index >= 0 && index < static_cast<int>(items.size()))
        if (SelectionItem* s = items[static_cast<size_t>(index)].Get()) s->Select();
}

// The mark changes even when there is no core to take the index; the two selection handlers after
// this work the same way.
void ViewController::SetBrushSelected(const SelectionItem& selection) {
    const int i = selection.index;
    Mark(_brushSelections, i);
    if (RuntimeTerrain* core = _runtimeTerrain.Get()) core->SetBrushIndex(i);
}

void ViewController::SetPaintLayerSelected(const SelectionItem& selection) {
    const int i = selection.index;
    Mark(_paintLayerSelections, i);
    if (RuntimeTerrain* core = _runtimeTerrain.Get()) core->SetPaintLayerIndex(i);
}

void ViewController::SetObjectSelected(const SelectionItem& selection) {
    const int i = selection.index;
    Mark(_objectSelections, i);
    if (RuntimeTerrain* core = _runtimeTerrain.Get()) core->SetObjectIndex(i);
}

// ---- the save panel -----------------------------------------------------------------------------

vx::Status ViewController::GetSavePath(const std::string& fileName, std::string& path) {
    const std::string file = fileName + "." + Constants::SAVE_FILE_EXTENSION;
    // Both forms are tested because each catches what the other lets through. An empty name would
    // turn into a dot and the extension, which looks like a plain file name, and a name of exactly
    // 200 bytes passes alone but is too long with the extension.
    if (!FileUtility::IsSafeName(fileName) || !FileUtility::IsSafeName(file))
        return vx::Status::Fail("\"" + fileName.substr(0, 64) + "\" cannot be a file name");
    path = file;  // relative to the persistent data directory, SAVE_FILE_DIRECTORY
    return vx::Status::Ok();
}

// The steps share one status, and each runs only while it is still ok, so the first failure is the
// one reported and nothing is written after a bad name or a failed packing. Without a core, a view
// or a name field it returns ok and does nothing.
vx::Status ViewController::OnSave() {
    _lastError.clear();
    RuntimeTerrain* core = _runtimeTerrain.Get();
    SavePanelView* view = savePanelView.Get();
    if (!core || !view || !view->nameField.Get()) return vx::Status::Ok();
    std::string path;
    vx::Status st = GetSavePath(view->nameField->GetText(), path);
    std::vector<uint8_t> bytes;
    if (st) {
        const TerrainSetter* setter = _terrainSetter.Get();
        // On a map with a TerrainSetter the record comes from its one terrain, otherwise from the
        // core's own export.
        st = Serialization::SerializeCompressed(setter ? setter->Export() : core->Export(), bytes);
    }
    if (st) st = FileUtility::SaveToPath(vx::DataDirectory::Current(), path, bytes);
    if (!st) {
        _lastError = "cannot save the map: " + st.error();
        vx::Log::Warning(_lastError);
        if (_notify) _notify(_lastError);
        return st;
    }
    // Rebuilt from the directory, so a new file gets its row and an overwritten one moves up by
    // its new time.
    ReloadMapFiles();
    return st;
}

void ViewController::ReloadMapFiles() {
    const vx::DataDirectory& dir = vx::DataDirectory::Current();
    std::vector<std::string> names;
    const std::string suffix = std::string(".") + Constants::SAVE_FILE_EXTENSION;
    // A failed listing is logged and the rebuild goes on with the names it has.
    if (vx::Status st = FileUtility::ReadFilesFromDirectory(dir, suffix, names); !st) vx::Log::Warning(st.error());
    // Newest first; equal times by name, so the order is the same on every run.
    struct File {
        std::string name;
        std::filesystem::file_time_type time;
    };
    std::vector<File> files;
    for (const std::string& n : names) {
        std::filesystem::path real;
        std::error_code ec;
        File f{n, {}};
        // This overload reports errors through ec instead of throwing. A file that disappeared
        // after the listing gets the smallest possible time and sorts to the end.
        if (dir.Resolve(n, real)) f.time = std::filesystem::last_write_time(real, ec);
        files.push_back(f);
    }
    // The names arrive sorted and a stable sort keeps that order among equal times: with a and c
    // at 10:00 and b at 11:00 the list reads b, a, c.
    std::stable_sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.time > b.time; });

    for (const vx::Ref<LoadItem>& r : _loadItems)
        if (LoadItem* item = r.Get()) {
            // Hidden at once, so an old row that is still waiting for its destruction does not
            // show among the new ones.
            item->GetGameObject().SetActive(false);
            GetScene().Destroy(&item->GetGameObject());
        }
    _loadItems.clear();
    _loadFiles.clear();
    SavePanelView* view = savePanelView.Get();
    if (!view) return;
    const vx::Ref<ViewController> self = this;
    for (const File& f : files) {
        LoadItem* item = view->CreateLoadItem();
        if (!item) break;
        const std::string shown = FileUtility::GetFileName(f.name);
        item->GetGameObject().SetName("LoadItem_" + shown);
        if (vx::Text* t = item->nameText.Get()) t->text = shown;
        // The listeners keep their own copy of the full name, because the files vector ends with
        // this function. The shown name lacks the extension and would not find the file.
        const std::string file = f.name;
        if (vx::Button* b = item->loadButton.Get()) {
            b->GetGameObject().SetName("OnLoadButton_" + shown);
            b->AddListener([self, file] {
                if (ViewController* c = self.Get()) c->OnLoad(file);
            });
        }
        if (vx::Button* b = item->removeButton.Get()) {
            b->GetGameObject().SetName("OnDeleteButton_" + shown);
            b->AddListener([self, file] {
                if (ViewController* c = self.Get()) c->OnDelete(file);
            });
        }
        // Row and file name are added together, so the same position in both lists means the same
        // file.
        _loadItems.emplace_back(item);
        _loadFiles.push_back(f.name);
    }
}

vx::Status ViewController::OnLoad(const std::string& fileName) {
    _lastError.clear();
    RuntimeTerrain* core = _runtimeTerrain.Get();
    if (!core) return vx::Status::Ok();
    std::vector<uint8_t> bytes;
    TerrainFileData record;
    // The name is checked before the disk is touched, and the message quotes at most its first 64
    // bytes.
    vx::Status st = FileUtility::IsSafeName(fileName) ? vx::Status::Ok()
                                                       : vx::Status::Fail("\"" + fileName.substr(0, 64) + "\" is no map file");
    if (st) st = FileUtility::LoadFromPath(vx::DataDirectory::Current(), fileName, bytes);
    // The whole file is decoded into a local record first, so a damaged file is refused before any
    // terrain is changed.
    if (st) st = Serialization::DeserializeCompressed(bytes, record);
    if (st) {
        // The setter can refuse a record that does not fit the map, and its reason lands in st.
        // The core's import adds no status here, so on that branch st stays ok.
        if (TerrainSetter* setter = _terrainSetter.Get())
            st = setter->Import(record);
        else
            core->Import(record);
    }
    if (!st) {
        _lastError = fileName + ": " + st.error();
        vx::Log::Warning("cannot load the map: " + _lastError);
        if (_notify) _notify("cannot load the map, the ground stays as it was: " + _lastError);
    }
    return st;
}

vx::Status ViewController::OnDelete(const std::string& fileName) {
    _lastError.clear();
    vx::Status st = FileUtility::IsSafeName(fileName) ? FileUtility::DeleteFileAtPath(vx::DataDirectory::Current(), fileName)
                                                       : vx::Status::Fail("\"" + fileName.substr(0, 64) + "\" is no map file");
    if (!st) {
        _lastError = st.error();
        vx::Log::Warning("cannot delete the map: " + _lastError);
        if (_notify) _notify("cannot delete the map: " + _lastError);
    }
    // Runs after a failed delete too, so a row whose file is already gone disappears from the
    // list.
    ReloadMapFiles();
    return st;
}

}  // namespace Groundwright
