/*
 * Builds a level's opening flight as a set of wired objects and starts nothing itself. One root
 * holds the flight camera, the canvas with its bars, title and tap notice, and the skipper. The
 * flight and the skipper share one Cutscener, whose list of objects to switch off is that same
 * root, so both can end the whole cutscene in one place. The two activators stand outside the root
 * and point at it, and the root is switched off once everything is in place.
 */
#include "content/levels/CampaignCutscene.h"

#include "content/levels/CampaignLevels.h"
#include "content/text/Words.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "engine/ui/Ui.h"
#include "game/frontend/CutsceneActivator.h"
#include "game/frontend/CutsceneFlight.h"
#include "game/frontend/CutsceneSkipper.h"
#include "game/frontend/Cutscener.h"
#include "game/frontend/Localization.h"

#include <string>

namespace content {
namespace {

using vx::Vec2;
using vx::Vec3;

constexpr int kCutsceneOrder = 90;     // over the battle's screens, under the notice board and fade
constexpr float kBarHeight = 130.0f;   // letterbox bars, canvas units
const vx::Color kTitleGold{0.96f, 0.80f, 0.36f, 1.0f};
const vx::Color kCream{0.94f, 0.90f, 0.80f, 1.0f};

// A null terrain, or a point beyond its edge, counts as ground at height 0, so the height is
// sampled only where the terrain reaches.
float GroundAt(const vx::Terrain* t, float x, float z) {
    const Vec3 p(x, 0.0f, z);
    return t && t->ContainsXZ(p) ? t->SampleHeight(p) : 0.0f;
}

// Makes a centred, single-line text that starts empty; the caller sees to its words. It ignores
// pointer rays so that a tap on the words still reaches the sheet behind them. A null font keeps
// the one the text was created with.
vx::Text* Line(vx::GameObject* parent, const char* name, int size, Vec2 anchor, Vec2 box, Vec2 pos, vx::Color color,
               const char* font = nullptr) {
    vx::GameObject* o = vx::UiBuilder::CreateText(parent, name, "", size, anchor, box, pos);
    auto* t = o->GetComponent<vx::Text>();
    t->alignment = vx::TextAnchor::MiddleCenter;
    t->color = color;
    t->wrap = false;
    t->raycastTarget = false;
    if (font) t->font = font;
    return t;
}

}  // namespace

// The level is dereferenced at once, so def.level must not be null. The terrain may be null, which
// puts the ground at height 0.
vx::GameObject* AddCampaignCutscene(vx::Scene& scene, const CutsceneDef& def) {
    const CampaignLevel& level = *def.level;
    // The common start of the level's word keys: level 7 gives "cutscene.7", and the title and the
    // line below it add ".title" and ".line".
    const std::string words = "cutscene." + std::to_string(level.number);
    const vx::Terrain* ground = def.terrain;

    vx::GameObject* root = scene.CreateObject("Cutscene");
    auto* cutscener = root->AddComponent<Cutscener>();

    // ---- the flight: from behind the enemy's lines, along their front, to the deployment ----
    vx::GameObject* cameraObject = scene.CreateObject("CutsceneCamera", root);
    auto* camera = cameraObject->AddComponent<vx::Camera>();
    camera->fieldOfView = 40.0f;
    camera->nearClipPlane = 0.3f;
    camera->farClipPlane = 900.0f;
    camera->depth = 10.0f;
    // Taking over the strategy camera's clear flags keeps the background cleared the same way when
    // the view passes from one camera to the other.
    if (def.strategyCamera) camera->clearFlags = def.strategyCamera->clearFlags;
    auto* flight = cameraObject->AddComponent<CutsceneFlight>();
    const float enemyX = 40.0f;
    // Heights are measured from the ground under each point, so a path point with h = 11 over
    // ground at 5 lies at y = 16, and hills lift the path with them.
    const auto above = [&](float x, float z, float h) { return Vec3(x, GroundAt(ground, x, z) + h, z); };
    // X falls from 115 to 18 before the deployment view, which brings the camera from behind the
    // enemy to the player's side at -X. Each eye point has a look target at the same index in the
    // next list, five of each, so change both lists together.
    flight->_Waypoints = {above(115.0f, 55.0f, 34.0f), above(78.0f, 30.0f, 16.0f), above(52.0f, -26.0f, 11.0f),
                          above(18.0f, -48.0f, 20.0f), def.endEye};
    flight->_LookTargets = {above(enemyX, 0.0f, 0.0f), above(enemyX, 0.0f, 1.5f), above(enemyX - 6.0f, 4.0f, 1.5f),
                            above(0.0f, 0.0f, 0.0f), def.endLook};
    flight->_Duration = kCutsceneSeconds;
    flight->_TitleIn = 1.2f;
    // Counted back from the end: 9 - 2 gives 7.0 seconds. The flight must stay longer than 3.2
    // seconds, or this time would no longer come after _TitleIn.
    flight->_TitleOut = kCutsceneSeconds - 2.0f;
    flight->_Cutscener = cutscener;
    flight->_StrategyCamera = def.strategyCamera;
    for (vx::Canvas* c : def.hiddenCanvases) flight->_HiddenCanvases.emplace_back(c);

    // ---- the screen: letterbox bars, the title and the tap notice ---------------------------
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "CutsceneCanvas", kCutsceneOrder);
    // The canvas is created without a parent, so it is hung under the root here; otherwise
    // switching the root off would leave the bars and the tap sheet on the screen.
    canvas->GetTransform().SetParent(&root->GetTransform(), false);
    // A clear sheet over everything takes the taps, so none reaches the field below.
    vx::UiBuilder::CreatePanel(canvas, "CutsceneTapArea", {0.0f, 0.0f, 0.0f, 0.0f});
    // The loop value is the anchor's height, 0 for the lower edge and 1 for the upper. Each bar is
    // centred on its edge, so of its 260 units one half hangs off the screen and 130 show.
    for (float y : {0.0f, 1.0f}) {
        vx::GameObject* bar = vx::UiBuilder::CreateImage(canvas, y > 0.5f ? "LetterboxTop" : "LetterboxBottom",
                                                         {0.5f, y}, {4000.0f, 2.0f * kBarHeight}, {0.0f, 0.0f},
                                                         {0.0f, 0.0f, 0.0f, 1.0f});
        bar->GetComponent<vx::UiImage>()->raycastTarget = false;
    }
    vx::GameObject* title = vx::UiBuilder::CreateElement(canvas, "CutsceneTitle", {0.5f, 0.5f}, {1700.0f, 260.0f}, {0, 0});
    auto* titleGroup = title->AddComponent<vx::CanvasGroup>();
    // The group fades the band and both texts as one, and it starts invisible until the flight,
    // which receives it below, brings it up.
    titleGroup->alpha = 0.0f;
    titleGroup->blocksRaycasts = false;
    // A soft dark band keeps the words clear over a bright field.
    vx::GameObject* band = vx::UiBuilder::CreateImage(title, "CutsceneTitleBand", {0.5f, 0.5f}, {1500.0f, 250.0f}, {0, 0},
                                                      {0.0f, 0.0f, 0.0f, 0.42f});
    band->GetComponent<vx::UiImage>()->cornerRadius = 60.0f;
    band->GetComponent<vx::UiImage>()->raycastTarget = false;
    Localize(Line(title, "CutsceneTitleText", 96, {0.5f, 0.5f}, {1600.0f, 130.0f}, {0.0f, 50.0f}, kTitleGold,
                  "Noto Serif:bold"),
             words + ".title");
    Localize(Line(title, "CutsceneLineText", 46, {0.5f, 0.5f}, {1600.0f, 70.0f}, {0.0f, -50.0f}, kCream), words + ".line");
    flight->_TitleGroup = titleGroup;

    // Half of the bar height, 65 units above the lower edge, puts the notice in the middle of the
    // lower letterbox bar.
    vx::Text* taps = Line(canvas, "TapsNotificationText", 36, {0.5f, 0.0f}, {1600.0f, 60.0f}, {0.0f, kBarHeight * 0.5f},
                          kCream);
    auto* tapsGroup = taps->GetGameObject().AddComponent<vx::CanvasGroup>();
    tapsGroup->alpha = 0.0f;
    tapsGroup->blocksRaycasts = false;
    // Only the font is set for the language here, because this text has no word key of its own;
    // the skipper gets the three phrases below.
    LocalizeFont(taps);

    auto* skipper = root->AddComponent<CutsceneSkipper>();
    skipper->_TapsNotificationText = taps;
    skipper->_Cutscener = cutscener;
    for (const char* key : {"cutscene.skip.1", "cutscene.skip.2", "cutscene.skip.3"}) {
        auto* word = scene.CreateObject(key, root)->AddComponent<LocalizationText>();
        // A key without an entry in the table still adds its object to the list, so the other
        // phrases keep their positions.
        if (const LanguageTexts* texts = WordTable::Find(key)) word->SetWords(*texts);
        skipper->_LocalizedWords.emplace_back(word);
    }

    // The end of the cutscene: the cutscene goes (the battle's screens come back with it).
    cutscener->_ObjectsToDeactivate = {root};

    // One activator per side: the cutscene plays for whichever side the player leads.
    for (CutsceneActivator::FACTION side : {CutsceneActivator::FACTION::RED, CutsceneActivator::FACTION::BLUE}) {
        // Created at the top of the scene, since under the inactive root the activators would be
        // inactive too and could not switch it on.
        auto* activator = scene.CreateObject(side == CutsceneActivator::FACTION::RED ? "CutsceneActivatorRomans"
                                                                                     : "CutsceneActivatorBarbarians")
                              ->AddComponent<CutsceneActivator>();
        activator->_CutsceneActivateObject = root;
        activator->_LevelNumber = level.number;
        activator->_CutsceneFaction = side;
        activator->_Chapter = level.Chapter();
    }
    root->SetActive(false);
    return root;
}

}  // namespace content
