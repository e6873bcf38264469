/*
 * Moves a map's terrain between the live grids and a file record, and keeps the grass in step with
 * the paint. Saving runs from TerrainSaving through the setter's Export to the terrain file;
 * loading reads the file first and hands the record to Import, which checks it, builds a full copy
 * of the terrain data and assigns that at the end. Regrowing and importing share a note of which
 * grid the grass was last grown from and at which paint revision, so later strokes regrow just the
 * changed part.
 */
#include "game/terrain/TerrainSaving.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/platform/DataDirectory.h"
#include "engine/input/Input.h"
#include "engine/terrain/Terrain.h"
#include "game/core/SavedValues.h"
#include "game/terrain/GrassFromPaint.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/TerrainFile.h"

#include <cmath>
#include <memory>

namespace Groundwright {

TerrainSetter::TerrainSetter() = default;
TerrainSetter::~TerrainSetter() = default;

void TerrainSetter::Start() {
    // The handler captures this, so the subscription must not outlive the setter; OnDestroy ends
    // it. An id of 0 stands for no subscription.
    _restoredSubscription = CommandHistory::OnRestored().Subscribe([this](const ICommand&) { RegenerateGrassFromSplatMaps(); });
    RegenerateGrassFromSplatMaps();
}

void TerrainSetter::Update() {
    // After each stroke of the pro editing tools, the grass under the new paint.
    if (SavedValues::_IsProEditing && vx::Input::GetMouseButtonUp(0)) RegenerateGrassFromSplatMaps();
}

void TerrainSetter::OnDestroy() {
    if (_restoredSubscription != 0) CommandHistory::OnRestored().Unsubscribe(_restoredSubscription);
    _restoredSubscription = 0;
}

void TerrainSetter::RegenerateGrassFromSplatMaps() {
    const vx::TerrainData* tmpl = _DefaultTerrainTemplate.get();
    vx::Terrain* terrain = _Terrain.Get();
    vx::TerrainData* data = terrain ? terrain->GetTerrainData() : nullptr;
    if (!_IsCustomLevelVariant || !tmpl || !data) return;
    // The cells under the paint changed since the grass was last grown; all of them for another
    // grid or when the history of changes does not reach back that far.
    vx::GridBlock cells;
    vx::GridBlock paint;
    // An expired _grassData locks to null and cannot equal data, which is non-null here, so a
    // replaced grid takes the full regrowth: the call is skipped and cells keeps its default
    // value.
    if (_grassData.lock().get() == data && data->AlphamapsChangedSince(_grassPaintRevision, paint)) {
        if (paint.Empty()) return;
        cells = DetailCellsOverPaint(*data, paint);
    }
    // The grass grid takes its size from the template, while the paint is read from the live data.
    if (vx::Status st = GrowGrassFromPaint(*data, tmpl->GetDetailWidth(), tmpl->GetDetailHeight(), cells); !st) {
        if (!_grassRefused) vx::Log::Warning(GetGameObject().GetName() + ": no grass from the paint: " + st.error());
        // The flag silences repeats of the warning, not the attempts: the noted grid and revision
        // stay as they were, so the next call covers the same paint again.
        _grassRefused = true;
        return;
    }
    // Noted after the growth succeeded; noting it earlier would lose the changed cells of a failed
    // attempt.
    _grassData = terrain->GetTerrainDataPtr();
    _grassPaintRevision = data->GetAlphamapRevision();
}

TerrainFileData TerrainSetter::Export() const {
    TerrainFileData file;
    const vx::Terrain* terrain = _Terrain.Get();
    const vx::TerrainData* data = terrain ? terrain->GetTerrainData() : nullptr;
    if (!data) return file;
    TerrainSaveData entry;
    const vx::Vec3 size = data->GetSize();
    // The record holds whole units, so the casts drop any fraction: a width of 512.9 is stored as
    // 512.
    entry.mapSizeX = static_cast<int32_t>(size.x);
    entry.mapSizeY = static_cast<int32_t>(size.y);
    entry.mapSizeZ = static_cast<int32_t>(size.z);
    const int aRes = data->GetAlphamapResolution();
    entry.splatDims = {aRes, aRes, data->GetAlphamapLayers()};
    entry.splatMap = data->GetAlphamaps(0, 0, aRes, aRes);
    const int res = data->GetHeightmapResolution();
    entry.heightDims = {res, res};
    entry.heightMap = data->GetHeights(0, 0, res, res);
    if (const vx::TerrainData* tmpl = _DefaultTerrainTemplate.get()) {
        const int w = tmpl->GetDetailWidth(), h = tmpl->GetDetailHeight();
        entry.hasDetailMap = true;
        // Rows come before columns in the dimensions, so the height goes first, although
        // GetDetailLayer takes the width first.
        entry.detailDims = {h, w};
        entry.detailMap = data->GetDetailLayer(0, 0, w, h, 0);
    }
    const vx::Vec3 pos = terrain->GetPosition();
    entry.posX = pos.x;
    entry.posZ = pos.z;
    file.terrains.push_back(std::move(entry));
    return file;
}

vx::Status TerrainSetter::Import(const TerrainFileData& file) {
    vx::Terrain* terrain = _Terrain.Get();
    vx::TerrainData* data = terrain ? terrain->GetTerrainData() : nullptr;
    if (!data) return vx::Status::Fail("the map has no terrain to load into");
    if (file.terrains.empty()) return vx::Status::Fail("the terrain record holds no terrain");
    const TerrainSaveData& e = file.terrains.back();
    const int res = e.heightDims[0];
    // One less than the side must be a power of two: 513 gives 512 & 511 = 0 and passes, 500 gives
    // 499 & 498 = 498 and fails. The lower bound is needed as well, since a side of 2 gives 1 & 0
    // = 0.
    if (res != e.heightDims[1] || res < 3 || res > 4097 || ((res - 1) & (res - 2)) != 0)
        return vx::Status::Fail("the height grid is " + std::to_string(e.heightDims[0]) + " x " + std::to_string(e.heightDims[1]) +
                                ", not a square of 2^n + 1 samples");
    const int aRes = e.splatDims[0];
    // Here the side itself is the power of two: 512 & 511 = 0 passes, 513 & 512 = 512 fails.
    if (aRes != e.splatDims[1] || aRes < 16 || aRes > 4096 || (aRes & (aRes - 1)) != 0)
        return vx::Status::Fail("the paint grid is " + std::to_string(e.splatDims[0]) + " x " + std::to_string(e.splatDims[1]) +
                                ", not a square of a power of two from 16 to 4096 cells");
    if (e.splatDims[2] != data->GetAlphamapLayers())
        return vx::Status::Fail("the terrain has " + std::to_string(e.splatDims[2]) + " paint layers, this map has " +
                                std::to_string(data->GetAlphamapLayers()));
    if (e.mapSizeX <= 0 || e.mapSizeY <= 0 || e.mapSizeZ <= 0 || e.mapSizeX > 100000 || e.mapSizeY > 100000 || e.mapSizeZ > 100000)
        return vx::Status::Fail("the terrain's size " + std::to_string(e.mapSizeX) + " x " + std::to_string(e.mapSizeY) + " x " +
                                std::to_string(e.mapSizeZ) + " is out of range");
    if (!std::isfinite(e.posX) || !std::isfinite(e.posZ)) return vx::Status::Fail("the terrain's position is not a number");
    // The products are taken in size_t because a paint grid can pass the int range: 4096 x 4096
    // cells with 128 layers are 2^31 values.
    if (e.heightMap.size() != size_t(res) * size_t(res) || e.splatMap.size() != size_t(aRes) * size_t(aRes) * size_t(e.splatDims[2]))
        return vx::Status::Fail("the terrain's grids do not match their dimensions");

    // Everything fits: the grids are replaced in one assignment, so the terrain, its collider
    // and everything drawing it see one change.
    vx::TerrainData next(*data);
    // Each grid gets its resolution before its samples, so the block written matches the grid that
    // receives it.
    next.SetHeightmapResolution(res);
    next.SetSize({static_cast<float>(e.mapSizeX), static_cast<float>(e.mapSizeY), static_cast<float>(e.mapSizeZ)});
    next.SetHeights(0, 0, res, res, e.heightMap);
    next.SetAlphamapResolution(aRes);
    next.SetAlphamaps(0, 0, aRes, aRes, e.splatMap);
    if (const vx::TerrainData* tmpl = _DefaultTerrainTemplate.get()) {
        const int w = tmpl->GetDetailWidth(), h = tmpl->GetDetailHeight();
        next.SetDetailResolution(_DetailResolution > 0 ? _DetailResolution : tmpl->GetDetailResolution(),
                                 _DetailResolutionPerPatch > 0 ? _DetailResolutionPerPatch : tmpl->GetDetailResolutionPerPatch());
        next.SetDetailPrototypes(tmpl->GetDetailPrototypes());
        if (_IsCustomLevelVariant) {
            // The grass grows from the entry's paint; the file's own grass is not read back.
            if (vx::Status st = GrowGrassFromPaint(next, w, h); !st) return st;
        } else {
            for (int n = 0; n < _DetailPrototypeLayers; ++n) {
                vx::Log::Info("nacten layer travy " + std::to_string(n));
                next.SetDetailLayer(0, 0, w, h, n, tmpl->GetDetailLayer(0, 0, w, h, n));
            }
        }
        next.wavingGrassSpeed = tmpl->wavingGrassSpeed;
        next.wavingGrassStrength = tmpl->wavingGrassStrength;
        next.wavingGrassAmount = tmpl->wavingGrassAmount;
        next.wavingGrassTint = tmpl->wavingGrassTint;
    }
    // The last step that can fail is behind this point, so a refused record does not cost the user
    // the undo steps.
    CommandHistory::Clear();
    *data = next;
    // The grass now follows the new paint.
    _grassData = terrain->GetTerrainDataPtr();
    // With the new revision noted, the next regrowth does not take the imported paint for a fresh
    // change.
    _grassPaintRevision = data->GetAlphamapRevision();
    const vx::Vec3 pos = terrain->GetPosition();
    // The record has no height for the position, so the terrain keeps its own y; an equal x and z
    // skip the move.
    if (pos.x != e.posX || pos.z != e.posZ) terrain->GetTransform().SetPosition({e.posX, pos.y, e.posZ});
    return vx::Status::Ok();
}

vx::Status TerrainSaving::OnSave(const std::string& pSaveName) {
    const TerrainSetter* setter = _Terrain.Get();
    if (!setter) return vx::Status::Ok();  // a map without an editable terrain keeps no file
    std::string path;
    // The name is checked before the terrain is exported. The path serves the log line;
    // SaveTerrainFile is given the name itself.
    if (vx::Status st = TerrainFilePath(pSaveName, path); !st) return st;
    vx::Log::Info("CESTA : " + path);
    return SaveTerrainFile(vx::DataDirectory::Current(), pSaveName, setter->Export());
}

vx::Status TerrainSaving::OnLoad(const std::string& pSaveName) {
    TerrainSetter* setter = _Terrain.Get();
    if (!setter) return vx::Status::Ok();
    TerrainFileData file;
    bool found = false;
    if (vx::Status st = LoadTerrainFile(vx::DataDirectory::Current(), pSaveName, file, found); !st) return st;
    if (!found) return vx::Status::Ok();
    std::string path;
    TerrainFilePath(pSaveName, path);
    vx::Log::Info("CESTA : " + path);
    // Import's messages speak of the record alone, so the path is put in front to tell the user
    // which file was refused.
    if (vx::Status st = setter->Import(file); !st) return vx::Status::Fail(path + ": " + st.error());
    return vx::Status::Ok();
}

}  // namespace Groundwright
