/*
 * Averages frame times into one line of text and shows it on a small panel. Record gathers times
 * and rewrites readout_ whether or not the panel is visible, while PreUpdate handles the key and
 * copies readout_ into the Text. The panel is built on the first shown frame and again after a
 * scene load.
 */
#include "engine/ui/FrameTimeDisplay.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UiBuilder.h"
#include "engine/ui/Widgets.h"

#include <cstdio>

namespace vx {

namespace {
constexpr int kSortingOrder = 30000;  // above every panel of the game
}  // namespace

void FrameTimeDisplay::PreUpdate(float) {
    if (Input::GetKeyDown(Key::F3)) SetShown(!shown_);
    if (!shown_) return;
    if (!canvas_) ShowPanel();
    if (GameObject* o = text_.Get())
        if (Text* t = o->GetComponent<Text>()) t->text = readout_;
}

void FrameTimeDisplay::OnSceneLoaded() {
    // The panel went with the old scene's objects; a shown readout makes a new one.
    canvas_.Reset();
    text_.Reset();
}

void FrameTimeDisplay::Record(double frameSeconds, double workSeconds) {
    // Dropping such frames keeps frameSum_ above zero for the division below.
    if (frameSeconds <= 0.0) return;
    frameSum_ += frameSeconds;
    workSum_ += workSeconds;
    ++frames_;
    // With 40 ms frames the sum passes 0.5 s at the 13th (0.52 s), giving 40.0 ms and 25 fps.
    if (frameSum_ < kAveragePeriod) return;
    char line[96];
    std::snprintf(line, sizeof line, "%.1f ms  %.0f fps  work %.1f ms", 1000.0 * frameSum_ / frames_,
                  frames_ / frameSum_, 1000.0 * workSum_ / frames_);
    readout_ = line;
    frameSum_ = workSum_ = 0.0;
    frames_ = 0;
}

void FrameTimeDisplay::SetShown(bool shown) {
    shown_ = shown;
    // Hiding only deactivates the canvas, so the next show reuses it; with no canvas yet,
    // PreUpdate builds one.
    if (GameObject* c = canvas_.Get()) c->SetActive(shown);
}

void FrameTimeDisplay::ShowPanel() {
    Scene& scene = GetScene();
    GameObject* canvas = UiBuilder::CreateCanvas(scene, kCanvasName, kSortingOrder);
    // A dark plate behind light text keeps it readable over sky and grass alike.
    GameObject* plate = UiBuilder::CreateImage(canvas, "FrameTimePlate", {1.0f, 1.0f}, {470.0f, 54.0f}, {-247.0f, -39.0f},
                                               {0.0f, 0.0f, 0.0f, 0.55f});
    plate->GetComponent<UiImage>()->raycastTarget = false;
    GameObject* text = UiBuilder::CreateText(plate, kTextName, readout_, 30, {0.5f, 0.5f}, {450.0f, 44.0f});
    Text* t = text->GetComponent<Text>();
    t->raycastTarget = false;
    t->alignment = TextAnchor::MiddleRight;
    t->wrap = false;
    t->color = {1.0f, 1.0f, 1.0f, 1.0f};
    canvas_ = canvas;
    text_ = text;
}

}  // namespace vx
