#pragma once
// The terrain of a sandbox map kept beside its scenes.
//
// TerrainSetter sits on the map's terrain root and holds its one terrain: Export turns it into a
// file record (one entry: size, height grid, whole alpha map; no grass), Import writes a record
// back. The import keeps the terrain object (its collider, look, navigation source and the
// references the scene holds to it) and replaces its grids, after checking the whole record
// against the map: a record that does not fit changes nothing.
//
// TerrainSaving writes and reads the terrain file of a scene name, name + "TERRAIN" + ".txt" in
// the persistent data directory (atomic writes); the sandbox calls it for each named scene and
// for the autosave ("AutoSave").

#include "engine/core/Behaviour.h"
#include "engine/platform/Status.h"

#include <string>

namespace vx {
class Terrain;
}

namespace Groundwright {

struct TerrainFileData;

class TerrainSetter : public vx::Behaviour {
public:
    vx::Ref<vx::Terrain> _Terrain;  // the map's current terrain

    // A record of the current terrain; an empty one without a terrain.
    TerrainFileData Export() const;
    // Writes the last entry of the record into the terrain. Fails, changing nothing, when there
    // is no terrain, no entry, or the entry's grids do not fit together or with the map's paint
    // layers. Clears the undo history of the terrain editor (its steps point into the old grids).
    vx::Status Import(const TerrainFileData& file);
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
