/*
 * Lays out a grid of slot copies when its object starts and hands them out by row and column.
 * Start publishes the grid through _I and fills _BuildSlotsGrid; the slots read both to test and
 * colour a cannon's footprint. Deleting the array destroys the slot objects and empties the map,
 * after which GetSlot returns nullptr.
 */
#include "game/deployment/BuildArray.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "game/deployment/BuildSlot.h"

#include <string>

void BuildArray::Start() {
    _I = this;
    // The picture that shows the grid in the editor is an authoring aid only.
    if (vx::MeshRenderer* picture = GetComponent<vx::MeshRenderer>()) GetScene().Destroy(picture);
    CreateBuildArray();
}

void BuildArray::OnDestroy() {
    // With several grids, destroying an earlier one must not clear _I while it refers to the grid
    // that started later.
    if (_I.Get() == this) _I = nullptr;
}

void BuildArray::CreateBuildArray() {
    if (_ArrayWidth <= 0 || !_BuildSlotTemplate.IsSet()) return;  // no rows, or nothing to copy
    const vx::Transform& t = GetTransform();
    const vx::Vec3 origin = t.GetPosition();
    const vx::Quat rotation = t.GetRotation();
    const vx::Vec3 right = t.GetRight(), up = t.GetUp();
    for (int32_t r = 0; r < _ArrayWidth; ++r) {
        std::vector<vx::Ref<BuildSlot>>& row = _BuildSlotsGrid[r];
        // Each cell starts as an empty reference, so a copy that fails leaves a gap and later
        // columns keep their index. A negative height gives an empty row.
        row.assign(static_cast<size_t>(std::max(_ArrayHeight, 0)), vx::Ref<BuildSlot>());
        for (int32_t c = 0; c < _ArrayHeight; ++c) {
            const vx::Vec3 at = origin + right * (_SpaceBetweenTiles * float(r)) + up * (_SpaceBetweenTiles * float(c));
            vx::GameObject* o = vx::Instantiate(GetScene(), _BuildSlotTemplate, at, rotation);
            if (o == nullptr) continue;
            BuildSlot* slot = o->GetComponent<BuildSlot>();
            if (slot == nullptr) {
                GetScene().Destroy(o);
                continue;
            }
            o->SetName("BuildSlot_" + std::to_string(r) + "_" + std::to_string(c));
            slot->_Column = c;
            slot->_Row = r;
            o->GetTransform().SetParent(&GetTransform(), true);
            // BuildSlot::Start reads this flag to decide whether to settle on the ground, so it
            // must be set before that runs.
            slot->_AutoAlligning = _ArrayAutoAlligning;
            row[static_cast<size_t>(c)] = slot;
        }
    }
}

void BuildArray::DeleteArray() {
    for (int32_t r = 0; r < _ArrayWidth; ++r) {
        auto it = _BuildSlotsGrid.find(r);
        if (it == _BuildSlotsGrid.end()) continue;
        for (const vx::Ref<BuildSlot>& ref : it->second)
            if (BuildSlot* slot = ref.Get()) GetScene().Destroy(&slot->GetGameObject());
    }
    _BuildSlotsGrid.clear();
}

BuildSlot* BuildArray::GetSlot(int32_t row, int32_t column) const {
    auto it = _BuildSlotsGrid.find(row);
    if (it == _BuildSlotsGrid.end() || column < 0 || column >= int32_t(it->second.size())) return nullptr;
    return it->second[static_cast<size_t>(column)].Get();
}
