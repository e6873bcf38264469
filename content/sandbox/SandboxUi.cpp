/*
 * Builds the sandbox's screen in code: each builder makes a group of UI objects and stores the
 * ones that change later in the controller, the mode manager or the weather manager. Control flows
 * back through the buttons, which hold a target component and the name of the operation to run on
 * it, so those names have to match the targets' operations. The public builder makes one canvas,
 * fills it with the catalogue bar, the toolbar and the side buttons, then puts the dialogs on a
 * second canvas. Labels made without a word start blank and are written later through the stored
 * references. Positions are canvas units measured from the anchor to the element's centre.
 */
#include "content/sandbox/SandboxUi.h"

#include "content/sandbox/SandboxCatalogue.h"
#include "content/text/Words.h"
#include "content/ui/BattleCanvas.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/ui/Ui.h"
#include "game/battle/ModeManager.h"
#include "game/core/Ranks.h"
#include "game/core/SavedValues.h"
#include "game/deployment/Pictures.h"
#include "game/frontend/Localization.h"
#include "game/sandbox/SandboxController.h"
#include "game/sandbox/SandboxItemButton.h"
#include "game/sandbox/SandboxWeatherManager.h"
#include "game/sandbox/SaveButtonPress.h"

#include <string>
#include <vector>

namespace content {
namespace {

using vx::UiBuilder::CreateElement;
using vx::UiBuilder::CreateImage;
using vx::UiBuilder::CreateText;

// Plate picks the caption colour from the sum of a plate's red, green and blue, so changing one of
// these can also flip its text. kTab sums to 0.88 and gets light text, kPlate sums to 2.32 and
// gets ink.
const vx::Color kBar{0.08f, 0.07f, 0.06f, 0.82f};
const vx::Color kPlate{0.86f, 0.80f, 0.66f, 1.0f};
const vx::Color kTab{0.36f, 0.30f, 0.22f, 1.0f};
const vx::Color kInk{0.15f, 0.10f, 0.05f, 1.0f};
const vx::Color kGold{1.0f, 0.84f, 0.30f, 1.0f};
const vx::Color kLight{1.0f, 0.95f, 0.85f, 1.0f};
const vx::Color kRed{0.86f, 0.22f, 0.16f, 1.0f};

// Canvas units kept free at the bar's left end for the pause button.
constexpr float kPauseCorner = 180.0f;

// The screen's panels in their catalogue panel order, and the tabs that open them.
constexpr int kPanelCount = 5;
// The position here is also the index into the controller's _Submenu, the value compared with an
// entry's _Panel and the argument of OpenSubmenu (0, 3 and 4 in the tabs). Moving a name means
// moving all of these together.
const char* const kPanelNames[kPanelCount] = {"NaturePanel", "RomansPanel", "BarbariansPanel", "CampPanel", "SiegePanel"};

// A centred one-line text: the word of `word` in every language, or (no word) a text the screen
// writes, in the current language's font.
vx::Text* Label(vx::GameObject* parent, const char* name, std::string_view word, int size, vx::Vec2 anchor, vx::Vec2 box,
                vx::Vec2 pos, vx::Color color) {
    vx::GameObject* o = CreateText(parent, name, "", size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->alignment = vx::TextAnchor::MiddleCenter;
    t->color = color;
    // A label sits in front of its button, so it must let the press through to the plate behind
    // it.
    t->raycastTarget = false;
    t->wrap = false;
    // The empty word is the switch: with one, only the font follows the language and the text
    // stays for others to write.
    return word.empty() ? LocalizeFont(t) : Localize(t, word);
}

// A plate with a centred "Text" caption (the word of `word`), bound to a named operation (with
// an argument).
vx::GameObject* Plate(vx::GameObject* parent, const std::string& name, std::string_view word, vx::Vec2 anchor,
                      vx::Vec2 size, vx::Vec2 pos, vx::Behaviour* target, const char* operation, vx::OpArg arg = {},
                      vx::Color color = kPlate, int textSize = 32) {
    vx::GameObject* o = CreateImage(parent, name, anchor, size, pos, color);
    auto* image = o->GetComponent<vx::UiImage>();
    image->cornerRadius = 12.0f;
    image->outlineWidth = 3.0f;
    image->outlineColor = {0.1f, 0.08f, 0.05f, 0.9f};
    auto* b = o->AddComponent<vx::Button>();
    // Dark plates get light text and bright ones ink, split at a channel sum of 1.5. The export
    // blue (0.35 + 0.45 + 0.62 = 1.42) gets light text, the accept green (0.45 + 0.70 + 0.40 =
    // 1.55) gets ink.
    Label(o, "Text", word, textSize, {0.5f, 0.5f}, size, {0, 0}, color.r + color.g + color.b < 1.5f ? kLight : kInk);
    // With a null target the plate still appears but its press runs nothing; that is how the
    // battle button comes out when there is no mode manager.
    if (target != nullptr && operation != nullptr) b->AddOperation(target, operation, arg);
    return o;
}

// A mark over a button: a coloured outline, hidden until the controller shows it.
vx::GameObject* Highlight(vx::GameObject* button, vx::Vec2 size, vx::Color color) {
    // The fill is fully transparent, so the button stays visible through the mark. The extra 14
    // units put its edge 7 beyond the button on every side: a 170 x 118 tool gets a 184 x 132
    // mark.
    vx::GameObject* h = CreateImage(button, "Highlight", {0.5f, 0.5f}, size + vx::Vec2(14.0f), {0, 0}, {1, 1, 1, 0});
    auto* image = h->GetComponent<vx::UiImage>();
    image->outlineWidth = 7.0f;
    image->outlineColor = color;
    image->cornerRadius = 16.0f;
    // The mark covers the whole button and would otherwise take its presses.
    image->raycastTarget = false;
    h->SetActive(false);
    return h;
}

// A dimmed full-screen layer holding a centred box; it takes every tap, so nothing under it
// reacts while it is open. Hidden until opened.
vx::GameObject* Dialog(vx::GameObject* canvas, const char* name, vx::Vec2 box, vx::GameObject*& inner) {
    // The box is a child of the dimmed layer, so switching the returned object shows or hides
    // both. The box itself comes back through `inner`, for the caller to fill.
    vx::GameObject* dim = vx::UiBuilder::CreatePanel(canvas, name, {0.0f, 0.0f, 0.0f, 0.55f});
    inner = CreateImage(dim, "Box", {0.5f, 0.5f}, box, {0, 0}, {0.14f, 0.12f, 0.10f, 0.97f});
    auto* image = inner->GetComponent<vx::UiImage>();
    image->cornerRadius = 22.0f;
    image->outlineWidth = 4.0f;
    image->outlineColor = kGold;
    dim->SetActive(false);
    return dim;
}

// A word in every language, in language order.
std::vector<std::string> WordsOf(std::string_view key) {
    const LanguageTexts* words = WordTable::Find(key);
    // An unknown key gives a list of one, the key itself, not one text per language. Code that
    // indexes the result by language has to allow for that.
    if (words == nullptr) return {std::string(key)};
    return {words->begin(), words->end()};
}

vx::RectTransform* Top(vx::GameObject* o) {
    auto* rt = o->GetComponent<vx::RectTransform>();
    return rt;
}

// A row of the save list: the list's full width, 96 high, a rounded plate of the colour, and the
// press that answers its buttons.
vx::GameObject* ListRow(vx::Scene& scene, const char* name, vx::Color color) {
    vx::GameObject* o = scene.CreateObject(name);
    auto* rt = o->AddComponent<vx::RectTransform>();
    // Anchored to both top corners, with a width delta of 0, the row takes its parent's width. The
    // pivot on the top edge makes its position the place of that edge, so rows can be stacked
    // downwards by their height.
    rt->anchorMin = {0.0f, 1.0f};
    rt->anchorMax = {1.0f, 1.0f};
    rt->pivot = {0.5f, 1.0f};
    rt->sizeDelta = {0.0f, 96.0f};
    auto* image = o->AddComponent<vx::UiImage>();
    image->color = color;
    image->cornerRadius = 10.0f;
    // Both entry templates fetch this component straight after ListRow returns and bind their
    // buttons to it, so it has to be added here and not later.
    o->AddComponent<SaveButtonPress>();
    return o;
}

// An entry of the save list: the scene's name (the entry's first child), its button that
// saves over or loads it, and a delete button "DeleteEntry" (renamed per scene).
void RegisterEntryTemplates() {
    // The registry outlives a scene while BuildDialogs runs for every sandbox screen, so the
    // registration is done on the first call and skipped afterwards.
    static bool done = false;
    if (done) return;
    done = true;
    vx::TemplateRegistry::Register(kSaveEntryTemplate, [](vx::Scene& scene) {
        vx::GameObject* o = ListRow(scene, "SaveEntry", {0.30f, 0.26f, 0.20f, 1.0f});
        auto* press = o->GetComponent<SaveButtonPress>();
        o->AddComponent<vx::Button>()->AddOperation(press, "PressSaveLoadButton");
        // Made before the two plates so that it stays the entry's first child. The 440 wide box
        // centred at 250 covers 30 to 470 from the row's left edge; the buttons are placed from
        // the right edge instead, export from 370 to 200 and delete from 185 to 15.
        vx::Text* name = Label(o, "Name", "", 38, {0.0f, 0.5f}, {440, 80}, {250, 0}, kLight);
        name->alignment = vx::TextAnchor::MiddleLeft;
        Plate(o, "ExportEntry", "sandbox.export", {1.0f, 0.5f}, {170, 72}, {-285, 0}, press, "PressExportLevel", {},
              {0.35f, 0.45f, 0.62f, 1.0f}, 28);
        Plate(o, "DeleteEntry", "sandbox.delete", {1.0f, 0.5f}, {170, 72}, {-100, 0}, press, "PressDeleteLevel", {}, kRed, 28);
        return o;
    });
    vx::TemplateRegistry::Register(kNewSaveEntryTemplate, [](vx::Scene& scene) {
        vx::GameObject* o = ListRow(scene, "PressNewSaveButton", {0.22f, 0.42f, 0.22f, 1.0f});
        auto* press = o->GetComponent<SaveButtonPress>();
        o->AddComponent<vx::Button>()->AddOperation(press, "PressNewSave");
        Label(o, "Text", "sandbox.new_save", 38, {0.5f, 0.5f}, {700, 80}, {0, 0}, kLight);
        return o;
    });
}

// Lays out the tabs, then creates one hidden panel per catalogue panel, then drops each entry's
// button into its panel. Opening the ally tab comes last, once the panels and their buttons exist.
void BuildCatalogue(vx::GameObject* canvas, SandboxController& c, const SandboxCatalogue& catalogue) {
    vx::GameObject* bar = CreateImage(canvas, "CatalogueBar", {0.5f, 1.0f}, {1920, 256}, {0, -128}, kBar);
    auto* barRect = Top(bar);
    // Replaces the fixed 1920 width by a stretch between the canvas's top corners. With stretched
    // anchors sizeDelta is added to the span between them, so its width must go back to 0 or the
    // bar would be 1920 too wide. The centre at -128 with a height of 256 keeps the top edge on
    // the canvas's edge.
    barRect->anchorMin = {0.0f, 1.0f};
    barRect->anchorMax = {1.0f, 1.0f};
    barRect->sizeDelta = {0.0f, 256.0f};
    c._BarBorderPoint = barRect;

    // The tabs: the two armies first (the player's own as "Allies"), then the scenery.
    const bool barbarians = SavedValues::_FactionSandbox != 0;
    struct Tab {
        const char* name;
        const char* word;
        const char* operation;
        int arg;
    };
    // The saved faction changes just the captions: the first tab runs OpenAllyFaction whichever
    // side the player has. An argument of -1 means the operation takes none, and it also selects
    // the wider tab below.
    const Tab tabs[] = {
        {"OpenAllyFactionButton", barbarians ? "sandbox.allies_tribes" : "sandbox.allies_romans", "OpenAllyFaction", -1},
        {"OpenEnemyFactionButton", barbarians ? "sandbox.enemies_romans" : "sandbox.enemies_tribes", "OpenEnemyFaction", -1},
        {"OpenSubmenuButton0", "sandbox.nature", "OpenSubmenu", 0},
        {"OpenSubmenuButton3", "sandbox.camp", "OpenSubmenu", 3},
        {"OpenSubmenuButton4", "sandbox.siege", "OpenSubmenu", 4},
    };
    // The bar's left end is the pause button's corner.
    float x = kPauseCorner;
    for (const Tab& t : tabs) {
        // x is the running left edge: half a width is added to reach the centre, the other half
        // and a gap of 12 after it. From 180 the first tab is centred at 330 and the second starts
        // at 492; the last one ends at 1518.
        const float w = t.arg < 0 ? 300.0f : 230.0f;
        x += w * 0.5f;
        Plate(bar, t.name, t.word, {0.0f, 1.0f}, {w, 62}, {x, -40}, &c, t.operation,
              t.arg < 0 ? vx::OpArg{} : vx::OpArg::Int(t.arg), kTab, 28);
        x += w * 0.5f + 12.0f;
    }
    // Hangs on the canvas, not on the bar, from 263 to 317 below the top edge and so just under
    // the 256 high bar. It takes no taps, which leaves the ground behind it usable.
    vx::GameObject* tally = CreateImage(canvas, "SandboxTally", {0.0f, 1.0f}, {660, 54}, {345, -290}, kBar);
    tally->GetComponent<vx::UiImage>()->cornerRadius = 12.0f;
    tally->GetComponent<vx::UiImage>()->raycastTarget = false;
    c._CounterText = Label(tally, "SandboxCounter", "", 30, {0.5f, 0.5f}, {640, 50}, {0, 0}, kGold);

    // One panel per catalogue panel, a button per entry in catalogue order.
    std::vector<int> filled(kPanelCount, 0);
    // The panels are appended, so _Submenu has to be empty on entry for the index p to find its
    // panel again below. They all start hidden and share the same place, from 6 to 182 above the
    // bar's lower edge, under the tabs.
    for (int p = 0; p < kPanelCount; ++p) {
        vx::GameObject* panel = CreateElement(bar, kPanelNames[p], {0.5f, 0.0f}, {1900, 176}, {0, 94});
        c._Submenu.push_back(panel);
        panel->SetActive(false);
    }
    for (const SandboxItem* entry : catalogue.Entries()) {
        // An entry whose panel number is outside 0 to 4 gets no button; the check also guards the
        // two index uses that follow.
        if (entry->_Panel < 0 || entry->_Panel >= kPanelCount) continue;
        vx::GameObject* panel = c._Submenu[static_cast<size_t>(entry->_Panel)].Get();
        const int slot = filled[static_cast<size_t>(entry->_Panel)]++;
        // Slots count up separately for each panel. Slot 0 is centred at 274 and slot 1 at 452,
        // leaving 10 between the 168 wide buttons. Slot 8 ends at 1782, the last that fits within
        // the panel's 1900.
        vx::GameObject* b = CreateImage(panel, "SandboxItemButton_" + entry->_SandboxTemplate.GetName(), {0.0f, 0.5f},
                                        {168, 168}, {kPauseCorner + 94.0f + 178.0f * float(slot), 0.0f}, kPlate);
        b->GetComponent<vx::UiImage>()->cornerRadius = 12.0f;
        b->AddComponent<vx::Button>();  // the press look; the press itself starts the drag
        auto* press = b->AddComponent<SandboxItemButton>();
        press->_SandboxItem = entry;
        press->_SandboxController = &c;
        vx::GameObject* icon = CreateImage(b, "Icon", {0.5f, 0.5f}, {120, 104}, {0, 20});
        auto* iconImage = icon->GetComponent<vx::UiImage>();
        iconImage->raycastTarget = false;
        iconImage->cornerRadius = 10.0f;
        pictures::Show(iconImage, entry->_ImageIcon);
        Label(b, "Name", catalogue.WordOf(entry), 22, {0.5f, 0.5f}, {164, 30}, {0, -60}, kInk);
        // The rank is read behind this test, so entries that are no soldiers need none. The price
        // is a plain number, so the label gets no word and its text is written directly.
        if (entry->IsSoldier())
            Label(b, "Price", "", 20, {1.0f, 1.0f}, {60, 26}, {-34, -18}, kInk)->text =
                std::to_string(entry->_Rank->_RecruitmentPrice);
    }
    // Opens on the player's own army.
    c.OpenAllyFaction();
}

void BuildToolbar(vx::GameObject* canvas, SandboxController& c, ModeManager* modes) {
    // Sized up front because the slots are filled out of order: 0 is delete, 1 is edit, 2 to 6 are
    // the five edit modes.
    c._HighlightImages.assign(7, vx::ObjectRef());
    // Tools are placed 182 apart (100, 282, 464), which leaves 12 between them.
    const vx::Vec2 tool{170, 118};
    vx::GameObject* edit = Plate(canvas, "EditModeButton", "sandbox.edit", {0.0f, 0.0f}, tool, {100, 80}, &c, "EditMode");
    c._HighlightImages[1] = Highlight(edit, tool, kGold);
    vx::GameObject* del = Plate(canvas, "DeleteSandboxItemButton", "sandbox.delete", {0.0f, 0.0f}, tool, {282, 80}, &c,
                                "DeleteSandboxItem", {}, {0.80f, 0.45f, 0.40f, 1.0f});
    c._HighlightImages[0] = Highlight(del, tool, kRed);
    Plate(canvas, "UndoButton", "sandbox.undo", {0.0f, 0.0f}, tool, {464, 80}, &c, "Undo");

    // The row of the five edit modes, above the toolbar.
    vx::GameObject* row = CreateElement(canvas, "EditModeButtons", {0.0f, 0.0f}, {940, 120}, {480, 214});
    struct Mode {
        const char* name;
        const char* word;
        GlobalEnums::EditMode mode;
    };
    const Mode editModes[] = {{"SetEditModeButtonMove", "sandbox.move", GlobalEnums::EditMode::Move},
                              {"SetEditModeButtonRotate", "sandbox.rotate", GlobalEnums::EditMode::Rotate},
                              {"SetEditModeButtonScale", "sandbox.scale", GlobalEnums::EditMode::Scale},
                              {"SetEditModeButtonCopy", "sandbox.copy", GlobalEnums::EditMode::Copy},
                              {"SetEditModeButtonUpDown", "sandbox.updown", GlobalEnums::EditMode::UpDown}};
    // The mark's slot comes from the position in the list while the operation's argument comes
    // from the enum, so reordering the list moves the marks but not the modes. The last button is
    // centred at 836 and ends at 921, inside the row's 940.
    for (int i = 0; i < 5; ++i) {
        vx::GameObject* b = Plate(row, editModes[i].name, editModes[i].word, {0.0f, 0.5f}, tool,
                                  {100.0f + 184.0f * float(i), 0.0f}, &c, "SetEditMode",
                                  vx::OpArg::Int(static_cast<int>(editModes[i].mode)));
        c._HighlightImages[static_cast<size_t>(2 + i)] = Highlight(b, tool, kGold);
    }
    c._EditModeButtons = row;
    row->SetActive(false);

    // The formation brush: rows by columns of soldiers dropped at once.
    vx::GameObject* brush = CreateImage(canvas, "FormationBrush", {0.0f, 0.0f}, {380, 150}, {760, 88}, kBar);
    brush->GetComponent<vx::UiImage>()->cornerRadius = 14.0f;
    c._BrushText = Label(brush, "BrushText", "", 28, {0.5f, 1.0f}, {360, 40}, {0, -24}, kGold);
    Plate(brush, "ChangeBrushRowsButton", "sandbox.rows", {0.0f, 0.0f}, {170, 84}, {95, 50}, &c, "ChangeBrushRows", {}, kPlate, 28);
    Plate(brush, "ChangeBrushColumnsButton", "sandbox.columns", {1.0f, 0.0f}, {170, 84}, {-95, 50}, &c, "ChangeBrushColumns", {},
          kPlate, 28);

    // The battle, in the battle screen's look.
    vx::GameObject* start = Plate(canvas, "StartBattleButton", "deploy.battle", {1.0f, 0.0f}, {240, 150}, {-150, 95}, modes,
                                  "StartBattle");
    StyleBattleButton(start, {0.72f, 0.16f, 0.12f, 1.0f}, 48);
    LocalizeChild(start, "deploy.battle");  // again: the style set the label's size and font

    // The placement's word when the preview may not go where the pointer is.
    vx::GameObject* hint = CreateImage(canvas, "PlacementHint", {0.5f, 1.0f}, {760, 64}, {0, -360}, {0.1f, 0.02f, 0.02f, 0.85f});
    hint->GetComponent<vx::UiImage>()->cornerRadius = 14.0f;
    hint->GetComponent<vx::UiImage>()->raycastTarget = false;
    c._PlacementHint = Label(hint, "Text", "", 32, {0.5f, 0.5f}, {740, 60}, {0, 0}, {1.0f, 0.6f, 0.5f, 1.0f});
    c._PlacementHintPanel = hint;
    hint->SetActive(false);
}

void BuildFilesAndWeather(vx::GameObject* canvas, SandboxController& c, SandboxWeatherManager* weather) {
    const vx::Vec2 side{200, 96};
    // Saving and loading share one dialog, and the argument tells them apart: 1 from the save
    // button, 0 from the load button.
    Plate(canvas, "SaveButton", "sandbox.save", {1.0f, 0.5f}, side, {-120, 230}, &c, "OpenSaveListCanvas", vx::OpArg::Int(1));
    Plate(canvas, "LoadButton", "sandbox.load", {1.0f, 0.5f}, side, {-120, 122}, &c, "OpenSaveListCanvas", vx::OpArg::Int(0));
    // Without a weather manager the screen still gets its save and load buttons, just no weather
    // column.
    if (weather == nullptr) return;
    // The order is the manager's index of the times of day. The loop runs to the size of the
    // manager's own list, so this one must hold at least as many keys.
    const char* const daytimes[] = {"weather.afternoon", "weather.night", "weather.evening", "weather.morning"};
    for (size_t i = 0; i < weather->_DayTimeLocalizedWords.size(); ++i)
        weather->_DayTimeLocalizedWords[i] = WordsOf(daytimes[i]);
    struct Knob {
        const char* name;
        const char* word;
        const char* operation;
        vx::Ref<vx::Text>* value;
    };
    // Each row carries the address of the manager's reference, so the shared loop below can store
    // the value label it creates in the right field.
    const Knob knobs[] = {{"ChangeDayTimeButton", "sandbox.time", "ChangeDayTime", &weather->_DayTimeText},
                          {"ChangeFogLevelButton", "sandbox.fog", "ChangeFogLevel", &weather->_FogText},
                          {"ChangeRainLevelButton", "sandbox.rain", "ChangeRainLevel", &weather->_RainText}};
    float y = -20.0f;
    for (const Knob& k : knobs) {
        // The plate's own caption stays blank because two labels share the button: the fixed
        // caption near the top edge, and near the bottom the value, which the manager writes.
        vx::GameObject* b = Plate(canvas, k.name, "", {1.0f, 0.5f}, side, {-120, y}, weather, k.operation, {}, kTab);
        Label(b, "Caption", k.word, 22, {0.5f, 1.0f}, {190, 30}, {0, -20}, {0.9f, 0.85f, 0.7f, 1.0f});
        *k.value = Label(b, "Value", "", 30, {0.5f, 0.0f}, {190, 44}, {0, 32}, kLight);
        // 96 of height and a gap of 12, the same step as between the save and load buttons: -20,
        // -128, -236.
        y -= 108.0f;
    }
}

void BuildDialogs(vx::Scene& scene, SandboxController& c) {
    // The controller is given these templates by name further down, so they are registered first.
    RegisterEntryTemplates();
    // A separate canvas, so hiding the screen's canvas when the battle starts does not switch
    // these on or off.
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "SandboxDialogs", 6);

    // The list of saved battles.
    vx::GameObject* box = nullptr;
    // Every Dialog call points `box` at the new dialog's box, so a dialog's content has to be
    // added before the next call.
    vx::GameObject* list = Dialog(canvas, "SaveListCanvas", {960, 820}, box);
    list->AddComponent<SaveList>();
    c._SaveListCanvas = list;
    c._SaveLoadText = Label(box, "Title", "", 52, {0.5f, 1.0f}, {900, 80}, {0, -60}, kGold);
    vx::GameObject* scroll = vx::UiBuilder::CreateScrollList(box, "SaveList", {0.5f, 0.5f}, {880, 560}, {0, 0});
    // The rows belong under the scroll list's content object, which is what moves when scrolling.
    // If the path is not found, _Elements is left as it was.
    if (vx::Transform* content = scroll->GetTransform().Find("Viewport/Content")) c._Elements = &content->GetGameObject();
    Plate(box, "ExitListCanvasButton", "sandbox.close", {0.5f, 0.0f}, {260, 90}, {0, 70}, &c, "ExitListCanvas");
    c._SaveButtonTemplate = vx::Template(kSaveEntryTemplate);
    c._NewSaveButton = vx::Template(kNewSaveEntryTemplate);
    // The titles are read by index, so the saving title stays first and the loading title second.
    c._LocalizedWords = {WordsOf("sandbox.save_title"), WordsOf("sandbox.load_title")};

    // The name of a new saved battle.
    vx::GameObject* nameEntry = Dialog(canvas, "NewSaveNameCanvas", {960, 470}, box);
    c._NewSaveNameCanvas = nameEntry;
    Label(box, "Title", "sandbox.name_title", 46, {0.5f, 1.0f}, {900, 70}, {0, -55}, kGold);
    vx::GameObject* field = vx::UiBuilder::CreateInputField(box, "SaveNameField", "MyBattle", {0.5f, 0.5f}, {800, 96}, {0, 40});
    c._NewSaveNameText = field->GetComponent<vx::InputField>();
    // The listener belongs to the field, so it holds a checked reference instead of a raw pointer
    // and does nothing once the controller is gone.
    const vx::Ref<SandboxController> owner = &c;
    c._NewSaveNameText->AddRefusedListener([owner](uint32_t codepoint) {
        if (SandboxController* controller = owner.Get()) controller->RefuseTypedCharacter(codepoint);
    });
    c._SaveNameMessage = Label(box, "SaveNameMessage", "", 30, {0.5f, 0.5f}, {860, 50}, {0, -42}, {1.0f, 0.45f, 0.35f, 1.0f});
    Plate(box, "SaveNewLevelPressButton", "sandbox.save", {0.5f, 0.0f}, {260, 96}, {-150, 80}, &c, "SaveNewLevelPress", {},
          {0.45f, 0.70f, 0.40f, 1.0f});
    Plate(box, "SaveNewLevelBackButton", "common.back", {0.5f, 0.0f}, {260, 96}, {150, 80}, &c, "SaveNewLevelBack");

    // The two confirmations.
    vx::GameObject* overwrite = Dialog(canvas, "AlertOverwriteSave", {900, 460}, box);
    // Like the other confirmations, the controller holds the dimmed layer to open and close and a
    // blank label for the battle's name. The answers sit at -140 and 140, which leaves 40 between
    // two 240 wide buttons.
    c._AlertOverwriteSave = overwrite;
    Label(box, "Title", "sandbox.save_over", 46, {0.5f, 1.0f}, {860, 70}, {0, -55}, kGold);
    c._OverwriteMenuSaveName = Label(box, "SaveName", "", 44, {0.5f, 0.5f}, {860, 70}, {0, 50}, kLight);
    c._OverwriteWarning = Label(box, "Warning", "", 26, {0.5f, 0.5f}, {860, 44}, {0, -20}, {1.0f, 0.6f, 0.4f, 1.0f});
    Plate(box, "OverwriteAcceptButton", "sandbox.yes", {0.5f, 0.0f}, {240, 96}, {-140, 80}, &c, "OverwriteAccept", {},
          {0.45f, 0.70f, 0.40f, 1.0f});
    Plate(box, "OverwriteNotAcceptButton", "sandbox.no", {0.5f, 0.0f}, {240, 96}, {140, 80}, &c, "OverwriteNotAccept");

    vx::GameObject* remove = Dialog(canvas, "AlertBeforeDeleting", {900, 420}, box);
    c._AlertBeforeDeleting = remove;
    Label(box, "Title", "sandbox.delete_title", 46, {0.5f, 1.0f}, {860, 70}, {0, -55}, kGold);
    c._DeleteMenuSaveName = Label(box, "SaveName", "", 44, {0.5f, 0.5f}, {860, 70}, {0, 30}, kLight);
    Plate(box, "DeleteAcceptButton", "sandbox.yes", {0.5f, 0.0f}, {240, 96}, {-140, 80}, &c, "DeleteAccept", {}, kRed);
    Plate(box, "DeleteNotAcceptButton", "sandbox.no", {0.5f, 0.0f}, {240, 96}, {140, 80}, &c, "DeleteNotAccept");

    // A shared battle whose name is already in the list.
    vx::GameObject* clash = Dialog(canvas, "AlertImportClash", {900, 420}, box);
    c._AlertImportClash = clash;
    Label(box, "Title", "sandbox.import_replace", 42, {0.5f, 1.0f}, {860, 70}, {0, -55}, kGold);
    c._ImportClashName = Label(box, "SaveName", "", 44, {0.5f, 0.5f}, {860, 70}, {0, 30}, kLight);
    Plate(box, "ImportReplaceAcceptButton", "sandbox.yes", {0.5f, 0.0f}, {240, 96}, {-140, 80}, &c, "ImportReplaceAccept",
          {}, {0.45f, 0.70f, 0.40f, 1.0f});
    Plate(box, "ImportReplaceNotAcceptButton", "sandbox.no", {0.5f, 0.0f}, {240, 96}, {140, 80}, &c, "ImportReplaceNotAccept");
}

}  // namespace

// The mode manager and the weather manager may be null: the parts that need them are then left out
// or do nothing when pressed. The controller's lists are filled from scratch here, so give it one
// that has no screen yet.
vx::GameObject* BuildSandboxUi(vx::Scene& scene, SandboxController& controller, ModeManager* modes,
                               SandboxWeatherManager* weather, const SandboxCatalogue& catalogue) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kSandboxCanvas, 1);
    BuildCatalogue(canvas, controller, catalogue);
    BuildToolbar(canvas, controller, modes);
    BuildFilesAndWeather(canvas, controller, weather);
    BuildDialogs(scene, controller);
    if (modes != nullptr) modes->_BuildingCanvas = canvas;
    return canvas;
}

void AddBackToSandboxButton(vx::Scene& scene, ModeManager& modes) {
    // The strategy canvas may be hidden at this point, so the search includes inactive objects. It
    // has to exist already, as nothing is added without it. Call this once per scene, since each
    // call adds another button.
    vx::GameObject* canvas = scene.FindIncludingInactive(kStrategyCanvas);
    if (canvas == nullptr) return;
    vx::GameObject* b = Plate(canvas, "BackToSandboxModeButton", "sandbox.back_to_editor", {1.0f, 1.0f}, {300, 96}, {-180, -70},
                              &modes, "BackToSandboxMode");
    StyleBattleButton(b, {0.36f, 0.30f, 0.22f, 1.0f}, 32);
    // The styling changes the label's size and font, so the word is applied again after it.
    LocalizeChild(b, "sandbox.back_to_editor");
}

}  // namespace content
