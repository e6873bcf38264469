#pragma once
// Builders for common UI objects, for scene and template builders: each creates an object
// (under `parent`) with a RectTransform and the components of that element, with plain
// default looks that the caller can change afterwards.

#include "engine/math/Math.h"

#include <string>
#include <vector>

namespace vx {

class GameObject;
class Scene;

namespace UiBuilder {

// A screen canvas scaling against `reference` pixels.
GameObject* CreateCanvas(Scene& scene, std::string name, int sortingOrder = 0, Vec2 reference = {1920.0f, 1080.0f});
// An element stretched over its parent (an empty container; add graphics as needed).
GameObject* CreateStretched(GameObject* parent, std::string name);
// A full-size UiImage panel with a CanvasGroup.
GameObject* CreatePanel(GameObject* parent, std::string name, Color color = {0.0f, 0.0f, 0.0f, 0.6f});
// A fixed-size element anchored at `anchor` (0..1 of the parent) at `position` canvas units.
GameObject* CreateElement(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position = {0.0f, 0.0f});
GameObject* CreateImage(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position = {0.0f, 0.0f},
                        Color color = {1.0f, 1.0f, 1.0f, 1.0f});
GameObject* CreateText(GameObject* parent, std::string name, std::string text, int fontSize, Vec2 anchor, Vec2 size,
                       Vec2 position = {0.0f, 0.0f});
// UiImage + Button with a centred child Text named "Text".
GameObject* CreateButton(GameObject* parent, std::string name, std::string label, Vec2 anchor, Vec2 size,
                         Vec2 position = {0.0f, 0.0f});
// Background, "Fill Area/Fill" and "Handle Slide Area/Handle", wired into the Slider.
GameObject* CreateSlider(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position = {0.0f, 0.0f});
// UiImage + Dropdown with a child caption Text "Label".
GameObject* CreateDropdown(GameObject* parent, std::string name, std::vector<std::string> options, Vec2 anchor,
                           Vec2 size, Vec2 position = {0.0f, 0.0f});
// UiImage + InputField with child Texts "Text" and "Placeholder".
GameObject* CreateInputField(GameObject* parent, std::string name, std::string placeholder, Vec2 anchor, Vec2 size,
                             Vec2 position = {0.0f, 0.0f});
// A ScrollRect with a masked "Viewport" and a "Content" child anchored at the top; add
// items under the returned object's Content (GetTransform().Find("Viewport/Content")).
GameObject* CreateScrollList(GameObject* parent, std::string name, Vec2 anchor, Vec2 size, Vec2 position = {0.0f, 0.0f});

}  // namespace UiBuilder
}  // namespace vx
