// Transforms, finding, templates and scene loads.
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Keeps a copy of value as it was when Awake ran. An awakeValue of -1 means Awake has not run, and
// 0 means it ran before the field was given a value.
struct Marker : vx::Behaviour {
    int value = 0;
    int awakeValue = -1;
    void Awake() override { awakeValue = value; }
};

TEST(Transform, HierarchyComposesPositionRotationAndScale) {
    vx::Scene scene;
    auto* parent = scene.CreateObject("p");
    auto* child = scene.CreateObject("c", parent);
    parent->GetTransform().SetPosition({10, 0, 0});
    parent->GetTransform().SetRotation(vx::Euler(0, 90, 0));
    parent->GetTransform().SetLocalScale({2, 2, 2});
    child->GetTransform().SetLocalPosition({0, 0, 1});
    vx::Vec3 p = child->GetTransform().GetPosition();
    // Scale, then rotation, then position: local (0, 0, 1) doubles to (0, 0, 2), the yaw makes it
    // (2, 0, 0), and the parent's 10 gives x = 12.
    EXPECT_NEAR(p.x, 12.0f, 1e-4f);  // yaw 90 turns +Z toward +X
    EXPECT_NEAR(p.z, 0.0f, 1e-4f);

    child->GetTransform().SetPosition({10, 0, -4});
    // The way back: the world offset from the parent is (0, 0, -4). Undoing the yaw turns it into
    // (4, 0, 0), and dividing by the scale of 2 leaves a local x of 2.
    EXPECT_NEAR(child->GetTransform().GetLocalPosition().x, 2.0f, 1e-4f);
    vx::Vec3 back = parent->GetTransform().InverseTransformPoint(child->GetTransform().GetPosition());
    EXPECT_NEAR(back.x, child->GetTransform().GetLocalPosition().x, 1e-4f);

    // Re-parenting keeps the world pose; cycles are refused.
    child->GetTransform().SetParent(nullptr, true);
    EXPECT_NEAR(child->GetTransform().GetPosition().z, -4.0f, 1e-4f);
    child->GetTransform().SetParent(&parent->GetTransform());
    // The child already hangs below the parent, so this would close a loop. The call leaves the
    // parent a root, as the next check shows.
    parent->GetTransform().SetParent(&child->GetTransform());
    EXPECT_EQ(parent->GetTransform().GetParent(), nullptr);
}

TEST(Scene, FindsByNameTagPathAndType) {
    vx::Scene scene;
    auto* root = scene.CreateObject("Army");
    auto* unit = scene.CreateObject("Unit", root);
    unit->SetTag("Soldier");
    unit->AddComponent<Marker>()->value = 3;
    auto* hidden = scene.CreateObject("Hidden");
    hidden->AddComponent<Marker>();
    // Deactivated only after the Marker was added, so the plain searches below have an inactive
    // object to pass over.
    hidden->SetActive(false);

    EXPECT_EQ(scene.Find("Unit"), unit);
    // A slash walks down from a parent by name, while a bare name also finds an object that is not
    // a root.
    EXPECT_EQ(scene.Find("Army/Unit"), unit);
    EXPECT_EQ(scene.Find("Hidden"), nullptr);
    EXPECT_EQ(scene.FindIncludingInactive("Hidden"), hidden);
    EXPECT_EQ(scene.FindWithTag("Soldier"), unit);
    // Inactive objects are left out unless the argument asks for them, which is the difference
    // between 1 and 2 here.
    EXPECT_EQ(scene.FindObjectsOfType<Marker>().size(), 1u);
    EXPECT_EQ(scene.FindObjectsOfType<Marker>(true).size(), 2u);
    // The root has no Marker of its own, so this one is reached through the child.
    EXPECT_EQ(root->GetComponentInChildren<Marker>()->value, 3);
    // The search upwards begins with the object itself, so unit finds its own Marker.
    EXPECT_EQ(unit->GetComponentInParent<Marker>(), unit->GetComponent<Marker>());
}

// Tag searches follow every retag and destroy: the last carrier gone or retagged, the tag is
// found nowhere; a new carrier (even one retagged back) is found again.
TEST(Scene, TagSearchesFollowRetagsAndDestroys) {
    vx::Scene scene;
    EXPECT_EQ(scene.FindWithTag("Fade"), nullptr);
    auto* a = scene.CreateObject("A");
    auto* b = scene.CreateObject("B");
    // An object that was never tagged carries "Untagged" and can be found by it. Both objects
    // match, and the one created first is returned.
    EXPECT_EQ(scene.FindWithTag("Untagged"), a);
    a->SetTag("Fade");
    b->SetTag("Fade");
    EXPECT_EQ(scene.FindGameObjectsWithTag("Fade").size(), 2u);
    a->SetTag("Other");
    // With a retagged, the search has to move on to the remaining carrier instead of reporting
    // none.
    EXPECT_EQ(scene.FindWithTag("Fade"), b);
    EXPECT_EQ(scene.FindWithTag("Other"), a);
    scene.Destroy(b);
    // Destroy only queues the object; the step carries it out, and the tag is checked after that.
    scene.Step(0.02f);
    EXPECT_EQ(scene.FindWithTag("Fade"), nullptr);
    EXPECT_TRUE(scene.FindGameObjectsWithTag("Fade").empty());
    a->SetTag("Fade");
    EXPECT_EQ(scene.FindWithTag("Fade"), a);
    EXPECT_EQ(scene.FindWithTag("Other"), nullptr);
    // A carrier retagged while being destroyed leaves no count behind.
    scene.Destroy(a);
    // At this point a is marked but still exists, so the retag moves it from "Fade" to "Late"
    // before the end of the frame removes it. Neither tag may still find it.
    a->SetTag("Late");
    scene.Step(0.02f);
    EXPECT_EQ(scene.FindWithTag("Late"), nullptr);
    EXPECT_EQ(scene.FindWithTag("Fade"), nullptr);
    auto* c = scene.CreateObject("C");
    c->SetTag("Late");
    EXPECT_EQ(scene.FindWithTag("Late"), c);
    // Both earlier objects are gone and c has been retagged, so no carrier of the default tag is
    // left.
    EXPECT_EQ(scene.FindWithTag("Untagged"), nullptr);
}

TEST(Template, CopiesAreFreshHierarchiesPlacedBeforeAwake) {
    // The registry belongs to no scene, so the builder is registered before the scene exists and
    // is run for each copy made.
    vx::TemplateRegistry::Register("TestUnit", [](vx::Scene& s) {
        auto* root = s.CreateObject("TestUnit");
        // The builder opens no build scope of its own. That awakeValue is 7 below shows that
        // Instantiate holds Awake back until the builder has returned.
        root->AddComponent<Marker>()->value = 7;
        s.CreateObject("Shield", root);
        return root;
    });
    vx::Scene scene;
    vx::Template t("TestUnit");
    ASSERT_TRUE(t.IsValid());
    auto* parent = scene.CreateObject("Parent");
    auto* a = vx::Instantiate(t, {1, 0, 2}, vx::Euler(0, 90, 0), parent);
    auto* b = vx::Instantiate(t, {5, 0, 5}, vx::IdentityQuat());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->GetComponent<Marker>()->awakeValue, 7);  // authored value set before Awake
    EXPECT_EQ(a->GetTransform().GetParent(), &parent->GetTransform());
    EXPECT_NEAR(a->GetTransform().GetPosition().z, 2.0f, 1e-5f);
    // The copy brings the child the builder made along with the root.
    EXPECT_NE(a->GetTransform().Find("Shield"), nullptr);
    // A template with an unknown name can be constructed, but making a copy from it gives null,
    // which callers have to check.
    EXPECT_EQ(vx::Instantiate(vx::Template("Nope"), {}, vx::IdentityQuat()), nullptr);
}

TEST(Scene, LoadReplacesObjectsAtEndOfFrameAndKeepsMarkedOnes) {
    vx::SceneRegistry::Register("Scene_A", [](vx::Scene& s) { s.CreateObject("FromA")->AddComponent<Marker>(); });
    // The value is set after AddComponent, so an awakeValue of 2 later proves that a load, too,
    // delays Awake until its builder is done.
    vx::SceneRegistry::Register("Scene_B", [](vx::Scene& s) { s.CreateObject("FromB")->AddComponent<Marker>()->value = 2; });
    vx::Scene scene;
    // LoadNow takes effect without a step, unlike LoadScene below, so FromA can be looked up
    // straight away.
    ASSERT_TRUE(scene.LoadNow("Scene_A"));
    auto* kept = scene.CreateObject("Music");
    vx::KeepAcrossLoads(kept);
    // Held as a reference because the object will be destroyed by the load; a raw pointer could
    // not be asked whether it is still there.
    vx::ObjectRef fromA(scene.Find("FromA"));

    EXPECT_TRUE(vx::SceneManager::LoadScene("Scene_B"));
    EXPECT_EQ(vx::SceneManager::GetActiveSceneName(), "Scene_A");  // not before the frame ends
    EXPECT_TRUE(fromA);
    scene.Step(0.02f);
    EXPECT_EQ(vx::SceneManager::GetActiveSceneName(), "Scene_B");
    EXPECT_FALSE(fromA);
    // The same pointer, so the marked object itself was carried over and not rebuilt.
    EXPECT_EQ(scene.Find("Music"), kept);
    ASSERT_NE(scene.Find("FromB"), nullptr);
    EXPECT_EQ(scene.Find("FromB")->GetComponent<Marker>()->awakeValue, 2);
    EXPECT_FALSE(vx::SceneManager::LoadScene("Scene_Missing"));
}

TEST(Scene, ALoadOfAnUnknownSceneIsRefusedWithOneLineAndChangesNothing) {
    vx::SceneRegistry::Register("Scene_Here", [](vx::Scene& s) { s.CreateObject("FromHere"); });
    vx::SceneRegistry::Register("Scene_Gone", [](vx::Scene&) {});
    // The name was known once and is then taken away, so the refusal below rests on the registry
    // as it stands at the time of the request.
    ASSERT_TRUE(vx::SceneRegistry::Unregister("Scene_Gone"));
    EXPECT_EQ(vx::SceneRegistry::Find("Scene_Gone"), nullptr);
    // Removing a name that is no longer there reports false and does nothing more.
    EXPECT_FALSE(vx::SceneRegistry::Unregister("Scene_Gone"));

    vx::Scene scene("Scene_Start");
    scene.MakeCurrent();
    vx::ObjectRef own(scene.CreateObject("Own"));
    vx::Log::SetQuiet(true);
    // Emptied just before the request, so the one line counted below can only come from it. Quiet
    // logging still records recent lines.
    vx::Log::ClearRecent();
    EXPECT_FALSE(scene.RequestLoad("Scene_Gone"));
    std::vector<std::string> lines = vx::Log::Recent();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'Scene_Gone'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("'Scene_Start' stays"), std::string::npos) << lines[0];
    EXPECT_FALSE(scene.IsLoadPending());
    // A step is needed to show that nothing was left queued, since loads take effect at the end of
    // a frame.
    scene.Step(0.02f);
    EXPECT_EQ(scene.GetName(), "Scene_Start");
    EXPECT_TRUE(own);

    // A refused request leaves a load asked for earlier as it was.
    EXPECT_TRUE(scene.RequestLoad("Scene_Here"));
    // Comes while "Scene_Here" is waiting. The refusal must neither replace nor clear that
    // request, and the step below completes it.
    EXPECT_FALSE(scene.RequestLoad("Scene_Gone"));
    EXPECT_TRUE(scene.IsLoadPending());
    scene.Step(0.02f);
    EXPECT_EQ(scene.GetName(), "Scene_Here");
    EXPECT_NE(scene.Find("FromHere"), nullptr);
    // The quiet setting is shared by the whole process, so it is put back for the tests that
    // follow.
    vx::Log::SetQuiet(false);
}

}  // namespace
