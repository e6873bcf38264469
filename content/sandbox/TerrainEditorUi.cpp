/*
 * Builds two terrain editors from the same parts: one laid over a sandbox map's existing ground,
 * and a scene of its own with light, camera and a fresh grid. Both put the editing core and a view
 * controller on one root object, fill in the brush settings, and let BuildPanels create the tool
 * and save panels and hand their controls to the panel views. The brush pictures are computed here
 * from the distance to the centre. List items come from templates, which both builders register
 * before anything refers to them. Buttons either run a named operation or are passed to a view
 * that listens to them.
 */
#include "content/sandbox/TerrainEditorUi.h"

#include "content/looks/GroundLook.h"
#include "content/text/Words.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Ui.h"
#include "game/sandbox/SandboxController.h"
#include "game/terrain/SandboxTerrainEditor.h"
#include "game/terrain/CameraController.h"
#include "game/terrain/Groundwright_Demo.h"
#include "game/core/ScenesController.h"
#include "content/levels/CampaignUi.h"
#include "content/menu/MenuScene.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/audio/AudioSource.h"
#include "game/terrain/TerrainSaving.h"
#include "game/terrain/ViewController.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace content {
namespace {

using vx::UiBuilder::CreateElement;
using vx::UiBuilder::CreateImage;
using vx::UiBuilder::CreateText;
using namespace Groundwright;

// Registration and the panel views meet through these names alone, so both sides use the
// constants.
constexpr const char* kSelectionItemTemplate = "TerrainSelectionItem";
constexpr const char* kLoadItemTemplate = "TerrainLoadItem";

const vx::Color kPanel{0.10f, 0.09f, 0.07f, 0.90f};
const vx::Color kPlate{0.86f, 0.80f, 0.66f, 1.0f};
const vx::Color kInk{0.15f, 0.10f, 0.05f, 1.0f};
const vx::Color kGold{1.0f, 0.84f, 0.30f, 1.0f};
const vx::Color kLight{1.0f, 0.95f, 0.85f, 1.0f};
const vx::Color kRed{0.86f, 0.22f, 0.16f, 1.0f};
const vx::Color kGreen{0.45f, 0.70f, 0.40f, 1.0f};

// A null word marks a text that code writes later: it only gets the font of the current language.
// Labels take no taps, so a button's caption does not block the button.
vx::Text* Label(vx::GameObject* parent, const char* name, const char* word, int size, vx::Vec2 anchor, vx::Vec2 box,
                vx::Vec2 pos, vx::Color color, vx::TextAnchor align = vx::TextAnchor::MiddleCenter) {
    vx::GameObject* o = CreateText(parent, name, "", size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->alignment = align;
    t->color = color;
    t->raycastTarget = false;
    t->wrap = false;
    return word ? Localize(t, word) : LocalizeFont(t);
}

// The button comes without an operation. The caller either adds one or hands the Button to a view,
// and until then a press does nothing.
vx::GameObject* Plate(vx::GameObject* parent, const std::string& name, const char* word, vx::Vec2 anchor, vx::Vec2 size,
                      vx::Vec2 pos, vx::Color color = kPlate, int textSize = 30) {
    vx::GameObject* o = CreateImage(parent, name, anchor, size, pos, color);
    auto* image = o->GetComponent<vx::UiImage>();
    image->cornerRadius = 12.0f;
    image->outlineWidth = 3.0f;
    image->outlineColor = {0.1f, 0.08f, 0.05f, 0.9f};
    o->AddComponent<vx::Button>();
    // Light text on plates whose channels sum to less than 1.5, ink on the others: kRed sums to
    // 1.24 and gets light text, kGreen to 1.55 and gets ink.
    Label(o, "Text", word, textSize, {0.5f, 0.5f}, size, {0, 0}, color.r + color.g + color.b < 1.5f ? kLight : kInk);
    return o;
}

// An outline around a button, hidden at first, that shows which choice is active. It reaches 7
// units past each side, so a 220 x 100 button gets a 234 x 114 mark, and it lets taps through to
// the button beneath.
vx::GameObject* Mark(vx::GameObject* button, vx::Vec2 size) {
    vx::GameObject* h = CreateImage(button, "Highlight", {0.5f, 0.5f}, size + vx::Vec2(14.0f), {0, 0}, {1, 1, 1, 0});
    auto* image = h->GetComponent<vx::UiImage>();
    image->outlineWidth = 7.0f;
    image->outlineColor = kGold;
    image->cornerRadius = 16.0f;
    image->raycastTarget = false;
    h->SetActive(false);
    return h;
}

vx::GameObject* Panel(vx::GameObject* canvas, const char* name, vx::Vec2 anchor, vx::Vec2 size, vx::Vec2 pos) {
    vx::GameObject* p = CreateImage(canvas, name, anchor, size, pos, kPanel);
    auto* image = p->GetComponent<vx::UiImage>();
    image->cornerRadius = 18.0f;
    image->outlineWidth = 3.0f;
    image->outlineColor = kGold;
    return p;
}

void RegisterTemplates() {
    // Both builders call this, and scenes can be built repeatedly, so the registration happens on
    // the first call only.
    static bool done = false;
    if (done) return;
    done = true;
    // A thumbnail in a frame; the frame's colour shows the selection.
    vx::TemplateRegistry::Register(kSelectionItemTemplate, [](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject("SelectionItem");
        auto* rt = o->AddComponent<vx::RectTransform>();
        // Anchor and pivot both sit on the left edge, so an item's x position is where its left
        // side starts and items can be laid out by a constant step.
        rt->anchorMin = rt->anchorMax = {0.0f, 0.5f};
        rt->pivot = {0.0f, 0.5f};
        rt->sizeDelta = {92.0f, 92.0f};
        auto* frame = o->AddComponent<vx::UiImage>();
        frame->cornerRadius = 10.0f;
        auto* item = o->AddComponent<SelectionItem>();
        item->selectButton = o->AddComponent<vx::Button>();
        vx::GameObject* picture = CreateImage(o, "Image", {0.5f, 0.5f}, {76, 76}, {0, 0});
        item->image = picture->GetComponent<vx::UiImage>();
        item->image->cornerRadius = 6.0f;
        // The picture covers most of the item and must let the press through to the button on the
        // frame.
        item->image->raycastTarget = false;
        return o;
    });
    // A saved map: its name, then load and delete.
    vx::TemplateRegistry::Register(kLoadItemTemplate, [](vx::Scene& scene) {
        vx::GameObject* o = scene.CreateObject("LoadItem");
        auto* rt = o->AddComponent<vx::RectTransform>();
        // The row stretches to its parent's width and is positioned by its top edge, so rows stack
        // downwards.
        rt->anchorMin = {0.0f, 1.0f};
        rt->anchorMax = {1.0f, 1.0f};
        rt->pivot = {0.5f, 1.0f};
        rt->sizeDelta = {0.0f, 76.0f};
        auto* image = o->AddComponent<vx::UiImage>();
        image->color = {0.30f, 0.26f, 0.20f, 1.0f};
        image->cornerRadius = 10.0f;
        auto* item = o->AddComponent<LoadItem>();
        // The name covers 20 to 320 from the left edge. The buttons are measured from the right
        // edge, load from 325 to 175 and delete from 163 to 13, so they keep their place when the
        // width changes.
        item->nameText = Label(o, "Name", nullptr, 32, {0.0f, 0.5f}, {300, 64}, {170, 0}, kLight, vx::TextAnchor::MiddleLeft);
        item->loadButton = Plate(o, "LoadButton", "sandbox.load", {1.0f, 0.5f}, {150, 60}, {-250, 0}, kGreen, 26)->GetComponent<vx::Button>();
        item->removeButton = Plate(o, "RemoveButton", "sandbox.delete", {1.0f, 0.5f}, {150, 60}, {-88, 0}, kRed, 26)->GetComponent<vx::Button>();
        return o;
    });
}

// Brush images, white where the brush is strongest: a weight of the distance from the centre,
// in brush radii (1 at the rim), over n x n pixels.
template <class Weight>
vx::Image RadialBrush(int n, Weight weight) {
    // `weight` must return 0 to 1, since the value is cast to a byte after scaling. It is also
    // called for the corners, where r goes beyond 1, up to about 1.39 for 64 pixels.
    vx::Image img(n, n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Samples at pixel centres, which keeps the image symmetric: with n = 64 the first
            // column is at -0.984 and the last at 0.984.
            const float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            const uint8_t v = static_cast<uint8_t>(std::lround(weight(r) * 255.0f));
            img.Set(x, y, {v, v, v, 255});
        }
    return img;
}

vx::Image SoftBrush(int n) {
    // A cosine falloff: 1 at the centre, 0.5 at half the radius, 0 at the rim, with no visible
    // edge. The cut at r = 1 is needed because the cosine rises again beyond it and would light up
    // the corners.
    return RadialBrush(n, [](float r) { return r >= 1.0f ? 0.0f : 0.5f + 0.5f * std::cos(r * 3.14159265f); });
}

vx::Image HardBrush(int n) {
    // Full strength out to 0.875 of the radius, then a short ramp down to 0 at the rim; r = 0.9375
    // gives 0.5. The clamp also turns the negative values outside the rim into 0.
    return RadialBrush(n, [](float r) { return std::clamp((1.0f - r) * 8.0f, 0.0f, 1.0f); });
}

// A rough brush: the soft one broken by a fixed pattern of ripples.
vx::Image RoughBrush(int n) {
    vx::Image img = SoftBrush(n);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // The factor swings between 0.30 and 1.00 and only scales the soft brush down, so the
            // rim stays at 0. It depends on pixel coordinates alone: the pattern is the same on
            // every run, but another n changes how many ripples fit across the brush.
            const float ripple = 0.65f + 0.35f * std::sin(x * 0.9f) * std::cos(y * 0.7f + x * 0.3f);
            const uint8_t v = static_cast<uint8_t>(std::lround(img.Get(x, y).r * std::clamp(ripple, 0.0f, 1.0f)));
            img.Set(x, y, {v, v, v, 255});
        }
    return img;
}

vx::Slider* Slider(vx::GameObject* parent, const char* name, const char* word, float y) {
    // Caption and slider share the same y. The caption covers 20 to 220 from the parent's left
    // edge and the slider 240 to 570, which fits the 620 wide tool panel and its groups.
    Label(parent, "Caption", word, 28, {0.0f, 1.0f}, {200, 50}, {120, y}, kLight, vx::TextAnchor::MiddleLeft);
    vx::GameObject* s = vx::UiBuilder::CreateSlider(parent, name, {0.0f, 1.0f}, {330, 44}, {405, y});
    return s->GetComponent<vx::Slider>();
}

// A brush mode's word in the language of the moment.
std::string ModeWord(BrushMode mode) {
    // The view is given this as a function, not as finished texts, so the words are looked up
    // again at each call. A mode without a case here gives an empty text and needs one before it
    // is offered.
    switch (mode) {
        case BrushMode::RAISE: return WordTable::Word("terrain.raise");
        case BrushMode::LOWER: return WordTable::Word("terrain.lower");
        case BrushMode::FLATTEN: return WordTable::Word("terrain.flatten");
        case BrushMode::SMOOTH: return WordTable::Word("terrain.smooth");
        case BrushMode::PAINT_TEXTURE: return WordTable::Word("terrain.paint");
        default: return {};
    }
}

// The two panels on `canvas`; `grid` adds the new grid's fields (columns, rows, patch size)
// and its Generate button to the tool panel.
void BuildPanels(vx::GameObject* canvas, ViewController* view, bool grid) {
    // The tool panel, on the left.
    vx::GameObject* toolPanel = Panel(canvas, "ToolPanel", {0.0f, 0.5f}, {620, 760}, {340, -20});
    // The view component sits on the panel itself and is given its controls one by one. Most are
    // left blank or empty here, because their content depends on the settings.
    auto* toolView = toolPanel->AddComponent<ToolPanelView>();
    view->toolView = toolView;
    Label(toolPanel, "Title", "terrain.tools", 40, {0.5f, 1.0f}, {580, 60}, {0, -40}, kGold);
    Label(toolPanel, "BrushCaption", "terrain.brush", 28, {0.0f, 1.0f}, {200, 40}, {120, -100}, kLight, vx::TextAnchor::MiddleLeft);
    // An empty strip for the brush thumbnails, which are made from the item template.
    toolView->brushSelectionParent = CreateElement(toolPanel, "BrushSelection", {0.0f, 1.0f}, {560, 96}, {310, -160});
    toolView->selectionItemTemplate = vx::Template(kSelectionItemTemplate);
    // The thumbnails are 92 wide, so a step of 104 leaves 12 between them.
    toolView->itemStep = {104.0f, 0.0f};
    vx::GameObject* mode = vx::UiBuilder::CreateDropdown(toolPanel, "BrushModeDropdown", {}, {0.0f, 1.0f}, {560, 64}, {310, -250});
    toolView->modeDropdown = mode->GetComponent<vx::Dropdown>();
    // The dropdown is created without options and its caption is written by code, so only the font
    // can be set here.
    LocalizeFont(toolView->modeDropdown->captionText.Get());
    toolView->sizeSlider = Slider(toolPanel, "BrushSizeSlider", "terrain.size", -330);
    // The brush size counts height samples and so has to be whole; the strength stays fractional.
    toolView->sizeSlider->wholeNumbers = true;
    toolView->strengthSlider = Slider(toolPanel, "BrushStrengthSlider", "terrain.strength", -400);
    // The flatten and paint controls sit in groups so that each can be shown as a whole. The
    // groups overlap, from 440 to 520 and from 465 to 615 below the panel's top, so the two must
    // not be shown together.
    vx::GameObject* flatten = CreateElement(toolPanel, "FlattenGroup", {0.0f, 1.0f}, {620, 80}, {310, -480});
    auto* flattenRect = flatten->GetComponent<vx::RectTransform>();
    flattenRect->pivot = {0.5f, 0.5f};
    toolView->flattenGroup = flatten;
    toolView->flattenSlider = Slider(flatten, "FlattenSlider", "terrain.height", -40);
    vx::GameObject* paint = CreateElement(toolPanel, "PaintGroup", {0.0f, 1.0f}, {620, 150}, {310, -540});
    toolView->paintGroup = paint;
    Label(paint, "Caption", "terrain.layer", 28, {0.0f, 1.0f}, {200, 40}, {120, -20}, kLight, vx::TextAnchor::MiddleLeft);
    toolView->paintLayerSelectionParent = CreateElement(paint, "PaintLayerSelection", {0.0f, 1.0f}, {560, 96}, {310, -90});
    vx::GameObject* undo = Plate(toolPanel, "OnUndoButton", "sandbox.undo", {0.5f, 0.0f}, {250, 84}, {-135, 70});
    vx::GameObject* redo = Plate(toolPanel, "OnRedoButton", "terrain.redo", {0.5f, 0.0f}, {250, 84}, {135, 70});
    toolView->undoButton = undo->GetComponent<vx::Button>();
    toolView->redoButton = redo->GetComponent<vx::Button>();

    // The save panel, on the right.
    vx::GameObject* savePanel = Panel(canvas, "SavePanel", {1.0f, 0.5f}, {700, 760}, {-380, -20});
    auto* saveView = savePanel->AddComponent<SavePanelView>();
    view->savePanelView = saveView;
    Label(savePanel, "Title", "terrain.maps", 40, {0.5f, 1.0f}, {660, 60}, {0, -40}, kGold);
    vx::GameObject* field = vx::UiBuilder::CreateInputField(savePanel, "TerrainNameField", "", {0.5f, 1.0f}, {420, 80}, {-120, -120});
    // The field is created with an empty hint and the word is bound to its placeholder afterwards,
    // so that the hint follows the language.
    LocalizeChild(field, "terrain.name", "Placeholder");
    saveView->nameField = field->GetComponent<vx::InputField>();
    saveView->nameField->contentType = vx::InputContentType::Name;
    saveView->nameField->characterLimit = 40;
    vx::GameObject* save = Plate(savePanel, "OnSaveButton", "sandbox.save", {0.5f, 1.0f}, {200, 80}, {220, -120}, kGreen);
    saveView->saveButton = save->GetComponent<vx::Button>();
    vx::GameObject* list = vx::UiBuilder::CreateScrollList(savePanel, "MapList", {0.5f, 0.5f}, {640, 450}, {0, -60});
    // Rows have to go under the scrolling content object, not the list itself. If the path is not
    // found, the holder stays unset.
    if (vx::Transform* content = list->GetTransform().Find("Viewport/Content")) saveView->loadItemHolder = &content->GetGameObject();
    saveView->loadItemTemplate = vx::Template(kLoadItemTemplate);
    // Negative because the rows run downwards: 76 of height and a gap of 8.
    saveView->itemStep = {0.0f, -84.0f};
    vx::GameObject* refresh = Plate(savePanel, "ReloadMapFilesButton", "terrain.refresh", {0.5f, 0.0f}, {260, 80}, {0, 60});
    saveView->refreshButton = refresh->GetComponent<vx::Button>();
    // Without the grid controls the view's column, row, patch size and generate references stay
    // unset, so code that reads them has to expect that.
    if (!grid) return;
    // Covers 515 to 685 below the panel's top and so overlaps the paint group. The scene that asks
    // for the grid does not offer PAINT_TEXTURE; offering it there would need a new place for one
    // of the two.
    vx::GameObject* gridGroup = CreateElement(toolPanel, "GridGroup", {0.0f, 1.0f}, {620, 170}, {310, -600});
    Label(gridGroup, "ColumnsCaption", "terrain.columns", 28, {0.0f, 1.0f}, {130, 40}, {85, -25}, kLight, vx::TextAnchor::MiddleLeft);
    vx::GameObject* columns = vx::UiBuilder::CreateInputField(gridGroup, "ColumnCountField", "", {0.0f, 1.0f}, {110, 60}, {215, -25});
    Label(gridGroup, "RowsCaption", "terrain.rows", 28, {0.0f, 1.0f}, {130, 40}, {365, -25}, kLight, vx::TextAnchor::MiddleLeft);
    vx::GameObject* rows = vx::UiBuilder::CreateInputField(gridGroup, "RowCountField", "", {0.0f, 1.0f}, {110, 60}, {495, -25});
    toolView->columnField = columns->GetComponent<vx::InputField>();
    toolView->rowField = rows->GetComponent<vx::InputField>();
    // Digits only and at most two of them, so neither count can go beyond 99.
    for (vx::InputField* f : {toolView->columnField.Get(), toolView->rowField.Get()}) {
        f->contentType = vx::InputContentType::IntegerNumber;
        f->characterLimit = 2;
    }
    Label(gridGroup, "PatchCaption", "terrain.patch", 28, {0.0f, 1.0f}, {220, 40}, {130, -100}, kLight, vx::TextAnchor::MiddleLeft);
    vx::GameObject* sizes = vx::UiBuilder::CreateDropdown(gridGroup, "PatchSizeDropdown", {}, {0.0f, 1.0f}, {150, 60}, {325, -100});
    toolView->terrainSizeDropdown = sizes->GetComponent<vx::Dropdown>();
    vx::GameObject* generate = Plate(gridGroup, "OnGenerateButton", "terrain.generate", {0.0f, 1.0f}, {170, 64}, {505, -100}, kGreen, 26);
    toolView->generateButton = generate->GetComponent<vx::Button>();
}

}  // namespace

// Adds the editor to a sandbox map that already has its terrain, camera and screen, and returns it
// with its own screen hidden. The sandbox canvas gets the button that opens it. The objects passed
// in are kept by reference and not created here.
SandboxTerrainEditor* BuildTerrainEditor(vx::Scene& scene, SandboxController& sandbox, vx::Terrain& terrain,
                                         TerrainSetter& setter, vx::Camera& camera, vx::GameObject& sandboxCanvas,
                                         unsigned groundMask) {
    RegisterTemplates();
    vx::GameObject* root = scene.CreateObject("TerrainEditor");
    auto* editor = root->AddComponent<SandboxTerrainEditor>();
    auto* core = root->AddComponent<RuntimeTerrain>();
    // Limits the core's rays to the caller's ground layers, so that other things standing on the
    // map do not catch the brush.
    core->raycastMask = groundMask;

    // The settings: three brushes, the map's own paint layers; brushes in the map's height
    // samples (two world units each). A full-strength stroke raises the ground by about five
    // units a second.
    GlobalSettings& s = editor->_Settings;
    s.size = TerrainSize::Size128;
    // The pictures are generated at 64 x 64; the brush's size on the ground is set separately,
    // below.
    s.brushTextures = {SoftBrush(64), HardBrush(64), RoughBrush(64)};
    // A terrain without data leaves the paint layers empty, and then the loop further down adds no
    // layer pictures either.
    if (const vx::TerrainData* data = terrain.GetTerrainData()) s.paintLayers = data->GetTerrainLayers();
    // At two world units a sample, the range of 2 to 48 means 4 to 96 world units, and the default
    // of 10 means 20.
    s.brushSizeMin = 2;
    s.brushSizeMax = 48;
    s.brushSizeDefault = 10;
    s.brushStrengthDefault = 0.5f;
    s.flattenHeightMin = 0.0f;
    s.flattenHeightMax = 128.0f;
    s.flattenHeightDefault = 16.0f;
    // The core points at the settings inside the editor component, not at a copy, so later changes
    // to them reach it. Both components are on the same root object, which keeps the pointer good
    // for as long as they live together.
    core->settings = &s;
    editor->runtimeTerrain = core;
    editor->_Terrain = &terrain;
    editor->_Camera = &camera;
    editor->_Sandbox = &sandbox;
    editor->_SandboxCanvas = &sandboxCanvas;

    // The sandbox screen's way in.
    vx::GameObject* open = Plate(&sandboxCanvas, "OpenTerrainEditorButton", "terrain.open", {0.0f, 0.0f}, {170, 118}, {1070, 80});
    open->GetComponent<vx::Button>()->AddOperation(editor, "OpenTerrainEditor");

    // The editor's screen.
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kTerrainEditorCanvas, 1);
    editor->_EditorCanvas = canvas;
    auto* view = root->AddComponent<ViewController>();
    editor->viewController = view;
    view->_terrainSetter = &setter;
    view->_offeredModes = {BrushMode::RAISE, BrushMode::LOWER, BrushMode::FLATTEN, BrushMode::SMOOTH, BrushMode::PAINT_TEXTURE};
    // The words in the language of the moment, each time the tool panel opens.
    view->_modeWord = ModeWord;
    // Pictures are matched to paint layers by index, so they are added in layer order, and the
    // loop stops at the shorter of the map's layers and the known ground looks.
    for (int i = 0; i < looks::kGroundLayers && i < static_cast<int>(s.paintLayers.size()); ++i)
        view->_paintLayerTextures.push_back(looks::GroundTexture(looks::GroundLayer(i)));

    // The first button starts 190 from the left edge, past the 180 that the sandbox's bar keeps
    // free for the pause button. The editor's own scene has no such corner and starts at 30.
    vx::GameObject* tools = Plate(canvas, "OpenToolPanelButton", "terrain.tools", {0.0f, 1.0f}, {220, 90}, {300, -70});
    vx::GameObject* files = Plate(canvas, "OpenSavePanelButton", "terrain.maps", {0.0f, 1.0f}, {220, 90}, {540, -70});
    view->toolPanelButton = tools->GetComponent<vx::Button>();
    view->savePanelButton = files->GetComponent<vx::Button>();
    vx::GameObject* done = Plate(canvas, "CloseTerrainEditorButton", "terrain.done", {1.0f, 0.0f}, {240, 110}, {-150, 85}, kGreen, 36);
    done->GetComponent<vx::Button>()->AddOperation(editor, "CloseTerrainEditor");
    vx::GameObject* brush = Plate(canvas, "UseBrushGesturesButton", "terrain.brush", {0.5f, 0.0f}, {220, 100}, {-120, 80});
    brush->GetComponent<vx::Button>()->AddOperation(editor, "UseBrushGestures");
    // The two marks tell whether a drag on the ground uses the brush or moves the camera. Both
    // start hidden, and the editor holds them to show the one in force.
    editor->_BrushGestureMark = Mark(brush, {220, 100});
    vx::GameObject* cam = Plate(canvas, "UseCameraGesturesButton", "terrain.camera", {0.5f, 0.0f}, {220, 100}, {120, 80});
    cam->GetComponent<vx::Button>()->AddOperation(editor, "UseCameraGestures");
    editor->_CameraGestureMark = Mark(cam, {220, 100});

    // The notice of the paths being rebuilt under a changed piece of ground, top centre.
    vx::GameObject* notice = Panel(canvas, "PathsRebuildNotice", {0.5f, 1.0f}, {560, 110}, {0, -75});
    // Purely a display over the ground, so strokes and camera drags that start on it still get
    // through. The same goes for the track and the bar.
    notice->GetComponent<vx::UiImage>()->raycastTarget = false;
    Label(notice, "Text", "terrain.rebuilding", 30, {0.5f, 1.0f}, {520, 50}, {0, -35}, kLight);
    vx::GameObject* track = CreateImage(notice, "Track", {0.5f, 0.0f}, {480, 22}, {0, 30}, {0.25f, 0.22f, 0.17f, 1.0f});
    track->GetComponent<vx::UiImage>()->raycastTarget = false;
    vx::GameObject* bar = CreateImage(track, "Bar", {0.0f, 0.0f}, {0, 0}, {0, 0}, kGold);
    auto* barRect = bar->GetComponent<vx::RectTransform>();
    // The bar is pinned to the track's left edge, spans its full height and starts with no width,
    // so nothing shows at 0 progress. The pivot on the left makes it grow to the right only.
    barRect->anchorMin = {0.0f, 0.0f};
    barRect->anchorMax = {0.0f, 1.0f};
    barRect->pivot = {0.0f, 0.5f};
    barRect->sizeDelta = {0.0f, 0.0f};
    barRect->anchoredPosition = {0.0f, 0.0f};
    bar->GetComponent<vx::UiImage>()->raycastTarget = false;
    editor->_RebuildNotice = notice;
    editor->_RebuildBar = bar;

    // No grid controls here: the map's ground already exists and its size is fixed.
    BuildPanels(canvas, view, false);
    // Hidden last, once the panels are in place; the button on the sandbox screen opens it.
    canvas->SetActive(false);
    return editor;
}

// Builds the editor's own scene from nothing: light, settings and core, camera rig, then the
// screen. The demo component ties them together and gets a reference to each as it is made.
void BuildTerrainEditorScene(vx::Scene& scene) {
    vx::Scene::BuildScope scope(scene);
    RegisterTemplates();

    // Daylight over an open field.
    vx::RenderSettings& look = scene.GetOrCreateSystem<vx::Renderer>().Settings();
    look.sky.topColor = {0.30f, 0.48f, 0.78f, 1.0f};
    look.sky.horizonColor = {0.78f, 0.84f, 0.90f, 1.0f};
    look.sky.bottomColor = {0.45f, 0.42f, 0.36f, 1.0f};
    look.ambientColor = {0.45f, 0.46f, 0.50f, 1.0f};
    look.shadowDistance = 300.0f;
    vx::GameObject* sun = scene.CreateObject("Sun");
    // The light shines along its forward direction. The negative y points it down, which puts the
    // sun about 48 degrees above the horizon.
    sun->GetTransform().SetRotation(vx::LookRotation(vx::Normalize(vx::Vec3(0.45f, -0.75f, 0.50f))));
    auto* light = sun->AddComponent<vx::Light>();
    light->color = {1.0f, 0.95f, 0.85f, 1.0f};
    light->intensity = 1.1f;

    // The settings: a start grid of 2 x 2 patches of 128, three brushes; brushes in height samples.
    vx::GameObject* root = scene.CreateObject("TerrainEditor");
    auto* demo = root->AddComponent<Groundwright_Demo>();
    // A reference into the demo component, so the lines below write its settings directly. No
    // paint layers are set, which goes with the shorter list of modes further down.
    GlobalSettings& s = demo->settings;
    s.size = TerrainSize::Size128;
    s.startColumnCount = 2;
    s.startRowCount = 2;
    s.brushTextures = {SoftBrush(64), HardBrush(64), RoughBrush(64)};
    s.brushSizeMin = 2;
    s.brushSizeMax = 64;
    s.brushSizeDefault = 16;
    s.brushStrengthDefault = 0.5f;
    s.flattenHeightMin = 0.0f;
    s.flattenHeightMax = 128.0f;
    s.flattenHeightDefault = 16.0f;
    auto* core = root->AddComponent<RuntimeTerrain>();
    demo->runtimeTerrain = core;

    // The camera rig over the middle of the start grid, the camera up and back along its zoom line.
    vx::GameObject* rig = scene.CreateObject("CameraRig");
    // Half the grid's width: 0.5 * 2 * 128 = 128. With the same sum for the rows the rig stands at
    // (128, 0, 128), the middle of a 256 x 256 field, and it follows when the start counts or the
    // patch size change.
    const float middle = 0.5f * static_cast<float>(s.startColumnCount) * static_cast<float>(s.size);
    rig->GetTransform().SetPosition({middle, 0.0f, 0.5f * static_cast<float>(s.startRowCount) * static_cast<float>(s.size)});
    vx::GameObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->SetTag("MainCamera");
    // The camera hangs under the rig, so moving or turning the rig carries it along. The position
    // and rotation below are relative to the rig.
    cameraObject->GetTransform().SetParent(&rig->GetTransform(), false);
    // Equal height and distance with a pitch of 45 degrees aim the camera exactly at the rig's
    // origin. Changing one of these numbers alone would move the view off the middle of the grid.
    cameraObject->GetTransform().SetLocalPosition({0.0f, 110.0f, -110.0f});
    cameraObject->GetTransform().SetLocalRotation(vx::Euler(45.0f, 0.0f, 0.0f));
    auto* camera = cameraObject->AddComponent<vx::Camera>();
    camera->fieldOfView = 50.0f;
    camera->nearClipPlane = 0.5f;
    camera->farClipPlane = 2000.0f;
    camera->clearFlags = vx::CameraClear::Skybox;
    cameraObject->AddComponent<vx::AudioListener>();
    auto* cameraController = root->AddComponent<CameraController>();
    cameraController->camHolder = rig;
    demo->cameraController = cameraController;
    demo->mainCamera = camera;

    // The screen: the two panel buttons, the panels and the way back to the menu.
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kTerrainEditorCanvas, 1);
    auto* view = root->AddComponent<ViewController>();
    demo->viewController = view;
    // Painting is left out, since this scene sets up neither paint layers nor their pictures.
    view->_offeredModes = {BrushMode::RAISE, BrushMode::LOWER, BrushMode::FLATTEN, BrushMode::SMOOTH};
    view->_modeWord = ModeWord;
    vx::GameObject* tools = Plate(canvas, "OpenToolPanelButton", "terrain.tools", {0.0f, 1.0f}, {220, 90}, {140, -70});
    vx::GameObject* files = Plate(canvas, "OpenSavePanelButton", "terrain.maps", {0.0f, 1.0f}, {220, 90}, {380, -70});
    view->toolPanelButton = tools->GetComponent<vx::Button>();
    view->savePanelButton = files->GetComponent<vx::Button>();
    // The grid controls are included here, because this scene generates its own ground.
    BuildPanels(canvas, view, true);

    // The flow has to exist before the menu button, which runs its SceneLoad with the menu scene's
    // name as the argument.
    auto* flow = BuildSceneFlow(scene);
    vx::GameObject* back = Plate(canvas, "MenuButton", "common.menu", {1.0f, 1.0f}, {220, 90}, {-140, -70}, kRed);
    back->GetComponent<vx::Button>()->AddOperation(flow, "SceneLoad", vx::OpArg::String(kMenuScene));
}

void RegisterTerrainEditorScene() {
    // Repeated calls do nothing, so callers need not keep track of whether the scene is already
    // registered.
    static bool done = false;
    if (done) return;
    done = true;
    vx::SceneRegistry::Register(kTerrainEditorScene, BuildTerrainEditorScene);
}

}  // namespace content
