#pragma once
// UiLineChart: a graphic that draws series of values over a shared x range as lines of a given
// width, filling its rectangle: x from xMin (left edge) to xMax (right edge), y from 0 (bottom
// edge) to yMax (top edge). Points outside the ranges are clamped to the edges.

#include "engine/ui/Graphic.h"

#include <vector>

namespace vx {

class UiLineChart : public Graphic {
public:
    struct Series {
        std::vector<Vec2> points;  // (x, y) in chart units, in x order
        Color color{1.0f, 1.0f, 1.0f, 1.0f};
    };
    std::vector<Series> series;
    float xMin = 0.0f, xMax = 1.0f;
    float yMax = 1.0f;
    float lineWidth = 4.0f;  // canvas units

    // Where chart point `p` lands in the screen rectangle `rect` (pixels, y up).
    Vec2 ToScreen(const Rect& rect, Vec2 p) const;

    void Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) override;
};

}  // namespace vx
