// The first-person screen's pieces and the character's soldier side, each on its own: the wound
// overlay's fade, the spyglass overlay, the button panel, the hands' events, the character's
// damage, sounds and group.
#include "tests/game/fps/FpsRigFixture.h"

#include "engine/anim/AnimatorController.h"
#include "engine/ui/RectTransform.h"
#include "game/battle/Projectile.h"

namespace {

using Screen = fpstest::FpsRig;

// Two hits a second apart: full opacity after the second, 0.85 a second after it.
TEST_F(Screen, TheWoundOverlayFadesAfterEachHit) {
    Frame();
    modes->_GameMode = GlobalEnums::GameMode::Strategy;
    modes->ChangeToFps();  // the screen is shown
    FpsCanvasScopeController* scope = screen.scope;
    scope->ShowHitVisual();
    Run(1.0f);
    EXPECT_NEAR(scope->GetWoundOpacity(), 0.85f, 0.01f);
    scope->ShowHitVisual();
    EXPECT_EQ(scope->GetWoundOpacity(), 1.0f);
    Run(1.0f);
    EXPECT_NEAR(scope->GetWoundOpacity(), 0.85f, 0.01f);
    Run(6.0f);
    EXPECT_EQ(scope->GetWoundOpacity(), 0.0f) << "faded out in about 6.7 s, and no further";
}

// Without a camera tagged "WeaponCamera" the spyglass still hides the listed pieces and shows
// its overlay; Unscope brings them back.
TEST_F(Screen, TheSpyglassOverlayNeedsNoWeaponCamera) {
    ASSERT_TRUE(scene->FindGameObjectsWithTag("WeaponCamera").empty());
    FpsCanvasScopeController* scope = screen.scope;
    ASSERT_FALSE(scope->_ObjectsToDisableWhenScoped.empty());
    screen.canvas->SetActive(true);
    scope->Scope();
    for (const vx::ObjectRef& o : scope->_ObjectsToDisableWhenScoped) EXPECT_FALSE(o->IsActiveSelf());
    EXPECT_TRUE(scope->_Scope->IsActiveSelf());
    scope->Unscope();
    for (const vx::ObjectRef& o : scope->_ObjectsToDisableWhenScoped) EXPECT_TRUE(o->IsActiveSelf());
    EXPECT_FALSE(scope->_Scope->IsActiveSelf());
}

// The button panel shows the played unit type's icon of the played side and no other, the fire
// picture, never the aim picture, and the change button only while weapons can be changed.
TEST_F(Screen, TheButtonPanelShowsTheUnitsIconAndTheOfferedButtons) {
    FpsCanvasUpdateButtons* panel = screen.buttons;
    ASSERT_EQ(panel->_WeaponIconsBarbarians.size(), 7u);
    ASSERT_EQ(panel->_WeaponIconsRomans.size(), 7u);
    SavedValues::_Faction = 1;
    SavedValues::_FpsSoldierIndex = 3;
    panel->_ChangingWeapons = true;
    panel->UpdateButtons();
    for (size_t i = 0; i < panel->_WeaponAllIcons.size(); ++i) {
        const vx::GameObject* icon = panel->_WeaponAllIcons[i].Get();
        EXPECT_EQ(icon->IsActiveSelf(), icon == panel->_WeaponIconsBarbarians[3].Get()) << i;
    }
    EXPECT_TRUE(panel->_FireButton->IsActiveSelf());
    EXPECT_FALSE(panel->_AimingButton->IsActiveSelf());
    EXPECT_TRUE(panel->_ChangeButton->IsActiveSelf());

    panel->_ChangingWeapons = false;
    for (int faction : {1, 0}) {
        SavedValues::_Faction = faction;
        panel->UpdateButtons();
        EXPECT_FALSE(panel->_ChangeButton->IsActiveSelf());
    }
    EXPECT_TRUE(panel->_WeaponIconsRomans[3]->IsActiveSelf());
    EXPECT_FALSE(panel->_WeaponIconsBarbarians[3]->IsActiveSelf());
}

// Showing the screen updates the panel and closes the spyglass overlay.
TEST_F(Screen, ShowingTheScreenClosesTheSpyglass) {
    screen.canvas->SetActive(true);
    screen.scope->Scope();
    screen.canvas->SetActive(false);
    screen.canvas->SetActive(true);
    EXPECT_FALSE(screen.scope->_Scope->IsActiveSelf());
}

// The hands' events: the draw's end clears "startUp" only where the hands have it, and the
// arrows swap between hand and bow.
TEST_F(Screen, TheHandsEventsTouchOnlyWhatTheHandsHave) {
    vx::GameObject* o = scene->CreateObject("Hands");
    auto plain = std::make_shared<vx::AnimatorController>("Plain");
    plain->AddBool("hit");
    auto* hands = o->AddComponent<vx::Animator>(plain);
    auto* events = o->AddComponent<FpsGunAnimations>();
    events->_HandsAnimator = hands;
    events->StopStartUpAnimation();  // nothing to clear
    EXPECT_FALSE(hands->HasParameter("startUp"));
    hands->SetBool("hit", true);
    events->StopHitAnimation();
    EXPECT_FALSE(hands->GetBool("hit"));

    vx::GameObject* inHand = scene->CreateObject("ArrowInHand", o);
    vx::GameObject* inBow = scene->CreateObject("ArrowInBow", o);
    events->_ArrowInHand = inHand->GetRef();
    events->_ArrowInBow = inBow->GetRef();
    events->ActivateArrowInBow();
    EXPECT_TRUE(inBow->IsActiveSelf());
    EXPECT_FALSE(inHand->IsActiveSelf());
    events->ActivateArrowInHand();
    EXPECT_TRUE(inHand->IsActiveSelf());
    EXPECT_FALSE(inBow->IsActiveSelf());
    events->DeactivateArrows();  // no character: hides both and looses nothing
    EXPECT_FALSE(inHand->IsActiveSelf());
    EXPECT_FALSE(inBow->IsActiveSelf());
    EXPECT_TRUE(scene->FindObjectsOfType<Projectile>().empty());
}

// An enemy arrow that hits the character before any enemy has paired with it hurts and flashes
// the wound overlay, but plays no hit sound; once dead, further hits leave its health alone
// but still sound at its opponent.
TEST_F(Screen, TheCharactersHitsSoundOnlyWithAnOpponent) {
    Soldier_FPS* c = TakeOver("roman_legionary");
    Run(0.2f);
    const int32_t health = c->_Health;
    ASSERT_FALSE(c->_NearestEnemySoldier);
    vx::GameObject* arrowObject =
        vx::Instantiate(*scene, vx::Template("Arrow"), c->GetPosition() + vx::Vec3(0.0f, 0.0f, 6.0f), vx::Euler(0.0f, 180.0f, 0.0f));
    ASSERT_NE(arrowObject, nullptr);
    arrowObject->GetComponent<Projectile>()->_IsAllyProjectile = false;  // an enemy's
    Run(0.3f);
    EXPECT_EQ(c->_Health, health - 50);
    EXPECT_EQ(screen.scope->GetWoundOpacity() > 0.9f, true);
    EXPECT_EQ(Count("Sound_Hit") + Count("Sound_LeatherHit"), 0);

    Soldier* foe = Place("barbarian_tribesman", GlobalEnums::Faction::Enemy, c->GetPosition() + vx::Vec3(0.0f, 0.0f, 30.0f));
    c->_NearestEnemySoldier = foe;
    c->TakeDamage(c->_Health);
    ASSERT_FALSE(c->_IsAlive);
    const int32_t dead = c->_Health;
    c->TakeDamage(10);
    EXPECT_EQ(c->_Health, dead);
    EXPECT_GE(Count("Sound_LeatherHit"), 2) << "a legionary's leather sounds at each hit, the last too";
}

// The character's group follows it: no group, nobody moves; a fallen member is passed over.
TEST_F(Screen, TheGroupFollowPassesOverTheFallenAndNeedsAGroup) {
    Frame();
    modes->_GameMode = GlobalEnums::GameMode::Strategy;
    const Ranks& unit = Unit("roman_legionary");
    vx::GameObject* place = scene->CreateObject("Place");
    Soldier_FPS* lone = modes->CreateFpsCharacter(unit._TemplateForFPS, 100, 20, place->GetTransform(), nullptr, {});
    ASSERT_NE(lone, nullptr);
    Soldier* bystander = Place("roman_legionary", GlobalEnums::Faction::Ally, {5.0f, 0.0f, 0.0f});
    Run(0.2f);
    const vx::Vec3 still = bystander->GetDestination();
    lone->MoveFpsGroup();
    EXPECT_EQ(bystander->GetDestination(), still) << "a character without a group moves nobody";
    scene->Destroy(&lone->GetGameObject());
    Run(0.1f);

    std::shared_ptr<Group> group = ally->CreateGroup();
    Soldier* a = Place("roman_legionary", GlobalEnums::Faction::Ally, {-4.0f, 0.0f, 0.0f});
    Soldier* b = Place("roman_legionary", GlobalEnums::Faction::Ally, {4.0f, 0.0f, 0.0f});
    for (Soldier* m : {a, b}) {
        m->_MyGroup = group;
        ally->JoinGroup(group, m);
    }
    a->_GroupMemberOffset = {4.0f, 0.0f, 0.0f};
    b->_GroupMemberOffset = {-4.0f, 0.0f, 0.0f};
    Soldier_FPS* c = modes->CreateFpsCharacter(unit._TemplateForFPS, 100, 20, place->GetTransform(), group, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(c, nullptr);
    Run(0.3f);
    a->TakeDamage(a->_Health);  // a falls
    Run(0.1f);
    c->GetTransform().SetPosition({10.0f, c->GetPosition().y, 10.0f});
    c->MoveFpsGroup();
    const vx::Vec3 centre = c->GetPosition() + c->_GroupMemberOffset;
    const vx::Vec3 goal = centre - b->_GroupMemberOffset;
    EXPECT_NEAR(b->GetDestination().x, goal.x, 0.6f);
    EXPECT_NEAR(b->GetDestination().z, goal.z, 0.6f);
}

// An officer is taken over like any soldier, as the first-person character of its unit record
// (the legate with his sword and spyglass); one without a record stays where it is.
TEST_F(Screen, AnOfficerIsTakenOverThroughItsUnitRecord) {
    Frame();
    modes->_GameMode = GlobalEnums::GameMode::Strategy;
    auto officer = [&](const Ranks* record) {
        vx::GameObject* o = scene->CreateObject("Officer");
        auto* s = o->AddComponent<Soldier_Officers>();
        s->_Rank = record;
        s->_Faction = GlobalEnums::Faction::Ally;
        s->_FactionController = ally;
        return s;
    };
    Soldier_Officers* nameless = officer(nullptr);
    const vx::Ref<Soldier> stays = nameless;
    Run(0.1f);
    nameless->ChangeIntoSoldier();
    Run(0.05f);
    EXPECT_TRUE(stays) << "an officer without a record is not swapped for nothing";
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Strategy);

    Soldier_Officers* legate = officer(&Unit("roman_legatus"));
    const vx::Ref<Soldier> gone = legate;
    Run(0.1f);
    legate->ChangeIntoSoldier();
    Run(0.05f);
    EXPECT_EQ(modes->_GameMode, GlobalEnums::GameMode::Fps);
    ASSERT_NE(modes->_PlayingFpsCharacter.Get(), nullptr);
    EXPECT_EQ(modes->_PlayingFpsCharacter->_Rank, &Unit("roman_legatus"));
    EXPECT_EQ(Controller(modes->_PlayingFpsCharacter.Get())->_Weapons.size(), 2u);
    EXPECT_FALSE(gone);
}

}  // namespace

namespace {

// The text of the element `name` under the screen (its "Text" child for a built button).
std::string TextOf(const vx::GameObject& canvas, const std::string& name) {
    const vx::Transform* t = canvas.GetTransform().Find(name);
    if (!t) return "<no " + name + ">";
    const vx::Text* text = t->GetGameObject().GetComponent<vx::Text>();
    if (!text)
        if (const vx::Transform* child = t->Find("Text")) text = child->GetGameObject().GetComponent<vx::Text>();
    return text ? text->text : "<no text>";
}

// The screen's words follow the chosen language: the buttons and the kill count in Japanese.
TEST_F(Screen, TheScreensWordsAreInTheChosenLanguage) {
    SavedValues::_Language = 6;  // ja
    Soldier_FPS* c = TakeOver("roman_legionary");
    Run(0.2f);
    ASSERT_TRUE(screen.canvas->IsActiveInHierarchy());
    EXPECT_EQ(TextOf(*screen.canvas, std::string(content::kFireButton) + "/FireLabel"), "攻撃");
    EXPECT_EQ(TextOf(*screen.canvas, content::kLeaveButton), "離れる");
    EXPECT_EQ(TextOf(*screen.canvas, "UnitStatus/StatusText/Text"), std::to_string(c->_Health) + "   撃破 0");
}

}  // namespace
