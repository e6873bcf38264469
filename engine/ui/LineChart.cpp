/*
 * Draws each series as a chain of thick segments, one polygon per pair of neighbouring points.
 * ToScreen maps chart values to pixels first, so the line width is the same in every direction
 * whatever the axis ranges.
 */
#include "engine/ui/LineChart.h"

#include <algorithm>
#include <cmath>

namespace vx {

Vec2 UiLineChart::ToScreen(const Rect& rect, Vec2 p) const {
    const float xSpan = xMax - xMin;
    // An empty or reversed range puts points on the left edge instead of dividing by zero.
    const float fx = xSpan > 0.0f ? std::clamp((p.x - xMin) / xSpan, 0.0f, 1.0f) : 0.0f;
    const float fy = yMax > 0.0f ? std::clamp(p.y / yMax, 0.0f, 1.0f) : 0.0f;
    return {rect.x + fx * rect.width, rect.y + fy * rect.height};
}

void UiLineChart::Populate(UiMeshBuilder& mesh, const Rect& rect, float alpha, Vec2 scale) {
    if (rect.width <= 0.0f || rect.height <= 0.0f) return;
    const float half = std::max(lineWidth, 0.0f) * std::min(scale.x, scale.y) * 0.5f;
    if (half <= 0.0f) return;
    const Vec2 white = UiMeshBuilder::WhiteUv();
    const std::vector<Vec2> uvs(4, white);
    for (const Series& s : series) {
        const uint32_t rgba = PackedColor(s.color, alpha);
        for (size_t i = 0; i + 1 < s.points.size(); ++i) {
            const Vec2 a = ToScreen(rect, s.points[i]), b = ToScreen(rect, s.points[i + 1]);
            const Vec2 d = b - a;
            const float length = std::sqrt(d.x * d.x + d.y * d.y);
            // Coincident points, including those clamped to the same spot, have no direction and
            // would divide by zero below.
            if (length <= 0.0f) continue;
            // A quad around the segment, lengthened by half the width at both ends so that
            // consecutive segments meet without gaps.
            const Vec2 along = d * (half / length);
            // A quarter turn to the left, which makes the corners below run counter-clockwise.
            const Vec2 side{-along.y, along.x};
            mesh.AddPolygon({}, {a - along - side, b + along - side, b + along + side, a - along + side}, uvs, rgba);
        }
    }
}

}  // namespace vx
