#pragma once
// The terrain of a sandbox map kept beside its scenes.
//
// TerrainSetter sits on the map's terrain root and holds its one terrain: Export turns it into a
// file record (one entry: size, height grid, whole alpha map, and with a template terrain grass
// layer 0 over the template's detail size), Import writes a record back. The import keeps the
// terrain object (its collider, look, navigation source and the references the scene holds to
// it) and replaces its grids, after checking the whole record against the map: a record that
// does not fit changes nothing.
//
// Grass: with a template terrain (the map's ground as authored) the import takes the template's
// grass prototypes and waving-grass values. On a custom level variant the grass follows the
// paint (GrassFromPaint.h): it is grown from the entry's paint on import (the file's detailMap
// is not read back), when the setter starts, after each released stroke of the pro editing
// tools and after each undo and redo; only the cells under the changed paint are grown again.
// Otherwise the import copies the template's first _DetailPrototypeLayers grass layers.
// Without a template the import leaves the grass as it is.
//
// TerrainSaving writes and reads the terrain file of a scene name, name + "TERRAIN" + ".txt" in
// the persistent data directory (atomic writes); the sandbox calls it for each named scene and
// for the autosave ("AutoSave").

#include "engine/core/Behaviour.h"
#include "engine/platform/Status.h"

#include <cstdint>
#include <memory>
#include <string>

namespace vx {
class Terrain;
class TerrainData;
}  // namespace vx

namespace Groundwright {

struct TerrainFileData;

class TerrainSetter : public vx::Behaviour {
public:
    TerrainSetter();
    ~TerrainSetter() override;

    vx::Ref<vx::Terrain> _Terrain;  // the map's current terrain
    // The map's ground as authored (its grass size, prototypes, layers and waving grass); none:
    // imports leave the grass alone and files hold no grass.
    std::shared_ptr<const vx::TerrainData> _DefaultTerrainTemplate;
    bool _IsCustomLevelVariant = false;  // the grass follows the paint
    int32_t _DetailPrototypeLayers = 0;  // grass layers an import copies from the template otherwise
    int32_t _DetailResolution = 0;       // grass grid of an imported terrain (0: the template's)
    int32_t _DetailResolutionPerPatch = 0;  // its cells per render patch (0: the template's)

    // A record of the current terrain; an empty one without a terrain.
    TerrainFileData Export() const;
    // Writes the last entry of the record into the terrain. Fails, changing nothing, when there
    // is no terrain, no entry, or the entry's grids do not fit together or with the map's paint
    // layers (or, when the grass follows the paint, the paint grid is smaller than the grass
    // grid). Clears the undo history of the terrain editor (its steps point into the old grids).
    vx::Status Import(const TerrainFileData& file);
    // Grows grass layer 0 from paint layer 1 wherever the paint changed since the last time
    // (everywhere the first time). Only on a custom level variant with a template; a terrain
    // that cannot hold such grass is said once in the log and left as it is.
    void RegenerateGrassFromSplatMaps();

    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::weak_ptr<const vx::TerrainData> _grassData;  // the grid the grass was last grown from
    uint64_t _grassPaintRevision = 0;                 // and its paint revision then
    int _restoredSubscription = 0;
    bool _grassRefused = false;
};

class TerrainSaving : public vx::Behaviour {
public:
    vx::Ref<TerrainSetter> _Terrain;

    // Writes the terrain file of the name. Fails for a name that is no plain file name.
    vx::Status OnSave(const std::string& pSaveName);
    // Replaces the terrain by the file of the name; no file is no error and changes nothing.
    // A damaged file fails with a message naming it, and the terrain stays as it was.
    vx::Status OnLoad(const std::string& pSaveName);
};

}  // namespace Groundwright
