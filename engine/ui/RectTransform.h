#pragma once
// RectTransform and Canvas: the layout data of UI objects and the screen-space roots that
// scale them. Layout is computed by the UiSystem for a given screen size (headless too).
//
// Layout rules
//   - A UI object's rectangle is placed in its parent's rectangle (the nearest ancestor with a
//     RectTransform, or the canvas): the anchors pick a point or a stretch of the parent
//     (0..1 on each axis), sizeDelta is added to the anchored size, and anchoredPosition moves
//     the pivot from the anchors' reference point. offsetMin/offsetMax are the same thing
//     seen as margins from the anchors (SetOffsets).
//   - Units are canvas units: screen pixels divided by the canvas scale factor. With
//     ScaleWithScreenSize a layout authored for the reference resolution keeps its proportions
//     on other screens (matchWidthOrHeight 0 follows the width, 1 the height, between: blend).
//   - The object's Transform local scale (x, y) scales its rectangle about its pivot, and all
//     of its children with it.
//   - Objects under a canvas without a RectTransform take their parent's rectangle.
//   - Screen rectangles are pixels with the origin at the bottom-left, like the overlay and
//     the input.

#include "engine/core/Behaviour.h"
#include "engine/math/Math.h"

namespace vx {

// ============================================================================================
// RectTransform
// ============================================================================================
class RectTransform : public Behaviour {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};  // canvas units
    Vec2 sizeDelta{100.0f, 100.0f};     // canvas units

    // Anchors at one point (both the same) with a size: a fixed-size element.
    void SetAnchor(Vec2 anchor, Vec2 size, Vec2 position = {0.0f, 0.0f});
    // Stretches over the parent with margins: offsetMin = (left, bottom), offsetMax =
    // (-right, -top) in canvas units.
    void SetStretch(Vec2 offsetMin = {0.0f, 0.0f}, Vec2 offsetMax = {0.0f, 0.0f});
    // The lower-left and upper-right corners relative to their anchors.
    Vec2 GetOffsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 GetOffsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1.0f) - pivot); }
    void SetOffsets(Vec2 offsetMin, Vec2 offsetMax);

    // --- results of the last layout (valid after the UiSystem laid the canvas out) ---
    // Rectangle in screen pixels, origin bottom-left (scaled and clipped by nothing).
    Rect GetScreenRect() const { return screenRect_; }
    Vec2 GetScreenCenter() const { return {screenRect_.x + screenRect_.width * 0.5f, screenRect_.y + screenRect_.height * 0.5f}; }
    // Size in the element's own canvas units (before its Transform scale).
    Vec2 GetLocalSize() const { return localSize_; }
    // Pixels per canvas unit of this element (canvas scale times the Transform scales above).
    Vec2 GetPixelScale() const { return pixelScale_; }
    // The frame count of the layout that wrote these values (-1 before any).
    int64_t GetLayoutFrame() const { return layoutFrame_; }

private:
    friend class UiSystem;
    friend class ScrollRect;
    Rect screenRect_{};
    Vec2 localSize_{0.0f};
    Vec2 pixelScale_{1.0f};
    int64_t layoutFrame_ = -1;
};

// How a canvas maps canvas units to pixels.
enum class CanvasScaleMode : uint8_t {
    ConstantPixelSize,    // scaleFactor pixels per unit
    ScaleWithScreenSize,  // follows the screen against referenceResolution
};

// ============================================================================================
// Canvas: a screen-space root. Canvases draw in ascending sortingOrder (then in the order they
// were enabled), later ones on top; a canvas inside another draws as part of its parent.
// ============================================================================================
class Canvas : public Behaviour {
public:
    int sortingOrder = 0;
    CanvasScaleMode scaleMode = CanvasScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1920.0f, 1080.0f};  // pixels the layout was authored for
    float matchWidthOrHeight = 0.5f;             // 0 = width, 1 = height, blended logarithmically
    float scaleFactor = 1.0f;                    // for ConstantPixelSize

    // Pixels per canvas unit on a screen of `screen` pixels.
    float ComputeScale(Vec2 screen) const;
    // Scale used by the last layout.
    float GetScale() const { return lastScale_; }
    // Canvas size in canvas units in the last layout.
    Vec2 GetSize() const { return lastSize_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class UiSystem;
    float lastScale_ = 1.0f;
    Vec2 lastSize_{0.0f};
    bool registered_ = false;
};

// ============================================================================================
// CanvasGroup: opacity and interaction switches for a whole subtree. Alpha multiplies down
// the hierarchy (a group's children fade with it); interactable false disables every
// Selectable below; blocksRaycasts false lets pointer events pass through the subtree.
// A group at alpha 0 still blocks the pointer unless blocksRaycasts is false.
// ignoreParentGroups starts a fresh product at this group.
// ============================================================================================
class CanvasGroup : public Behaviour {
public:
    float alpha = 1.0f;  // 0..1 (clamped when used)
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    // Product of the alphas of this group and the enabled groups above it (up to the first
    // that ignores its parents).
    float GetEffectiveAlpha() const;
};

// Marks an object whose rectangle clips the drawing and the pointer hits of its descendants
// (the viewport of a scrolling list).
class RectMask : public Behaviour {};

}  // namespace vx
