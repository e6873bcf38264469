/*
 * Places UI objects on a canvas and compares the resulting screen rectangles, opacities, hits and
 * mesh vertices with numbers worked out by hand. A test builds its objects under the fixture's
 * canvas, sets component values, then runs a layout pass with a window size, or a whole frame
 * where the drawn mesh matters, and only then reads the results. A value changed between two
 * checks needs another pass before nodes or hits are read again. Screen coordinates start at the
 * bottom left, so y grows upwards.
 */
#include "ui_test_util.h"

namespace vx::test {
namespace {

// x and y are the lower left corner. The tolerance of 0.01 pixels absorbs rounding from scales
// such as 2/3.
void ExpectRect(const Rect& r, float x, float y, float w, float h, const char* what) {
    EXPECT_NEAR(r.x, x, 0.01f) << what;
    EXPECT_NEAR(r.y, y, 0.01f) << what;
    EXPECT_NEAR(r.width, w, 0.01f) << what;
    EXPECT_NEAR(r.height, h, 0.01f) << what;
}

class LayoutTest : public UiFixture {};

TEST_F(LayoutTest, AnchorsPivotsAndStretchAtTwoWindowSizes) {
    // A corner button, a stretched panel with margins and a centred child of the panel.
    GameObject* corner = UiBuilder::CreateElement(canvas, "Corner", {1.0f, 0.0f}, {200.0f, 80.0f}, {-120.0f, 60.0f});
    GameObject* panel = UiBuilder::CreateStretched(canvas, "Panel");
    // The offsets run from the parent's lower left and upper right corners, so the upper ones are
    // negative to move inwards. At 1920 x 1080 this leaves a panel of 1720 x 980.
    panel->GetComponent<RectTransform>()->SetStretch({100.0f, 50.0f}, {-100.0f, -50.0f});
    GameObject* child = UiBuilder::CreateElement(panel, "Child", {0.5f, 1.0f}, {300.0f, 100.0f});
    // With anchor and pivot both at the top centre, the child hangs down from the panel's upper
    // edge instead of straddling it.
    child->GetComponent<RectTransform>()->pivot = {0.5f, 1.0f};

    struct Case {
        int w, h;
        float scale;
    };
    // Reference 1920 x 1080: the same aspect scales uniformly; 2400 x 1080 (a phone in
    // landscape) blends width and height logarithmically.
    const Case cases[] = {{1920, 1080, 1.0f}, {1280, 720, 2.0f / 3.0f}, {2400, 1080, std::sqrt(1.25f)}};
    // For 2400 x 1080 the ratios to the reference are 1.25 in width and 1 in height; an even
    // logarithmic blend gives sqrt(1.25 * 1), about 1.118.
    for (const Case& c : cases) {
        Ui().Layout({float(c.w), float(c.h)});
        float s = c.scale;
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->GetScale(), s, 1e-4f) << c.w;
        // The corner is placed by its centre, so half its size comes off as well: at scale 1 its
        // left edge is 1920 - 120 - 100 = 1700 and its bottom 60 - 40 = 20.
        ExpectRect(corner->GetComponent<RectTransform>()->GetScreenRect(), c.w + (-120.0f - 100.0f) * s, (60.0f - 40.0f) * s,
                   200.0f * s, 80.0f * s, "corner");
        ExpectRect(panel->GetComponent<RectTransform>()->GetScreenRect(), 100.0f * s, 50.0f * s, c.w - 200.0f * s,
                   c.h - 100.0f * s, "panel");
        ExpectRect(child->GetComponent<RectTransform>()->GetScreenRect(), c.w * 0.5f - 150.0f * s, c.h - 50.0f * s - 100.0f * s,
                   300.0f * s, 100.0f * s, "child");
    }
}

TEST_F(LayoutTest, ConstantPixelSizeAndMatchModes) {
    auto* c = canvas->GetComponent<Canvas>();
    c->matchWidthOrHeight = 0.0f;
    // A match of 0 looks at the width alone, 960 / 1920 = 0.5, and a match of 1 at the height
    // alone, 1080 / 1080 = 1.
    EXPECT_NEAR(c->ComputeScale({960.0f, 1080.0f}), 0.5f, 1e-5f);
    c->matchWidthOrHeight = 1.0f;
    EXPECT_NEAR(c->ComputeScale({960.0f, 1080.0f}), 1.0f, 1e-5f);
    c->scaleMode = CanvasScaleMode::ConstantPixelSize;
    c->scaleFactor = 2.0f;
    EXPECT_FLOAT_EQ(c->ComputeScale({100.0f, 100.0f}), 2.0f);
}

TEST_F(LayoutTest, TransformScaleScalesTheSubtreeAboutThePivot) {
    GameObject* box = UiBuilder::CreateElement(canvas, "Box", {0.5f, 0.5f}, {100.0f, 100.0f});
    GameObject* inner = UiBuilder::CreateElement(box, "Inner", {1.0f, 1.0f}, {20.0f, 20.0f}, {-10.0f, -10.0f});
    box->GetTransform().SetLocalScale({2.0f, 2.0f, 1.0f});
    Ui().Layout({1920.0f, 1080.0f});
    // The box grows about its centre at (960, 540), so its left edge is 960 - 100 = 860 and its
    // top right corner (1060, 640).
    ExpectRect(box->GetComponent<RectTransform>()->GetScreenRect(), 860.0f, 440.0f, 200.0f, 200.0f, "box");
    // The parent's scale doubles the child's offset as well as its size: the centre is 20 pixels
    // in from (1060, 640), at (1040, 620), and half of 40 comes off that.
    ExpectRect(inner->GetComponent<RectTransform>()->GetScreenRect(), 1020.0f, 600.0f, 40.0f, 40.0f, "inner");
    EXPECT_FLOAT_EQ(inner->GetComponent<RectTransform>()->GetPixelScale().x, 2.0f);
}

TEST_F(LayoutTest, OffsetsRoundTripAndInactiveObjectsAreSkipped) {
    GameObject* a = UiBuilder::CreateElement(canvas, "A", {0.0f, 0.0f}, {10.0f, 10.0f});
    auto* rt = a->GetComponent<RectTransform>();
    // An off-centre pivot makes the round trip meaningful, since the stored position must shift
    // with the pivot while the edges stay where they were set.
    rt->pivot = {0.25f, 0.75f};
    rt->SetOffsets({5.0f, 6.0f}, {25.0f, 46.0f});
    EXPECT_NEAR(rt->GetOffsetMin().x, 5.0f, 1e-5f);
    EXPECT_NEAR(rt->GetOffsetMin().y, 6.0f, 1e-5f);
    EXPECT_NEAR(rt->GetOffsetMax().x, 25.0f, 1e-5f);
    EXPECT_NEAR(rt->GetOffsetMax().y, 46.0f, 1e-5f);
    a->SetActive(false);
    Ui().Layout({1920.0f, 1080.0f});
    // An inactive object gets no layout node at all, so code that looks one up must expect null.
    EXPECT_EQ(Ui().FindNode(a), nullptr);
    a->SetActive(true);
    Ui().Layout({1920.0f, 1080.0f});
    ASSERT_NE(Ui().FindNode(a), nullptr);
    ExpectRect(Ui().FindNode(a)->rect, 5.0f, 6.0f, 20.0f, 40.0f, "offsets");
}

TEST_F(LayoutTest, OpacityMultipliesDownTheHierarchy) {
    GameObject* outer = UiBuilder::CreatePanel(canvas, "Outer");
    GameObject* inner = UiBuilder::CreatePanel(outer, "Inner");
    GameObject* leaf = UiBuilder::CreateImage(inner, "Leaf", {0.5f, 0.5f}, {50.0f, 50.0f});
    outer->GetComponent<CanvasGroup>()->alpha = 0.5f;
    inner->GetComponent<CanvasGroup>()->alpha = 0.5f;
    Ui().Layout({1920.0f, 1080.0f});
    EXPECT_FLOAT_EQ(Ui().FindNode(outer)->alpha, 0.5f);
    EXPECT_FLOAT_EQ(Ui().FindNode(leaf)->alpha, 0.25f);
    EXPECT_FLOAT_EQ(inner->GetComponent<CanvasGroup>()->GetEffectiveAlpha(), 0.25f);

    // Drawn: the leaf's opaque white arrives at a quarter alpha.
    outer->GetComponent<UiImage>()->SetEnabled(false);
    // With both panels' own images off, the leaf's quad is the only one left, which is why a
    // single batch is expected. The groups on the panels still dim it.
    inner->GetComponent<UiImage>()->SetEnabled(false);
    Frame();
    const auto& batches = Ui().GetLastMesh().GetBatches();
    ASSERT_EQ(batches.size(), 1u);
    ASSERT_FALSE(batches[0].vertices.empty());
    // Alpha sits in the top byte and is rounded to the nearest step: 0.25 * 255 + 0.5 = 64.25,
    // stored as 64.
    EXPECT_EQ(batches[0].vertices[0].rgba >> 24, uint32_t(0.25f * 255.0f + 0.5f));

    // A group that ignores its parents starts afresh; a disabled group counts for nothing.
    inner->GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    Ui().Layout({1920.0f, 1080.0f});
    EXPECT_FLOAT_EQ(Ui().FindNode(leaf)->alpha, 0.5f);
    inner->GetComponent<CanvasGroup>()->SetEnabled(false);
    Ui().Layout({1920.0f, 1080.0f});
    // The same number by another route: the outer group's 0.5 now arrives alone. If the disabled
    // group's ignoreParentGroups still counted, the result would be 1.
    EXPECT_FLOAT_EQ(Ui().FindNode(leaf)->alpha, 0.5f);
    // At zero the subtree draws nothing.
    outer->GetComponent<CanvasGroup>()->alpha = 0.0f;
    Frame();
    EXPECT_EQ(Ui().GetLastMesh().CountQuads(), 0u);
}

TEST_F(LayoutTest, CanvasesDrawBySortingOrderAndMasksClip) {
    GameObject* top = UiBuilder::CreateCanvas(scene, "Top", 5);
    GameObject* high = UiBuilder::CreateImage(top, "High", {0.5f, 0.5f}, {100.0f, 100.0f});
    GameObject* low = UiBuilder::CreateImage(canvas, "Low", {0.5f, 0.5f}, {100.0f, 100.0f});
    Ui().Layout({1920.0f, 1080.0f});
    // Both images cover the centre of the screen, so the hit shows which canvas is on top.
    EXPECT_EQ(Ui().Raycast({960.0f, 540.0f}).object, high);
    top->GetComponent<Canvas>()->sortingOrder = -1;
    Ui().Layout({1920.0f, 1080.0f});
    EXPECT_EQ(Ui().Raycast({960.0f, 540.0f}).object, low);

    // A masked viewport clips its children's drawing and hits.
    GameObject* view = UiBuilder::CreateElement(canvas, "View", {0.0f, 0.0f}, {100.0f, 100.0f}, {50.0f, 50.0f});
    view->AddComponent<RectMask>();
    GameObject* big = UiBuilder::CreateImage(view, "Big", {0.5f, 0.5f}, {400.0f, 400.0f});
    Frame();
    EXPECT_EQ(Ui().Raycast({50.0f, 50.0f}).object, big);
    // The big image spans -150 to 250 in x, so this point lies inside it but outside the viewport,
    // which ends at 100.
    EXPECT_EQ(Ui().Raycast({150.0f, 50.0f}).object, nullptr);
    for (const auto& b : Ui().GetLastMesh().GetBatches())
        for (const auto& v : b.vertices) {
            // The two centred images from above start at x = 910, so this test picks out the
            // masked image's vertices.
            if (v.x < 300.0f) {
                EXPECT_LE(v.x, 100.0f + 1e-3f);
            }
        }
}

}  // namespace
}  // namespace vx::test
