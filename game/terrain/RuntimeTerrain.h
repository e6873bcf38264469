#pragma once
// RuntimeTerrain: the core of the run-time terrain editor. It owns a grid of square terrain
// patches (children of its object), turns a pointer position into one brush application and
// applies it in one of seven modes. An application that reaches across a patch edge is applied
// to every patch the brush rectangle overlaps (the hit patch, then its eight surroundings), so
// neighbouring patches stay seamless.
//
// Geometry: a patch stands at (posX, 0, posZ) with size (S, S, S); its height footprint is the
// rectangle (pos.x, pos.z, res, res) in samples, so two neighbours share one row or column of
// samples. The core's own patches have one world unit per sample; a taken-over terrain whose
// samples lie farther apart is measured in its own samples (the brush then covers more ground),
// and its paint in its own alpha cells. Brush weights come from a brush image resampled (trilinear) to
// brush size x brush size; weight = grayscale / 255 with the grayscale in 0..1.
//
// Height writes are delayed (TerrainData::SetHeightsDelayed): the patch's collider and change
// counter follow once per frame or physics step, so an application costs its window, not the
// patch.
//
// Events: OnTerrainModificationStart fires the first time a patch is touched after the last
// ClearModifiedData, before it changes (the undo history records the patch then);
// OnTerrainCreated after each patch is made; OnGroundChanged at ClearModifiedData (the end of a
// stroke) with the world x-z rectangle whose heights the applications since the last
// ClearModifiedData changed, when they changed any. Every patch counts as walkable ground for
// the navigation mesh (it carries a source tag).
//
// The brush grid, brush rectangle, camera, ray and hit are shared by all instances: one editor
// works at a time. All calls come from the main loop.

#include "engine/core/Behaviour.h"
#include "engine/core/Handle.h"
#include "engine/math/Math.h"
#include "engine/render/Image.h"
#include "engine/terrain/TerrainData.h"
#include "game/terrain/TerrainEvent.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {
class Camera;
class GameObject;
class Terrain;
}  // namespace vx

namespace Groundwright {

enum class BrushMode : int32_t {
    RAISE = 0,
    LOWER = 1,
    FLATTEN = 2,
    SMOOTH = 3,
    PAINT_TEXTURE = 4,
    PAINT_OBJECT = 5,
    REMOVE_OBJECT = 6,
};

// Patch edge length in world units.
enum class TerrainSize : int32_t { Size128 = 128, Size256 = 256, Size512 = 512, Size1024 = 1024 };

struct Constants {
    static constexpr int32_t MAX_UNDO = 100;
    static constexpr float MAX_BRUSH_STRENGTH = 1.0f;
    static constexpr int32_t PAINT_STROKE_MULTIPLIER = 80;
    static constexpr float RAISE_OR_LOWER_STROKE_MULTIPLIER = 1.0f;
    static constexpr float TREE_SPACE_MULTIPLIER = 500.0f;
    static constexpr const char* SAVE_FILE_EXTENSION = "RUNTIMEMAP";
    // The persistent data directory, taken on first use.
    static const std::string& SAVE_FILE_DIRECTORY();
    // "*." + SAVE_FILE_EXTENSION.
    static const std::string& SAVE_FILE_SEARCH_PATTERN();
};

// The editor's starting values, authored with the content; the core only reads it.
struct GlobalSettings {
    TerrainSize size = TerrainSize::Size128;
    int32_t startColumnCount = 1;
    int32_t startRowCount = 1;
    float defaultTerrainHeight = 0.0f;
    int32_t brushSizeMin = 1, brushSizeMax = 128;
    int32_t brushSizeDefault = 16;
    float brushStrengthDefault = 0.5f;
    float flattenHeightMin = 0.0f, flattenHeightMax = 128.0f;
    float flattenHeightDefault = 0.0f;
    std::vector<vx::TerrainLayer> paintLayers;  // each layer's diffuse texture is its thumbnail
    std::vector<vx::Image> brushTextures;       // grayscale is the brush weight
    float randomObjectHeightMin = 1.0f, randomObjectHeightMax = 1.0f;
    float randomObjectWidthMin = 1.0f, randomObjectWidthtMax = 1.0f;
    std::vector<std::string> objectTemplates;   // one tree prototype each
    std::string saveFolderPath = "Groundwright/Thumbnails/";
    std::vector<vx::Image> objectThumbnails;

    // objectThumbnails[index], or nullptr when index is outside the array.
    const vx::Image* GetThumbnailAtIndex(int index) const;
};

struct TerrainFileData;

class RuntimeTerrain : public vx::Behaviour {
public:
    GlobalSettings* settings = nullptr;  // must be set before Init
    uint32_t raycastMask = 0xFFFFFFFFu;   // what the pointer's ray may hit (the ground's layers)

    TerrainEvent<vx::TerrainData*> OnTerrainModificationStart;
    TerrainEvent<vx::Terrain*> OnTerrainCreated;
    TerrainEvent<vx::Rect> OnGroundChanged;

    // Prepares the core from the settings; creates no patch. False (with a log line) without
    // settings.
    bool Init(vx::Camera* cam);
    // Replaces the grid by columCount x rowCount new flat patches, column by column.
    void CreateGrid(int columCount, int rowCount);
    vx::Terrain* CreateTerrain(float posX, float posZ);
    vx::Terrain* CreateTerrainInternal(std::shared_ptr<vx::TerrainData> terrainData, float posX, float posZ);
    // Destroys every patch the core made (a taken-over terrain only leaves the grid) and clears
    // the undo history.
    void Clear();
    // Edits a terrain the scene already has (a map's ground) as one more patch of the grid; the
    // core does not destroy it.
    void AdoptTerrain(vx::Terrain* terrain);

    // One application at the pointer: ray from the camera, against the scene's colliders.
    void UseBrushAtPointerPosition();
    // One application on `terrain` at the world point.
    void UseBrush(vx::Terrain* terrain, vx::Vec3 worldPosition);

    void SetBrushSize(int32_t value);
    void SetBrushIndex(int index);
    void SetFlattenHeight(float value);
    void SetBrushStrength(float value) { _brushStrength = value; }
    void SetPaintLayerIndex(int index) { _paintLayerIndex = index; }
    void SetObjectIndex(int index) { _objectIndex = index; }
    void SetObjectDensity(float density) { _objectDensity = density; }
    void SetMode(BrushMode mode) { _brushMode = mode; }
    void SetTerrainSize(TerrainSize size) { _terrainSize = static_cast<int32_t>(size); }
    void SetInitialHeight(float height) { _terrainInitialHeight = height; }
    void SetTarget(vx::Terrain* terrain);

    const std::vector<vx::Terrain*>& Terrains() const { return _terrains; }
    BrushMode GetBrushMode() const { return _brushMode; }
    int32_t BrushSize() const { return _brushSize; }
    int BrushIndex() const { return _brushIndex; }
    int PaintLayerIndex() const { return _paintLayerIndex; }
    int ObjectIndex() const { return _objectIndex; }
    float FlattenHeight() const { return _flattenHeight; }  // normalised 0..1
    int32_t PatchSize() const { return _terrainSize; }
    float BrushStrength() const { return _brushStrength; }

    std::vector<vx::TerrainData*> GetModifiedTerrains() const { return _modifiedTerrains; }
    // Ends the set of modified patches; raises OnGroundChanged when heights changed.
    void ClearModifiedData();
    // The world x-z rectangle of the height changes since the last ClearModifiedData; false
    // when there were none.
    bool ModifiedArea(vx::Rect& area) const;

    // A terrain record with no terrain entries; Import only clears the grid.
    TerrainFileData Export() const;
    void Import(const TerrainFileData& file);

    // The shared brush weight grid, [a * size + b] with a the image's x.
    static const std::vector<float>& BrushWeights() { return _brush; }
    static vx::Rect BrushRect() { return _brushRect; }
    // The brush weight grid of an image resampled to n x n.
    static std::vector<float> GenerateBrush(const vx::Image& image, int n);

    void OnDestroy() override;

private:
    // Adds the patch to the modified set; the first time, raises the start event before any change.
    void Touch(vx::TerrainData* data);
    void Modify();
    void TryModifyNeighbors(vx::Terrain* hit);
    void ModifyIfOverlaps(vx::Terrain* terrain);
    void ModifyHeights();
    void ModifyPaint();
    void ModifyObject();
    void FixBordersVertical(vx::TerrainData* lower, vx::TerrainData* upper);
    void FixBordersHorizontal(vx::TerrainData* left, vx::TerrainData* right);
    void JoinCorner(vx::Terrain& patch, bool east, bool north);
    // World units between two height samples, and between two alpha cells, of a patch.
    static float SampleSpacing(const vx::Terrain& t);
    static float CellSpacing(const vx::Terrain& t);
    static vx::Rect GetRectByHeightMap(const vx::Terrain& t);
    static vx::Rect GetRectByAlphaMap(const vx::Terrain& t);
    static vx::Rect Intersect(vx::Rect a, vx::Rect b);
    static bool CanPlaceTreeAtPosition(const vx::TerrainData& data, vx::Vec3 position, float spacing);

    std::vector<vx::Terrain*> _terrains;
    std::vector<vx::Terrain*> _adopted;  // of _terrains, the ones the scene owns
    vx::Terrain* _targetTerrain = nullptr;
    float _terrainInitialHeight = 0.0f;
    int32_t _terrainSize = 128;
    std::vector<vx::Image> _brushTextures;
    int32_t _brushSize = 1;
    int _brushIndex = 0;
    float _brushStrength = 0.0f;
    BrushMode _brushMode = BrushMode::RAISE;
    float _flattenHeight = 0.0f;
    int _paintLayerIndex = 0;
    std::vector<vx::TreePrototype> _objectPrototypes;
    int _objectIndex = 0;
    float _objectDensity = 0.0f;
    float _objectHeightMin = 1, _objectHeightMax = 1, _objectWidthMin = 1, _objectWidthMax = 1;
    std::vector<vx::TerrainData*> _modifiedTerrains;  // in first-touch order, each once
    vx::Rect _modifiedArea;                           // union of height brush rectangles
    bool _hasModifiedArea = false;
    bool _initialised = false;

    static std::vector<float> _brush;
    static vx::Rect _brushRect;
    static vx::Camera* _cam;
    static vx::Ray _ray;
    static vx::Vec3 _hitPoint;
};

}  // namespace Groundwright
