#include "game/terrain/GrassFromPaint.h"

#include <algorithm>
#include <string>
#include <vector>

namespace Groundwright {

int GrassDensityOfWeight(float weight) {
    if (!(weight > 0.0f)) return 0;  // NaN too
    return std::min(static_cast<int>(static_cast<float>(kGrassPerLushCell) * weight), kGrassPerLushCell);
}

namespace {

// The alpha cell under the centre of detail cell i of d, for an alpha map of a cells (a >= d).
int AlphaCellOf(int i, int d, int a) { return static_cast<int>((2 * int64_t(i) + 1) * a / (2 * int64_t(d))); }

}  // namespace

vx::Status GrowGrassFromPaint(vx::TerrainData& data, int width, int height, vx::GridBlock cells, vx::GridBlock* changed) {
    if (changed) *changed = {};
    const int layers = data.GetAlphamapLayers();
    if (layers <= kGrassPaintLayer)
        return vx::Status::Fail("grass follows paint layer " + std::to_string(kGrassPaintLayer) + ", the terrain has " +
                                std::to_string(layers) + " paint layers");
    if (data.GetDetailLayerCount() <= kGrassDetailLayer) return vx::Status::Fail("the terrain has no grass layer to grow");
    const int d = data.GetDetailResolution(), a = data.GetAlphamapResolution();
    if (a < d)
        return vx::Status::Fail("the terrain's paint grid (" + std::to_string(a) + " cells) is smaller than its grass grid (" +
                                std::to_string(d) + " cells)");
    if (cells.Empty()) cells = {0, 0, width, height};
    const int x0 = std::max(cells.x0, 0), z0 = std::max(cells.z0, 0);
    const int x1 = std::min({cells.x1, width, d}), z1 = std::min({cells.z1, height, d});
    if (x0 >= x1 || z0 >= z1) return vx::Status::Ok();
    const int w = x1 - x0, h = z1 - z0;

    // The alpha cells the block reads: from the first cell's to the last cell's.
    const int ax0 = AlphaCellOf(x0, d, a), ax1 = AlphaCellOf(x1 - 1, d, a) + 1;
    const int az0 = AlphaCellOf(z0, d, a), az1 = AlphaCellOf(z1 - 1, d, a) + 1;
    const int aw = ax1 - ax0;
    const std::vector<float> paint = data.GetAlphamaps(ax0, az0, aw, az1 - az0);
    const std::vector<int> before = data.GetDetailLayer(x0, z0, w, h, kGrassDetailLayer);
    std::vector<int> grass(before.size());
    vx::GridBlock differ;
    for (int z = z0; z < z1; ++z) {
        const int az = AlphaCellOf(z, d, a) - az0;
        for (int x = x0; x < x1; ++x) {
            const int ax = AlphaCellOf(x, d, a) - ax0;
            const size_t i = size_t(z - z0) * size_t(w) + size_t(x - x0);
            grass[i] = GrassDensityOfWeight(paint[(size_t(az) * size_t(aw) + size_t(ax)) * size_t(layers) + kGrassPaintLayer]);
            if (grass[i] != before[i]) differ.Add({x, z, x + 1, z + 1});
        }
    }
    if (differ.Empty()) return vx::Status::Ok();
    // Only the block that changes, so whoever follows the grass redoes no more than that.
    const int dw = differ.x1 - differ.x0, dh = differ.z1 - differ.z0;
    std::vector<int> block(size_t(dw) * size_t(dh));
    for (int z = 0; z < dh; ++z)
        std::copy_n(grass.begin() + std::ptrdiff_t(size_t(differ.z0 - z0 + z) * size_t(w) + size_t(differ.x0 - x0)), dw,
                    block.begin() + std::ptrdiff_t(size_t(z) * size_t(dw)));
    data.SetDetailLayer(differ.x0, differ.z0, dw, dh, kGrassDetailLayer, block);
    if (changed) *changed = differ;
    return vx::Status::Ok();
}

vx::GridBlock DetailCellsOverPaint(const vx::TerrainData& data, vx::GridBlock alphaCells) {
    if (alphaCells.Empty()) return {};
    const int d = data.GetDetailResolution(), a = std::max(data.GetAlphamapResolution(), 1);
    // Detail cell i reads alpha cell floor((2i + 1) a / 2d): the cells from x0 d / a - 1 to
    // x1 d / a + 1 cover every reader of [x0, x1).
    auto lo = [&](int c) { return std::clamp(static_cast<int>(int64_t(c) * d / a) - 1, 0, d); };
    auto hi = [&](int c) { return std::clamp(static_cast<int>(int64_t(c) * d / a) + 1, 0, d); };
    return {lo(alphaCells.x0), lo(alphaCells.z0), hi(alphaCells.x1), hi(alphaCells.z1)};
}

}  // namespace Groundwright
