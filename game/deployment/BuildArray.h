#pragma once
// BuildArray: one deployment grid. When it starts it lays out rows x columns copies of the
// slot template: row r, column c at
//     grid position + right axis * (spacing * r) + up axis * (spacing * c)
// with the grid's rotation, as children of the grid object - a grid object lying flat on the
// ground spreads its slots over the ground plane. A level may author one grid per side; the
// grid that started last is _I, which the slots' cannon footprint rule reads.

#include "engine/core/Behaviour.h"
#include "engine/core/Template.h"

#include <cstdint>
#include <map>
#include <vector>

class BuildSlot;

class BuildArray : public vx::Behaviour {
    VX_OPERATIONS(BuildArray, vx::Behaviour, VX_OP(CreateBuildArray), VX_OP(DeleteArray))

    static inline vx::Ref<BuildArray> _I;          // the grid that started last
    int32_t _ArrayWidth = 5;                       // rows, along the grid's right axis
    int32_t _ArrayHeight = 10;                     // slots per row (columns), along its up axis
    float _SpaceBetweenTiles = 1.0f;               // slot centre spacing, world units
    vx::Template _BuildSlotTemplate;               // the slot copied into every cell
    std::map<int32_t, std::vector<vx::Ref<BuildSlot>>> _BuildSlotsGrid;  // [row][column]
    bool _ArrayAutoAlligning = true;               // handed to every slot's _AutoAlligning

    // Builds every slot (nothing when _ArrayWidth <= 0).
    void CreateBuildArray();
    // Destroys every slot that still exists, row by row, and empties the grid (battle start).
    void DeleteArray();
    // The slot at [row][column], or nullptr when absent or gone.
    BuildSlot* GetSlot(int32_t row, int32_t column) const;

    // Removes the grid's own authoring picture, becomes _I and builds the slots.
    void Start() override;
    void OnDestroy() override;
};
