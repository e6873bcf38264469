#pragma once
// Grass that follows the paint: on a map whose grass grows from its ground, the density of
// grass layer 0 in a detail cell is six tufts times the weight of paint layer 1 (lush grass)
// under the cell, cut toward zero (weight 1 gives 6, 0.5 gives 3, 0.16 gives none). The other
// grass layers are left as they are.
//
// The paint is read at the detail cell's own place: detail cell (x, z) of a d x d grid reads
// the alpha cell under its centre, so with equal resolutions cell (x, z) reads cell (x, z).
// The scene dressing, the terrain setter (at start, after a stroke, undo and redo) and the
// terrain file's import all grow the grass through this one function.

#include "engine/platform/Status.h"
#include "engine/terrain/TerrainData.h"

namespace Groundwright {

inline constexpr int kGrassPerLushCell = 6;
inline constexpr int kGrassPaintLayer = 1;   // the paint layer the grass follows
inline constexpr int kGrassDetailLayer = 0;  // the grass layer it grows

// Tufts for one weight of paint layer 1 (weights outside 0..1 count as 0 or 1).
int GrassDensityOfWeight(float weight);

// Grows grass layer 0 of `data` from its paint over the detail cells of `cells` (clipped to
// width x height cells from (0, 0) and to the detail grid); writes only the cells whose
// density changes, as one block. An empty block means every cell. Fails, writing nothing,
// when the data has fewer than two paint layers, no grass layer, or an alpha map smaller than
// its detail grid. `changed` (optional) gets the block written (empty when nothing changed).
vx::Status GrowGrassFromPaint(vx::TerrainData& data, int width, int height, vx::GridBlock cells = {},
                              vx::GridBlock* changed = nullptr);

// The detail cells that read the alpha cells of `alphaCells` (a little wider, never narrower).
vx::GridBlock DetailCellsOverPaint(const vx::TerrainData& data, vx::GridBlock alphaCells);

}  // namespace Groundwright
