/*
 * Assembles UI elements as small object trees: the layered helpers create an object with its
 * RectTransform, and the widget builders add graphics, child objects and finally the widget
 * component, whose references are then pointed at those children. CreateStretched and
 * CreateElement are the base of the other builders, apart from the canvas and the scroll content.
 * Proportions such as font size, bar inset and corner radius derive from the requested height, so
 * they are fixed at creation and do not follow a later resize.
 */
#include "engine/ui/UiBuilder.h"

#include "engine/core/Scene.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Widgets.h"

namespace vx::UiBuilder {

GameObject* CreateCanvas(Scene& scene, std::string name, int sortingOrder, Vec2 reference) {
    GameObject* o = scene.CreateObject(std::move(name));
    o->AddComponent<RectTransform>();
    auto* c = o->AddComponent<Canvas>();
    c->sortingOrder = sortingOrder;
    c->referenceResolution = reference;
    return o;
}

GameObject* CreateStretched(GameObject* parent, std::string name) {
    GameObject* o = parent->GetScene().CreateObject(std::move(name), parent);
    o->AddComponent<RectTransform>()->SetStretch();
    return o;
}

GameObject* CreatePanel(GameObject* parent, std::string name, Color color) {
    GameObject* o = CreateStretched(parent, std::move(name));
    o->AddComponent<UiImage>()->color = color;
    // The group's alpha and raycast flags carry down to the children during layout, so a whole
    // panel can be faded or made to ignore the pointer in one place.
    o->AddComponent<CanvasGroup>();
    return o;
}

GameObject* CreateElement(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position) {
    GameObject* o = parent->GetScene().CreateObject(std::move(name), parent);
    o->AddComponent<RectTransform>()->SetAnchor(anchor, size, position);
    return o;
}

GameObject* CreateImage(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position, Color color) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    o->AddComponent<UiImage>()->color = color;
    return o;
}

GameObject* CreateText(GameObject* parent, std::string name, std::string text, int fontSize, Vec2 anchor, Vec2 size,
                       Vec2 position) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    auto* t = o->AddComponent<Text>();
    t->text = std::move(text);
    t->fontSize = fontSize;
    t->color = {0.1f, 0.1f, 0.1f, 1.0f};
    return o;
}

GameObject* CreateButton(GameObject* parent, std::string name, std::string label, Vec2 anchor, Vec2 size, Vec2 position) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    auto* img = o->AddComponent<UiImage>();
    img->cornerRadius = 8.0f;
    o->AddComponent<Button>();
    // The label is a child, so a pointer hit on it bubbles up to the Button on the parent.
    GameObject* t = CreateStretched(o, "Text");
    auto* text = t->AddComponent<Text>();
    text->text = std::move(label);
    // 45% of the height, truncated: a button 30 units high gets 13.5, hence size 13.
    text->fontSize = int(size.y * 0.45f);
    text->alignment = TextAnchor::MiddleCenter;
    text->color = {0.1f, 0.1f, 0.1f, 1.0f};
    text->wrap = false;
    return o;
}

GameObject* CreateSlider(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    GameObject* bg = CreateStretched(o, "Background");
    // Insets the bar by 35% of the height at both the bottom and the top, leaving the middle 30%.
    // For a height of 40 that is 14 off each side and a bar 12 high.
    bg->GetComponent<RectTransform>()->SetStretch({0.0f, size.y * 0.35f}, {0.0f, -size.y * 0.35f});
    auto* bgImg = bg->AddComponent<UiImage>();
    bgImg->color = {0.35f, 0.35f, 0.35f, 1.0f};
    // Half of the bar's 30% height, which rounds its ends fully: radius 6 on a bar 12 high.
    bgImg->cornerRadius = size.y * 0.15f;
    GameObject* area = CreateStretched(o, "Fill Area");
    // The same inset as the background, so the fill lies exactly over the bar.
    area->GetComponent<RectTransform>()->SetStretch({0.0f, size.y * 0.35f}, {0.0f, -size.y * 0.35f});
    GameObject* fill = CreateStretched(area, "Fill");
    auto* fillImg = fill->AddComponent<UiImage>();
    fillImg->color = {0.85f, 0.65f, 0.2f, 1.0f};
    fillImg->cornerRadius = size.y * 0.15f;
    // Keeps the full height of the slider, unlike the fill area, so the handle can stand taller
    // than the bar.
    GameObject* handleArea = CreateStretched(o, "Handle Slide Area");
    GameObject* handle = CreateElement(handleArea, "Handle", {0.0f, 0.5f}, {size.y, 0.0f});
    handle->GetComponent<RectTransform>()->anchorMax = {0.0f, 1.0f};
    auto* hImg = handle->AddComponent<UiImage>();
    hImg->cornerRadius = size.y * 0.5f;
    auto* slider = o->AddComponent<Slider>();
    slider->fillRect = fill->GetComponent<RectTransform>();
    slider->handleRect = handle->GetComponent<RectTransform>();
    slider->targetGraphic = hImg;
    // Reapplies the slider's current value now that both rects are assigned; run any earlier, it
    // would have no fill or handle to place.
    slider->SetValueWithoutNotify(slider->GetValue());
    return o;
}

GameObject* CreateDropdown(GameObject* parent, std::string name, std::vector<std::string> options, Vec2 anchor,
                           Vec2 size, Vec2 position) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    auto* img = o->AddComponent<UiImage>();
    img->cornerRadius = 6.0f;
    GameObject* label = CreateStretched(o, "Label");
    // Keeps the caption 10 units away from the left and right edges.
    label->GetComponent<RectTransform>()->SetStretch({10.0f, 0.0f}, {-10.0f, 0.0f});
    auto* text = label->AddComponent<Text>();
    text->fontSize = int(size.y * 0.45f);
    text->alignment = TextAnchor::MiddleLeft;
    text->color = {0.1f, 0.1f, 0.1f, 1.0f};
    text->wrap = false;
    auto* dd = o->AddComponent<Dropdown>();
    dd->options = std::move(options);
    dd->captionText = text;
    dd->itemHeight = size.y;
    // Needs options and captionText to be set already, since the caption is taken from them.
    dd->RefreshShownValue();
    return o;
}

GameObject* CreateInputField(GameObject* parent, std::string name, std::string placeholder, Vec2 anchor, Vec2 size,
                             Vec2 position) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    auto* img = o->AddComponent<UiImage>();
    img->cornerRadius = 4.0f;
    img->outlineWidth = 1.0f;
    img->outlineColor = {0.4f, 0.4f, 0.4f, 1.0f};
    GameObject* ph = CreateStretched(o, "Placeholder");
    ph->GetComponent<RectTransform>()->SetStretch({10.0f, 0.0f}, {-10.0f, 0.0f});
    auto* phText = ph->AddComponent<Text>();
    phText->text = std::move(placeholder);
    phText->fontSize = int(size.y * 0.45f);
    phText->alignment = TextAnchor::MiddleLeft;
    phText->color = {0.5f, 0.5f, 0.5f, 1.0f};
    phText->wrap = false;
    // Neither text takes raycasts, so a press on them lands on the field's own image and thereby
    // directly on the object holding the InputField.
    phText->raycastTarget = false;
    GameObject* t = CreateStretched(o, "Text");
    t->GetComponent<RectTransform>()->SetStretch({10.0f, 0.0f}, {-10.0f, 0.0f});
    auto* text = t->AddComponent<Text>();
    text->fontSize = int(size.y * 0.45f);
    text->alignment = TextAnchor::MiddleLeft;
    text->color = {0.1f, 0.1f, 0.1f, 1.0f};
    text->wrap = false;
    text->raycastTarget = false;
    auto* field = o->AddComponent<InputField>();
    field->textComponent = text;
    field->placeholder = phText;
    return o;
}

GameObject* CreateScrollList(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position) {
    GameObject* o = CreateElement(parent, std::move(name), anchor, size, position);
    o->AddComponent<UiImage>()->color = {0.0f, 0.0f, 0.0f, 0.3f};
    GameObject* view = CreateStretched(o, "Viewport");
    // Clips the viewport's descendants for drawing and for pointer hits alike, so rows scrolled
    // out of view cannot be pressed.
    view->AddComponent<RectMask>();
    GameObject* content = parent->GetScene().CreateObject("Content", view);
    auto* crt = content->AddComponent<RectTransform>();
    // Both anchors lie on the viewport's top edge and the pivot is at the top, so the content
    // spans the full width and hangs down from there. Raising sizeDelta.y extends it downwards and
    // leaves the top in place.
    crt->anchorMin = {0.0f, 1.0f};
    crt->anchorMax = {1.0f, 1.0f};
    crt->pivot = {0.5f, 1.0f};
    // Starts as high as the list itself; the caller enlarges it to fit the items.
    crt->sizeDelta = {0.0f, size.y};
    auto* sr = o->AddComponent<ScrollRect>();
    sr->viewport = view->GetComponent<RectTransform>();
    sr->content = crt;
    return o;
}

}  // namespace vx::UiBuilder
