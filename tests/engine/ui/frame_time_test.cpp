// The frame-time readout: F3 shows and hides it in the top-right corner above every panel, it
// averages the recorded frames, takes no taps and comes back after a scene load.

#include "ui_test_util.h"

#include "engine/ui/FrameTimeDisplay.h"

#include <gmock/gmock.h>

namespace vx::test {
namespace {

class FrameTimeTest : public UiFixture {
protected:
    FrameTimeDisplay& Display() { return scene.GetOrCreateSystem<FrameTimeDisplay>(); }
    void PressF3() {
        Frame({InputEvent::KeyDown(Key::F3)});
        Frame({InputEvent::KeyUp(Key::F3)});
    }
    bool PanelShown() {
        GameObject* o = scene.Find(FrameTimeDisplay::kCanvasName);
        return o && o->IsActiveInHierarchy();
    }
    std::string ShownText() {
        GameObject* o = scene.Find(FrameTimeDisplay::kTextName);
        Text* t = o ? o->GetComponent<Text>() : nullptr;
        return t ? t->text : std::string();
    }
};

TEST_F(FrameTimeTest, F3ShowsTheAveragedFrameTimesInTheTopRightCornerAndHidesThem) {
    Display();
    Frame();
    EXPECT_FALSE(PanelShown());
    EXPECT_EQ(Ui().VisibleCanvasNames(), std::vector<std::string>{});

    // Half a second of 20 ms frames with 5 ms of work each.
    for (int i = 0; i < 25; ++i) Display().Record(0.020, 0.005);
    PressF3();
    ASSERT_TRUE(PanelShown());
    EXPECT_EQ(ShownText(), "20.0 ms  50 fps  work 5.0 ms");
    EXPECT_EQ(Ui().VisibleCanvasNames(), std::vector<std::string>{FrameTimeDisplay::kCanvasName});
    const Rect r = scene.Find(FrameTimeDisplay::kTextName)->GetComponent<RectTransform>()->GetScreenRect();
    EXPECT_GT(r.x, 1920.0f / 2);  // right half
    EXPECT_GT(r.y, 1080.0f / 2);  // upper half (origin bottom-left)
    EXPECT_LE(r.x + r.width, 1920.0f);
    EXPECT_LE(r.y + r.height, 1080.0f);
    // It covers nothing a player could tap.
    EXPECT_EQ(Ui().Raycast({r.x + r.width / 2, r.y + r.height / 2}).object, nullptr);

    // New values replace the old after the next half second.
    for (int i = 0; i < 50; ++i) Display().Record(0.010, 0.002);
    Frame();
    EXPECT_EQ(ShownText(), "10.0 ms  100 fps  work 2.0 ms");

    PressF3();
    EXPECT_FALSE(PanelShown());
    EXPECT_FALSE(Display().IsShown());
}

TEST_F(FrameTimeTest, AShownReadoutComesBackAfterASceneLoad) {
    SceneRegistry::Register("FrameTimeTest_Next", [](Scene& s) { s.CreateObject("Something"); });
    Display().SetShown(true);
    Frame();
    ASSERT_TRUE(PanelShown());
    ASSERT_TRUE(scene.LoadNow("FrameTimeTest_Next"));
    Frame();
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(ShownText(), "-- ms");  // no half second recorded yet
}

}  // namespace
}  // namespace vx::test
