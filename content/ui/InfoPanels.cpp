/*
 * Builds the information canvas of a battle scene: one dimmed panel describing a unit and one
 * describing a game mode, both inactive at first. The objects are laid out and styled here, then
 * handed to an InfoController through its fields; the unit's values stay empty, while the mode
 * texts live in three shared records that are refreshed to the current language on each request.
 * Buttons call the controller by operation name, so a mode button needs the controller from
 * BuildInfoPanels to open a box. The layout direction is read while building, and what is drawn
 * inside an illustration is not mirrored.
 */
#include "content/ui/InfoPanels.h"

#include "content/menu/MenuIcons.h"
#include "content/text/Words.h"
#include "content/ui/BattleCanvas.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/core/GameController.h"
#include "game/frontend/InfoBox.h"
#include "game/frontend/InfoController.h"
#include "game/frontend/Localization.h"
#include "game/frontend/MissionText.h"

#include <array>
#include <cctype>
#include <string>

namespace content {
namespace {

using vx::UiBuilder::CreateImage;

constexpr int kInfoOrder = 35;  // over the battle screens and their end, under the pause menus
constexpr const char* kBoldFont = "Noto Sans:bold";
const vx::Color kBox{0.12f, 0.10f, 0.08f, 0.97f};
const vx::Color kGold{0.96f, 0.78f, 0.28f, 1.0f};
const vx::Color kParchment{0.95f, 0.91f, 0.80f, 1.0f};
const vx::Color kFrame{0.22f, 0.19f, 0.15f, 1.0f};

// Creates an empty text centred on the parent's middle; the caller localizes it or hands it to a
// component to be written. Wrapping is off, so a caller with running text has to switch it on, and
// taps pass through to what lies behind.
vx::Text* Label(vx::GameObject* parent, const char* name, int size, vx::Vec2 pos, vx::Vec2 box, vx::Color color,
                vx::TextAnchor alignment = vx::TextAnchor::MiddleCenter, bool bold = false) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, "", size, {0.5f, 0.5f}, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->alignment = alignment;
    t->color = color;
    t->raycastTarget = false;
    t->wrap = false;
    if (bold) t->font = kBoldFont;
    return t;
}

// Right to left (Arabic), the panels are laid out as in a mirror: picture and caption on the
// right, the words' column on the left. Localized texts mirror their own alignment; numbers
// are aligned towards their labels with Near().
bool RightToLeft() { return IsRightToLeft(CurrentLanguage()); }
// Flips x around the parent's centre, so it suits children anchored at the centre: {-380, 40}
// becomes {380, 40} in Arabic. It must not be applied to positions measured from a corner.
vx::Vec2 Side(vx::Vec2 p) { return RightToLeft() ? vx::Vec2(-p.x, p.y) : p; }
// For texts that do not go through Localize or LocalizeFont; those mirror their own alignment, and
// giving them Near() would turn them twice.
vx::TextAnchor Near() { return RightToLeft() ? vx::TextAnchor::MiddleRight : vx::TextAnchor::MiddleLeft; }

// A dimmed screen holding a framed box: it catches every tap while it is up. Inactive.
vx::GameObject* Panel(vx::GameObject* canvas, const char* name, vx::Vec2 size) {
    // The dimming image covers the canvas behind the box, and the box is its child, so switching
    // the screen on or off takes the box and its contents along.
    vx::GameObject* panel = vx::UiBuilder::CreatePanel(canvas, name, {0.0f, 0.0f, 0.0f, 0.6f});
    vx::GameObject* box = CreateImage(panel, "Box", {0.5f, 0.5f}, size, {0.0f, 0.0f}, kBox);
    auto* image = box->GetComponent<vx::UiImage>();
    image->cornerRadius = 28.0f;
    image->outlineWidth = 5.0f;
    image->outlineColor = kGold;
    panel->SetActive(false);
    // Callers fill the box and therefore get it, not the screen. Whoever has to show or hide the
    // panel needs the box's parent, as BuildInfoPanels looks up for the controller.
    return box;
}

// Here y is the button's centre measured from the box's centre. Both panels keep 25 units free
// below it: the 760 high box reaches down to -380, and a 110 high button at -300 ends at -355.
void CloseButton(vx::GameObject* box, InfoController* info, float y) {
    vx::GameObject* b = vx::UiBuilder::CreateButton(box, kCloseLightBoxViewButton, "", {0.5f, 0.5f}, {340.0f, 110.0f}, {0.0f, y});
    StyleBattleButton(b, {0.35f, 0.27f, 0.14f, 1.0f}, 44);
    LocalizeChild(b, "info.close");
    b->GetComponent<vx::Button>()->AddOperation(info, "CloseLightBoxView");
}

// An illustration frame of the mode panel, inactive until its box is shown.
vx::GameObject* Illustration(vx::GameObject* box, const char* name) {
    // In the 1360 wide mode box the frame spans x -610 to -250, which leaves 20 units before the
    // text column that begins at -230. The three frames share this one place, so two active at
    // once would cover each other.
    vx::GameObject* tab = CreateImage(box, name, {0.5f, 0.5f}, {360.0f, 360.0f}, Side({-430.0f, 40.0f}), kFrame);
    auto* image = tab->GetComponent<vx::UiImage>();
    image->cornerRadius = 20.0f;
    image->outlineWidth = 3.0f;
    image->outlineColor = kGold;
    image->raycastTarget = false;
    tab->SetActive(false);
    return tab;
}

// A plain coloured shape that lets taps through. A radius of half the side turns a square into a
// disc, as for the soldier of 22 units with radius 11; the default radius keeps the corners sharp.
vx::GameObject* Square(vx::GameObject* parent, const char* name, vx::Vec2 size, vx::Vec2 pos, vx::Color color,
                       float radius = 0.0f) {
    vx::GameObject* o = CreateImage(parent, name, {0.5f, 0.5f}, size, pos, color);
    auto* image = o->GetComponent<vx::UiImage>();
    image->cornerRadius = radius;
    image->raycastTarget = false;
    return o;
}

// Deployment: the grid's squares, a few of them filled with soldiers.
void DrawBuildIllustration(vx::GameObject* tab) {
    // Rows run from the top down and columns from left to right. With a pitch of 70 and squares of
    // 60, the centres lie at x -105, -35, 35 and 105 and at y 70, 0 and -70.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            // Counts the squares row by row and fills the first six: the whole top row (0 to 3)
            // and the first two of the middle row (4 and 5). The rest get a transparent fill and
            // show just their outline.
            const bool filled = r * 4 + c < 6;
            vx::GameObject* slot = Square(tab, "Slot", {60.0f, 60.0f}, {-105.0f + c * 70.0f, 70.0f - r * 70.0f},
                                          filled ? vx::Color{0.55f, 0.80f, 0.40f, 1.0f} : vx::Color{0, 0, 0, 0}, 6.0f);
            auto* image = slot->GetComponent<vx::UiImage>();
            image->outlineWidth = 4.0f;
            image->outlineColor = kParchment;
            if (filled) Square(slot, "Soldier", {22.0f, 22.0f}, {0.0f, 0.0f}, {0.72f, 0.16f, 0.12f, 1.0f}, 11.0f);
        }
    Square(tab, "Coin", {54.0f, 54.0f}, {-100.0f, -140.0f}, kGold, 27.0f)->GetComponent<vx::UiImage>()->texture =
        menu::MenuIconTexture(menu::MenuIcon::Coin);
}

// Command: crossed swords over the two lines meeting.
void DrawStrategyIllustration(vx::GameObject* tab) {
    for (int i = 0; i < 5; ++i) {
        Square(tab, "Ally", {26.0f, 26.0f}, {-120.0f, -100.0f + i * 50.0f}, {0.72f, 0.16f, 0.12f, 1.0f}, 13.0f);
        Square(tab, "Enemy", {26.0f, 26.0f}, {120.0f, -100.0f + i * 50.0f}, {0.20f, 0.36f, 0.66f, 1.0f}, 13.0f);
    }
    // Created after the discs and centred between the lines, so the icon lies over the gap of the
    // two ranks.
    Square(tab, "Swords", {170.0f, 170.0f}, {0.0f, 0.0f}, {1, 1, 1, 1})->GetComponent<vx::UiImage>()->texture =
        menu::MenuIconTexture(menu::MenuIcon::Swords);
}

// First person: the view over a shield rim with the aiming mark.
void DrawFpsIllustration(vx::GameObject* tab) {
    // Sky and field meet at y 10: the sky reaches down from 160 to 10 and the field from 10 to
    // -140. The later shapes are laid over both.
    Square(tab, "Sky", {320.0f, 150.0f}, {0.0f, 85.0f}, {0.45f, 0.62f, 0.82f, 1.0f}, 14.0f);
    Square(tab, "Field", {320.0f, 150.0f}, {0.0f, -65.0f}, {0.36f, 0.55f, 0.26f, 1.0f}, 14.0f);
    // A transparent square with radius 45 leaves a bare ring once its outline is set; the dot
    // below shares its centre at y 20, so the two have to be moved together.
    vx::GameObject* ring = Square(tab, "Aim", {90.0f, 90.0f}, {0.0f, 20.0f}, {0, 0, 0, 0}, 45.0f);
    ring->GetComponent<vx::UiImage>()->outlineWidth = 6.0f;
    ring->GetComponent<vx::UiImage>()->outlineColor = {1, 1, 1, 0.95f};
    Square(tab, "Dot", {12.0f, 12.0f}, {0.0f, 20.0f}, {1, 1, 1, 1}, 6.0f);
    Square(tab, "Shield", {150.0f, 80.0f}, {-75.0f, -112.0f}, {0.62f, 0.18f, 0.12f, 1.0f}, 40.0f);
    Square(tab, "Blade", {22.0f, 150.0f}, {110.0f, -90.0f}, {0.86f, 0.88f, 0.92f, 1.0f}, 8.0f);
}

// The word of `key` in every language.
std::vector<std::string> AllLanguages(const char* key) {
    // The result has kLanguageCount entries whether or not the key is known, because an unknown
    // key stands in for each missing word. ModeInfoBoxes relies on this when it indexes by
    // language.
    std::vector<std::string> words;
    const LanguageTexts* texts = WordTable::Find(key);
    for (int i = 0; i < kLanguageCount; ++i) words.push_back(texts ? (*texts)[size_t(i)] : std::string(key));
    return words;
}

}  // namespace

// The records are created on the first call and reused afterwards, while the current texts are
// copied again on each call. After a language change the function has to be called again before
// _Head and _Content follow; since callers share the same records, holders of older pointers see
// the new texts too.
const std::vector<InfoBox*>& ModeInfoBoxes() {
    // Static storage keeps the addresses in the list valid after the function returns; the array
    // has a fixed size and never moves its elements.
    static std::array<InfoBox, 3> boxes;
    static std::vector<InfoBox*> list;
    if (list.empty()) {
        const struct {
            const char* name;
            const char* head;
            const char* content;
        } kBoxes[] = {{"Build mode", "info.build.head", "info.build.text"},
                      {"Strategy mode", "info.strategy.head", "info.strategy.text"},
                      {"FPS mode", "info.fps.head", "info.fps.text"}};
        for (size_t i = 0; i < boxes.size(); ++i) {
            // The name is the identifier that AddModeInfoButton passes along, not a shown text, so
            // it stays untranslated and has to match the button's argument.
            boxes[i]._Name = kBoxes[i].name;
            boxes[i]._LocalizedHeader = AllLanguages(kBoxes[i].head);
            boxes[i]._LocalizedContent = AllLanguages(kBoxes[i].content);
            list.push_back(&boxes[i]);
        }
    }
    // The current language's texts, as the main menu copies them.
    const int language = CurrentLanguage() < 0 ? 0 : CurrentLanguage();
    // A negative language falls back to entry 0 just above, because a negative index turned into
    // size_t would reach far outside the vectors.
    for (InfoBox* box : list) {
        box->_Head = box->_LocalizedHeader[size_t(language)];
        box->_Content = box->_LocalizedContent[size_t(language)];
    }
    return list;
}

InfoController* BuildInfoPanels(vx::Scene& scene, GameController& hub) {
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, kInfoCanvas, kInfoOrder);
    // The controller is added before the panels are built, since their close buttons take it as
    // the target of their operation.
    auto* info = canvas->AddComponent<InfoController>();
    hub._InfoController = info;
    info->_InfoBoxes = ModeInfoBoxes();

    // ---- the unit panel ---------------------------------------------------------------------
    vx::GameObject* unit = Panel(canvas, kUnitInfoPanel, {1240.0f, 760.0f});
    // Panel returned the inner box; its parent is the dimmed screen, which is what has to be
    // switched to show or hide the whole panel.
    info->_Lightbox = &unit->GetTransform().GetParent()->GetGameObject();
    vx::GameObject* frame = Square(unit, "PictureFrame", {400.0f, 400.0f}, Side({-380.0f, 40.0f}), kFrame, 20.0f);
    frame->GetComponent<vx::UiImage>()->outlineWidth = 4.0f;
    frame->GetComponent<vx::UiImage>()->outlineColor = kGold;
    // The picture is a child of the frame and 28 units smaller, which leaves a rim of 14 on each
    // side. It follows the frame when that is mirrored, so its own position needs no Side().
    vx::GameObject* picture = Square(frame, "UnitPicture", {372.0f, 372.0f}, {0.0f, 0.0f}, {1, 1, 1, 1}, 16.0f);
    info->_LightboxView = picture->GetComponent<vx::UiImage>();

    info->_RanksName = LocalizeFont(Label(unit, "UnitName", 62, Side({230.0f, 280.0f}), {720.0f, 90.0f}, kGold,
                                          vx::TextAnchor::MiddleLeft, true));
    // The order matters: values[0], values[1] and values[2] are handed over below as price, health
    // and damage. A new or moved row needs those assignments and the array size changed with it.
    const struct {
        const char* name;
        const char* key;
        float y;
    } kRows[] = {{"Price", "info.price", 175.0f}, {"Health", "info.health", 105.0f}, {"Damage", "info.damage", 35.0f}};
    vx::Text* values[3] = {};
    for (int i = 0; i < 3; ++i) {
        // The captions pass a plain left alignment because Localize mirrors it for right to left,
        // while the numbers beside them are never localized and use Near(). The objects are named
        // "Price" and "PriceValue", and so on.
        vx::Text* label = Label(unit, kRows[i].name, 40, Side({50.0f, kRows[i].y}), {360.0f, 64.0f}, kParchment,
                                vx::TextAnchor::MiddleLeft);
        Localize(label, kRows[i].key);
        values[i] = Label(unit, (std::string(kRows[i].name) + "Value").c_str(), 44, Side({510.0f, kRows[i].y}),
                          {200.0f, 64.0f}, {1, 1, 1, 1}, Near(), true);
    }
    // Sits in the price row, y 175, between the caption that ends at x 230 and the number that
    // begins at 410: the coin covers 353 to 397. Moving the row means moving the coin as well.
    Square(unit, "Coin", {44.0f, 44.0f}, Side({375.0f, 175.0f}), kGold, 22.0f)->GetComponent<vx::UiImage>()->texture =
        menu::MenuIconTexture(menu::MenuIcon::Coin);
    info->_GoldNumber = values[0];
    info->_CellTextHealth = values[1];
    info->_CellTextDamage = values[2];

    vx::Text* heading = Label(unit, "BenefitsHeading", 40, Side({230.0f, -45.0f}), {720.0f, 60.0f}, kGold,
                              vx::TextAnchor::MiddleLeft, true);
    Localize(heading, "info.benefits");
    // The controller receives the heading as an object, unlike the texts around it, which are
    // handed over as components.
    info->_HeadOfBenefits = &heading->GetGameObject();
    vx::Text* benefits = Label(unit, "BenefitsText", 34, Side({230.0f, -150.0f}), {720.0f, 150.0f}, kParchment,
                               vx::TextAnchor::UpperLeft);
    // Overrides Label's default, as the benefits can be longer than the 720 unit line.
    benefits->wrap = true;
    info->_BenefitsText = LocalizeFont(benefits);
    CloseButton(unit, info, -300.0f);

    // ---- the mode panel ---------------------------------------------------------------------
    vx::GameObject* mode = Panel(canvas, kModeInfoPanel, {1360.0f, 780.0f});
    info->_InfoBox = &mode->GetTransform().GetParent()->GetGameObject();
    info->_Head = LocalizeFont(Label(mode, "Head", 58, Side({200.0f, 290.0f}), {860.0f, 90.0f}, kGold,
                                     vx::TextAnchor::MiddleLeft, true));
    vx::Text* content = Label(mode, "Content", 36, Side({200.0f, 20.0f}), {860.0f, 420.0f}, kParchment, vx::TextAnchor::UpperLeft);
    content->wrap = true;
    content->lineSpacing = 1.15f;
    info->_Content = LocalizeFont(content);
    // The tab numbers below do not follow the order of ModeInfoBoxes: strategy is tab 1 and build
    // tab 2, whereas the build record comes first in the list. Do not pair the two by index.
    vx::GameObject* strategy = Illustration(mode, "StrategyTab");
    vx::GameObject* build = Illustration(mode, "BuildTab");
    vx::GameObject* fps = Illustration(mode, "FpsTab");
    DrawStrategyIllustration(strategy);
    DrawBuildIllustration(build);
    DrawFpsIllustration(fps);
    info->_Tab1 = strategy;
    info->_Tab2 = build;
    info->_Tab3 = fps;
    CloseButton(mode, info, -310.0f);
    return info;
}

// The position is the button's centre measured from the parent's top-right corner, so a negative x
// and y move it inwards. Here boxName must not be null, as a std::string is made from it, and
// should be one of the names in ModeInfoBoxes.
vx::GameObject* AddModeInfoButton(vx::GameObject* parent, InfoController* info, const char* boxName, vx::Vec2 position) {
    std::string argument = boxName;
    // "Build mode" -> "LightBoxViewButtonBuildMode"
    std::string name = "LightBoxViewButton";
    bool wordStart = true;
    for (char c : argument) {
        if (c == ' ') {
            wordStart = true;
            continue;
        }
        // Raises just the first letter of each word and keeps the others as they are, so "FPS
        // mode" gives "FPSMode". The cast to unsigned char is needed because toupper is undefined
        // for negative char values.
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
        wordStart = false;
    }
    // Any name other than the first two takes the first-person caption, so a fourth mode needs a
    // case of its own here.
    const char* key = argument == "Build mode" ? "info.build.button"
                      : argument == "Strategy mode" ? "info.strategy.button"
                                                    : "info.fps.button";
    vx::GameObject* b = vx::UiBuilder::CreateButton(parent, name, "", {1.0f, 1.0f}, {440.0f, 96.0f}, position);
    StyleBattleButton(b, {0.20f, 0.30f, 0.42f, 0.95f}, 30);
    LocalizeChild(b, key);
    // Without a controller the button is still built and shown, but has no operation to call.
    if (info != nullptr) b->GetComponent<vx::Button>()->AddOperation(info, "LightBoxView", vx::OpArg::String(argument));
    return b;
}

// Places the badge by its centre from the parent's top-right corner. It lets taps through and
// needs no controller, since its own component is given the number text.
vx::GameObject* AddMissionBadge(vx::GameObject* parent, vx::Vec2 position) {
    vx::GameObject* badge = CreateImage(parent, "MissionBadge", {1.0f, 1.0f}, {300.0f, 90.0f}, position, {0, 0, 0, 0.55f});
    badge->GetComponent<vx::UiImage>()->cornerRadius = 16.0f;
    badge->GetComponent<vx::UiImage>()->raycastTarget = false;
    // Caption and number lean towards each other: the caption is aligned to its right edge at x
    // 60, and the number starts at 72 with Near(). In Arabic both places and both alignments flip,
    // so they still meet.
    Localize(Label(badge, "Caption", 38, Side({-40.0f, 0.0f}), {200.0f, 80.0f}, kParchment, vx::TextAnchor::MiddleRight),
             "battle.mission");
    vx::Text* number = Label(badge, "MissionNumber", 46, Side({112.0f, 0.0f}), {80.0f, 80.0f}, kGold, Near(), true);
    badge->AddComponent<MissionText>()->_MissionText = number;
    return badge;
}

}  // namespace content
