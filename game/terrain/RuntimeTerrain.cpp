/*
 * Applies a brush to a grid of terrain patches and keeps the patches joined at their seams. A
 * pointer ray or a caller gives UseBrush a patch and a point; it places _brushRect in world
 * samples, and Modify then edits _targetTerrain, first the hit patch and then the neighbours the
 * brush overlaps. Touch announces a patch's data before its first change in a stroke, so undo can
 * keep the old state. Strokes add up in _modifiedTerrains and _modifiedArea until
 * ClearModifiedData ends them. Init has to run first, since it sets the sizes, the brush and the
 * camera.
 */
#include "game/terrain/RuntimeTerrain.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/input/Input.h"
#include "engine/nav/Nav.h"
#include "engine/physics/Physics.h"
#include "engine/platform/DataDirectory.h"
#include "engine/render/Camera.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/TerrainCommands.h"
#include "game/terrain/TerrainFile.h"

#include <algorithm>
#include <cmath>

namespace Groundwright {

// Static, so all instances share one brush, camera and hit point: setting up or resizing the brush
// on one core changes these for the others too.
std::vector<float> RuntimeTerrain::_brush;
vx::Rect RuntimeTerrain::_brushRect;
vx::Camera* RuntimeTerrain::_cam = nullptr;
vx::Ray RuntimeTerrain::_ray;
vx::Vec3 RuntimeTerrain::_hitPoint{0.0f};

const std::string& Constants::SAVE_FILE_DIRECTORY() {
    static const std::string dir = vx::DataDirectory::Current().Root().string();
    return dir;
}

const std::string& Constants::SAVE_FILE_SEARCH_PATTERN() {
    static const std::string pattern = std::string("*.") + SAVE_FILE_EXTENSION;
    return pattern;
}

const vx::Image* GlobalSettings::GetThumbnailAtIndex(int index) const {
    if (index < 0 || index >= static_cast<int>(objectThumbnails.size())) return nullptr;
    return &objectThumbnails[static_cast<size_t>(index)];
}

namespace {

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// Nearest integer, halves to the even neighbour (the default rounding mode).
int RoundEven(float v) { return static_cast<int>(std::nearbyint(v)); }

float MoveToward(float current, float target, float maxDelta) {
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + std::copysign(maxDelta, target - current);
}

// The part of the brush rectangle over one footprint, as a block of samples.
struct Window {
    // x0 and y0 locate the block's first sample in the patch, offX and offY the matching sample in
    // the brush. A w or h of zero or less means no overlap.
    int w = 0, h = 0, x0 = 0, y0 = 0, offX = 0, offY = 0;
};

}  // namespace

bool RuntimeTerrain::Init(vx::Camera* cam) {
    if (!settings) {
        vx::Log::Error("Settings is null. Provide a settings object before calling Init.");
        return false;
    }
    _terrains.clear();
    _modifiedTerrains.clear();
    _cam = cam;
    _terrainSize = static_cast<int32_t>(settings->size);
    _terrainInitialHeight = settings->defaultTerrainHeight;
    _paintLayerIndex = 0;
    _brushStrength = settings->brushStrengthDefault;
    _brushSize = settings->brushSizeDefault;
    _brushIndex = 0;
    _brushTextures = settings->brushTextures;
    // Heights are stored as fractions of the patch's height, which equals its size for patches
    // created here: 32 units on a patch of 128 become 0.25.
    _flattenHeight = Clamp01(settings->flattenHeightDefault / static_cast<float>(settings->size));
    // Resamples the brush, so it comes after the terrain size it is clamped to and the textures
    // and index it reads.
    SetBrushSize(_brushSize);
    _objectHeightMin = settings->randomObjectHeightMin;
    _objectHeightMax = settings->randomObjectHeightMax;
    _objectWidthMin = settings->randomObjectWidthMin;
    _objectWidthMax = settings->randomObjectWidthtMax;
    _objectPrototypes.clear();
    for (const std::string& t : settings->objectTemplates) _objectPrototypes.push_back({t, 0.0f});
    _initialised = true;
    return true;
}

std::vector<float> RuntimeTerrain::GenerateBrush(const vx::Image& image, int n) {
    std::vector<float> weights(static_cast<size_t>(n) * n, 0.0f);
    if (n <= 0) return weights;
    // An empty image resamples to nothing: the brush stays transparent black (no effect).
    const vx::Image scaled = vx::Resample(image, n, n);
    if (scaled.Empty()) return weights;
    for (int a = 0; a < n; ++a)
        for (int b = 0; b < n; ++b) {
            const vx::Rgba8 c = scaled.Get(a, b);
            const float gray = 0.299f * (c.r / 255.0f) + 0.587f * (c.g / 255.0f) + 0.114f * (c.b / 255.0f);
            // A white pixel gives 1 / 255, about 0.0039, and a black one 0; the stroke multipliers
            // work on weights of this scale. The strokes read index a as the row along z and b as
            // the column along x.
            weights[static_cast<size_t>(a) * n + b] = gray / 255.0f;
        }
    return weights;
}

void RuntimeTerrain::SetBrushSize(int32_t value) {
    // At least one sample, so the weights are never empty; the inner max keeps the range valid
    // while the terrain size is 0.
    value = std::clamp(value, 1, std::max(1, _terrainSize));
    _brushSize = value;
    static const vx::Image kNone;
    const vx::Image& image = _brushIndex >= 0 && _brushIndex < static_cast<int>(_brushTextures.size())
                                 ? _brushTextures[static_cast<size_t>(_brushIndex)]
                                 : kNone;
    _brush = GenerateBrush(image, value);
    _brushRect = {0.0f, 0.0f, static_cast<float>(value), static_cast<float>(value)};
}

void RuntimeTerrain::SetBrushIndex(int index) {
    _brushIndex = index;
    static const vx::Image kNone;
    const vx::Image& image = index >= 0 && index < static_cast<int>(_brushTextures.size())
                                 ? _brushTextures[static_cast<size_t>(index)]
                                 : kNone;
    _brush = GenerateBrush(image, _brushSize);
}

void RuntimeTerrain::SetFlattenHeight(float value) { _flattenHeight = Clamp01(value / static_cast<float>(_terrainSize)); }

void RuntimeTerrain::SetTarget(vx::Terrain* terrain) { _targetTerrain = terrain; }

// ---- the grid ------------------------------------------------------------------------------

void RuntimeTerrain::CreateGrid(int columCount, int rowCount) {
    Clear();
    // Patches lie one terrain size apart, so their edges meet: with size 128, column 1 starts at x
    // = 128.
    for (int i = 0; i < columCount; ++i)
        for (int j = 0; j < rowCount; ++j)
            CreateTerrain(static_cast<float>(i * _terrainSize), static_cast<float>(j * _terrainSize));
}

vx::Terrain* RuntimeTerrain::CreateTerrain(float posX, float posZ) {
    auto data = std::make_shared<vx::TerrainData>();
    const int s = _terrainSize;
    data->SetHeightmapResolution(s);
    data->SetAlphamapResolution(s);
    data->SetBaseMapResolution(s);
    data->SetSize(vx::Vec3(static_cast<float>(s)));
    // Read back instead of taken as s, so that the block below has as many heights as the data's
    // own grid.
    const int res = data->GetHeightmapResolution();
    data->SetHeights(0, 0, res, res,
                     std::vector<float>(static_cast<size_t>(res) * res, Clamp01(_terrainInitialHeight / static_cast<float>(s))));
    if (settings) data->SetTerrainLayers(settings->paintLayers);
    data->SetTreePrototypes(_objectPrototypes);
    return CreateTerrainInternal(std::move(data), posX, posZ);
}

vx::Terrain* RuntimeTerrain::CreateTerrainInternal(std::shared_ptr<vx::TerrainData> terrainData, float posX, float posZ) {
    vx::GameObject* o = GetScene().CreateObject("Terrain");
    o->GetTransform().SetPosition({posX, 0.0f, posZ});
    o->GetTransform().SetParent(&GetTransform(), true);
    vx::Terrain* t = o->AddComponent<vx::Terrain>(std::move(terrainData));
    o->AddComponent<vx::TerrainCollider>();
    o->AddComponent<vx::NavMeshSourceTag>();
    t->SetAllowAutoConnect(true);
    // Added before the event is raised, so a handler that counts or searches the grid finds the
    // new patch in it.
    _terrains.push_back(t);
    OnTerrainCreated.Raise(t);
    return t;
}

// Puts a patch made elsewhere under the brush. It is also listed in _adopted, which keeps Clear
// from destroying it; null and repeats are ignored, and OnTerrainCreated is not raised.
void RuntimeTerrain::AdoptTerrain(vx::Terrain* terrain) {
    if (!terrain || std::find(_terrains.begin(), _terrains.end(), terrain) != _terrains.end()) return;
    _terrains.push_back(terrain);
    _adopted.push_back(terrain);
}

// Destroys the patches created here but only forgets the adopted ones. The history goes too, since
// an undo after this would write into patches that are no longer in the grid.
void RuntimeTerrain::Clear() {
    for (vx::Terrain* t : _terrains) {
        if (std::find(_adopted.begin(), _adopted.end(), t) != _adopted.end()) continue;
        vx::GameObject& o = t->GetGameObject();
        o.SetActive(false);  // leaves the terrain system (and its neighbour links) at once
        GetScene().Destroy(&o);
    }
    _terrains.clear();
    _adopted.clear();
    _targetTerrain = nullptr;
    CommandHistory::Clear();
}

void RuntimeTerrain::OnDestroy() {
    // The patches go with this object; drop the pointers so nothing touches them later.
    _terrains.clear();
    _adopted.clear();
    _targetTerrain = nullptr;
    CommandHistory::Clear();  // its states point into the patches' data
}

TerrainFileData RuntimeTerrain::Export() const { return TerrainFileData{}; }

void RuntimeTerrain::Import(const TerrainFileData&) { Clear(); }

// ---- applications ---------------------------------------------------------------------------

void RuntimeTerrain::UseBrushAtPointerPosition() {
    if (!_cam) return;
    const vx::Vec3 pointer = vx::Input::mousePosition();
    _ray = _cam->ScreenPointToRay(vx::Vec2(pointer.x, pointer.y));
    vx::RaycastHit hit;
    if (!vx::Physics::Raycast(_ray, vx::Physics::kInfinity, raycastMask & vx::kDefaultRaycastLayers, &hit) || !hit.gameObject) return;
    vx::Terrain* patch = hit.gameObject->GetComponent<vx::Terrain>();
    if (!patch) return;
    UseBrush(patch, hit.point);
}

void RuntimeTerrain::UseBrush(vx::Terrain* terrain, vx::Vec3 worldPosition) {
    if (!terrain || !terrain->GetTerrainData()) return;
    _targetTerrain = terrain;
    _hitPoint = worldPosition;
    const float spacing = SampleSpacing(*terrain);
    // The rectangle is centred on the point in world samples, so patches can be compared in one
    // grid: at x = 50 with a spacing of 0.5 and a width of 10 it starts at 95.
    _brushRect.x = worldPosition.x / spacing - _brushRect.width * 0.5f;
    _brushRect.y = worldPosition.z / spacing - _brushRect.height * 0.5f;
    Modify();
    // Moves _targetTerrain to each neighbour it edits, which is why the hit patch is passed along
    // as an argument.
    TryModifyNeighbors(terrain);
    switch (_brushMode) {
        case BrushMode::RAISE:
        case BrushMode::LOWER:
        case BrushMode::FLATTEN:
        case BrushMode::SMOOTH: {
            // In world units (the brush rectangle is in the patch's samples).
            const vx::Rect b{_brushRect.x * spacing, _brushRect.y * spacing, _brushRect.width * spacing,
                             _brushRect.height * spacing};
            if (!_hasModifiedArea) {
                _modifiedArea = b;
                _hasModifiedArea = true;
                break;
            }
            // The area grows to the box around all applications of the stroke: {10, 10, 4, 4}
            // joined with {12, 9, 4, 4} gives {10, 9, 6, 5}.
            const float x0 = std::min(_modifiedArea.x, b.x), y0 = std::min(_modifiedArea.y, b.y);
            const float x1 = std::max(_modifiedArea.x + _modifiedArea.width, b.x + b.width);
            const float y1 = std::max(_modifiedArea.y + _modifiedArea.height, b.y + b.height);
            _modifiedArea = {x0, y0, x1 - x0, y1 - y0};
            break;
        }
        default: break;
    }
}

// Ends a stroke. The list is emptied even when no height changed, so the next stroke announces its
// patches anew; the event follows only a height stroke.
void RuntimeTerrain::ClearModifiedData() {
    _modifiedTerrains.clear();
    if (!_hasModifiedArea) return;
    const vx::Rect area = _modifiedArea;
    // Cleared before the event, so a handler that asks for the area or ends a stroke again does
    // not meet this one twice.
    _hasModifiedArea = false;
    OnGroundChanged.Raise(area);
}

bool RuntimeTerrain::ModifiedArea(vx::Rect& area) const {
    if (_hasModifiedArea) area = _modifiedArea;
    return _hasModifiedArea;
}

// Has to come before any write to a patch, so that handlers get the data as it was before the
// stroke. Further calls in the same stroke raise nothing.
void RuntimeTerrain::Touch(vx::TerrainData* data) {
    if (std::find(_modifiedTerrains.begin(), _modifiedTerrains.end(), data) != _modifiedTerrains.end()) return;
    _modifiedTerrains.push_back(data);
    OnTerrainModificationStart.Raise(data);
}

void RuntimeTerrain::Modify() {
    Touch(_targetTerrain->GetTerrainData());
    switch (_brushMode) {
        case BrushMode::RAISE:
        case BrushMode::LOWER:
        case BrushMode::FLATTEN:
        case BrushMode::SMOOTH: ModifyHeights(); break;
        case BrushMode::PAINT_OBJECT:
        case BrushMode::REMOVE_OBJECT: ModifyObject(); break;
        case BrushMode::PAINT_TEXTURE: ModifyPaint(); break;
        default: break;
    }
}

void RuntimeTerrain::TryModifyNeighbors(vx::Terrain* hit) {
    // Each of the eight surrounding patches once: the four edge neighbours, and each diagonal
    // as the neighbour of one of them.
    if (vx::Terrain* top = hit->GetTopNeighbor()) {
        ModifyIfOverlaps(top);
        ModifyIfOverlaps(top->GetLeftNeighbor());
    }
    if (vx::Terrain* right = hit->GetRightNeighbor()) {
        ModifyIfOverlaps(right);
        ModifyIfOverlaps(right->GetTopNeighbor());
    }
    if (vx::Terrain* bottom = hit->GetBottomNeighbor()) {
        ModifyIfOverlaps(bottom);
        ModifyIfOverlaps(bottom->GetRightNeighbor());
    }
    if (vx::Terrain* left = hit->GetLeftNeighbor()) {
        ModifyIfOverlaps(left);
        ModifyIfOverlaps(left->GetBottomNeighbor());
    }
}

void RuntimeTerrain::ModifyIfOverlaps(vx::Terrain* terrain) {
    if (!terrain || !terrain->GetTerrainData()) return;
    // Rectangles that only touch along an edge do not overlap.
    const vx::Rect o = Intersect(_brushRect, GetRectByHeightMap(*terrain));
    if (o.width <= 0.0f || o.height <= 0.0f) return;
    _targetTerrain = terrain;
    Modify();
}

float RuntimeTerrain::SampleSpacing(const vx::Terrain& t) {
    const vx::TerrainData* d = t.GetTerrainData();
    // A row of n samples spans n - 1 gaps: 129 samples over 128 units lie 1 unit apart. The
    // fallback of 1 keeps divisions by the spacing valid for a patch without data or size.
    const float s = d ? d->GetSize().x / static_cast<float>(d->GetHeightmapResolution() - 1) : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

float RuntimeTerrain::CellSpacing(const vx::Terrain& t) {
    const vx::TerrainData* d = t.GetTerrainData();
    // Cells fill the patch instead of marking its edges, so the divisor is the full count: 128
    // cells over 128 units are 1 unit wide.
    const float s = d ? d->GetSize().x / static_cast<float>(d->GetAlphamapResolution()) : 1.0f;
    return s > 0.0f ? s : 1.0f;
}

// The footprint in world samples. Neighbours share their edge samples: two patches of 128 units
// and 129 samples cover 0 to 129 and 128 to 257, ends excluded, and both hold sample 128.
vx::Rect RuntimeTerrain::GetRectByHeightMap(const vx::Terrain& t) {
    const vx::Vec3 pos = t.GetPosition();
    const float res = static_cast<float>(t.GetTerrainData()->GetHeightmapResolution());
    const float spacing = SampleSpacing(t);
    return {pos.x / spacing, pos.z / spacing, res, res};
}

vx::Rect RuntimeTerrain::GetRectByAlphaMap(const vx::Terrain& t) {
    const vx::Vec3 pos = t.GetPosition();
    const float res = static_cast<float>(t.GetTerrainData()->GetAlphamapResolution());
    const float spacing = CellSpacing(t);
    return {pos.x / spacing, pos.z / spacing, res, res};
}

// Rectangles that lie apart give a negative width or height, so callers test for zero or less.
vx::Rect RuntimeTerrain::Intersect(vx::Rect a, vx::Rect b) {
    const float xMin = std::max(a.x, b.x), xMax = std::min(a.x + a.width, b.x + b.width);
    const float yMin = std::max(a.y, b.y), yMax = std::min(a.y + a.height, b.y + b.height);
    return {xMin, yMin, xMax - xMin, yMax - yMin};
}

namespace {

// The brush's first sample is fixed once in world samples, and every patch takes the part of
// the brush over its footprint from it: a sample two patches share gets the same brush weight
// in both, whatever fraction the brush point has. (Rounding each patch's overlap on its own
// would let the two sides of a seam round a half differently.)
Window MapWindow(vx::Rect brush, vx::Rect footprint, int brushSize) {
    const int bx = RoundEven(brush.x), by = RoundEven(brush.y);
    const int px = RoundEven(footprint.x), pz = RoundEven(footprint.y);
    const int fw = RoundEven(footprint.width), fh = RoundEven(footprint.height);
    // A brush of 10 at x = 125.5 starts at sample 126. The patch over 0 to 129 gets w = 3, x0 =
    // 126, offX = 0, and the one over 128 to 257 gets w = 8, x0 = 0, offX = 2; sample 128 reads
    // brush column 2 in both.
    const int xs = std::max(bx, px), xe = std::min(bx + brushSize, px + fw);
    const int ys = std::max(by, pz), ye = std::min(by + brushSize, pz + fh);
    Window win;
    win.w = xe - xs;
    win.h = ye - ys;
    win.x0 = xs - px;
    win.y0 = ys - pz;
    win.offX = xs - bx;
    win.offY = ys - by;
    return win;
}

}  // namespace

void RuntimeTerrain::ModifyHeights() {
    vx::Terrain& patch = *_targetTerrain;
    vx::TerrainData& data = *patch.GetTerrainData();
    const vx::Rect r = GetRectByHeightMap(patch);
    const Window win = MapWindow(_brushRect, r, _brushSize);
    if (win.w <= 0 || win.h <= 0) return;
    const int res = data.GetHeightmapResolution();
    // Scales the raise and lower steps to the resolution: 1 at 128 samples, 0.5 at 256.
    const float k = 128.0f / static_cast<float>(res);
    const float s = _brushStrength;
    const float height = data.GetSize().y;
    std::vector<float> block = data.GetHeights(win.x0, win.y0, win.w, win.h);
    const int n = _brushSize;
    for (int i = 0; i < win.h; ++i)
        for (int j = 0; j < win.w; ++j) {
            const int a = win.offY + i, b = win.offX + j;
            const float weight = (a >= 0 && a < n && b >= 0 && b < n) ? _brush[static_cast<size_t>(a) * n + b] : 0.0f;
            float& hv = block[static_cast<size_t>(i) * win.w + j];
            switch (_brushMode) {
                case BrushMode::RAISE: hv += k * (weight * s * Constants::RAISE_OR_LOWER_STROKE_MULTIPLIER); break;
                case BrushMode::LOWER: hv -= k * (weight * s * Constants::RAISE_OR_LOWER_STROKE_MULTIPLIER); break;
                case BrushMode::FLATTEN: hv = MoveToward(hv, k * _flattenHeight, weight * s); break;
                case BrushMode::SMOOTH: {
                    const int x = win.x0 + j, y = win.y0 + i;
                    // GetHeight gives world units, hence the division by the patch height to
                    // compare with the stored fractions. The four neighbours come from the data
                    // and not from block, so heights already smoothed in this pass do not affect
                    // the rest.
                    const float avg = (data.GetHeight(x - 1, y) + data.GetHeight(x + 1, y) + data.GetHeight(x, y - 1) +
                                       data.GetHeight(x, y + 1)) /
                                      height * 0.25f;
                    hv = MoveToward(hv, avg, weight * s);
                    break;
                }
                default: break;
            }
        }
    data.SetHeightsDelayed(win.x0, win.y0, win.w, win.h, block);
    // In the other modes both copies of a shared sample get the same weight and, between patches
    // of equal resolution, the same change. Smoothing takes its mean from one patch's own data, so
    // the two copies drift apart and the borders have to be joined again.
    if (_brushMode != BrushMode::SMOOTH) return;
    // Only borders that the window reached are joined; they are read from the data, so the write
    // above has to come first.
    if (win.y0 + win.h >= res)
        if (vx::Terrain* top = patch.GetTopNeighbor()) FixBordersVertical(&data, top->GetTerrainData());
    if (win.y0 == 0)
        if (vx::Terrain* bottom = patch.GetBottomNeighbor()) FixBordersVertical(bottom->GetTerrainData(), &data);
    if (win.x0 == 0)
        if (vx::Terrain* left = patch.GetLeftNeighbor()) FixBordersHorizontal(left->GetTerrainData(), &data);
    if (win.x0 + win.w >= res)
        if (vx::Terrain* right = patch.GetRightNeighbor()) FixBordersHorizontal(&data, right->GetTerrainData());
    // A corner sample is shared by up to four patches; joining the seams pair by pair leaves
    // them apart, so each corner the window reached takes the mean of all of them.
    const bool low = win.y0 == 0, high = win.y0 + win.h >= res, west = win.x0 == 0, east = win.x0 + win.w >= res;
    if (west && low) JoinCorner(patch, false, false);
    if (east && low) JoinCorner(patch, true, false);
    if (west && high) JoinCorner(patch, false, true);
    if (east && high) JoinCorner(patch, true, true);
}

void RuntimeTerrain::JoinCorner(vx::Terrain& patch, bool east, bool north) {
    vx::Terrain* side = east ? patch.GetRightNeighbor() : patch.GetLeftNeighbor();
    vx::Terrain* vertical = north ? patch.GetTopNeighbor() : patch.GetBottomNeighbor();
    vx::Terrain* diagonal = nullptr;
    // Either route may be missing: at a north-east corner the diagonal is looked up through the
    // right patch, then through the top one.
    if (side) diagonal = north ? side->GetTopNeighbor() : side->GetBottomNeighbor();
    if (!diagonal && vertical) diagonal = east ? vertical->GetRightNeighbor() : vertical->GetLeftNeighbor();
    struct Sample {
        vx::TerrainData* data;
        int x, z;
    };
    std::vector<Sample> samples;
    auto add = [&](vx::Terrain* t, bool atEast, bool atNorth) {
        if (!t || !t->GetTerrainData()) return;
        vx::TerrainData* d = t->GetTerrainData();
        const int e = d->GetHeightmapResolution() - 1;
        samples.push_back({d, atEast ? e : 0, atNorth ? e : 0});
    };
    // One point is a different corner in each patch: the north-east corner here is north-west in
    // the right patch, south-east in the top one and south-west in the diagonal.
    add(&patch, east, north);
    add(side, !east, north);
    add(vertical, east, !north);
    add(diagonal, !east, !north);
    if (samples.size() < 2) return;
    float sum = 0.0f;
    for (const Sample& s : samples) sum += s.data->GetHeights(s.x, s.z, 1, 1)[0];
    const float mean = sum / static_cast<float>(samples.size());
    for (const Sample& s : samples) {
        // A copy that already has the mean is left out, which spares its patch an entry in the
        // stroke: of 0.25, 0.5, 0.5 and 0.75 only the first and last are written.
        if (s.data->GetHeights(s.x, s.z, 1, 1)[0] == mean) continue;
        Touch(s.data);
        s.data->SetHeightsDelayed(s.x, s.z, 1, 1, &mean);
    }
}

void RuntimeTerrain::FixBordersVertical(vx::TerrainData* lower, vx::TerrainData* upper) {
    if (!lower || !upper) return;
    // The neighbour may not have been reached by this application yet: record it before it
    // changes, so that undo restores it too.
    Touch(lower);
    Touch(upper);
    // One count serves both patches, so they need the same number of samples along the seam.
    const int n = _targetTerrain->GetTerrainData()->GetHeightmapResolution();
    std::vector<float> top = lower->GetHeights(0, lower->GetHeightmapResolution() - 1, n, 1);
    std::vector<float> bottom = upper->GetHeights(0, 0, n, 1);
    for (int i = 0; i < n; ++i) top[static_cast<size_t>(i)] = bottom[static_cast<size_t>(i)] =
                                    (top[static_cast<size_t>(i)] + bottom[static_cast<size_t>(i)]) * 0.5f;
    lower->SetHeightsDelayed(0, lower->GetHeightmapResolution() - 1, n, 1, top);
    upper->SetHeightsDelayed(0, 0, n, 1, bottom);
}

void RuntimeTerrain::FixBordersHorizontal(vx::TerrainData* left, vx::TerrainData* right) {
    if (!left || !right) return;
    Touch(left);
    Touch(right);
    const int n = _targetTerrain->GetTerrainData()->GetHeightmapResolution();
    // The same join for a west-east seam: a block one sample wide holds the left patch's last
    // column, another the right patch's first.
    std::vector<float> last = left->GetHeights(left->GetHeightmapResolution() - 1, 0, 1, n);
    std::vector<float> first = right->GetHeights(0, 0, 1, n);
    for (int i = 0; i < n; ++i) last[static_cast<size_t>(i)] = first[static_cast<size_t>(i)] =
                                    (last[static_cast<size_t>(i)] + first[static_cast<size_t>(i)]) * 0.5f;
    left->SetHeightsDelayed(left->GetHeightmapResolution() - 1, 0, 1, n, last);
    right->SetHeightsDelayed(0, 0, 1, n, first);
}

void RuntimeTerrain::ModifyPaint() {
    if (_brushMode != BrushMode::PAINT_TEXTURE) return;
    vx::Terrain& patch = *_targetTerrain;
    vx::TerrainData& data = *patch.GetTerrainData();
    const vx::Rect r = GetRectByAlphaMap(patch);
    // The brush's centre in the patch's alpha cells (the same place as in its height samples
    // when both have one world unit each).
    vx::Rect brush = _brushRect;
    const float toCells = SampleSpacing(patch) / CellSpacing(patch);
    if (toCells != 1.0f) {
        // The centre is scaled, the width is not: a brush of 10 at 45 has its centre at 50, and
        // with two cells per sample it starts at 95 and is still 10 cells wide.
        brush.x = (_brushRect.x + _brushRect.width * 0.5f) * toCells - _brushRect.width * 0.5f;
        brush.y = (_brushRect.y + _brushRect.height * 0.5f) * toCells - _brushRect.height * 0.5f;
    }
    Window win = MapWindow(brush, r, _brushSize);
    const int aRes = data.GetAlphamapResolution();
    win.w = std::max(win.w, 0);
    win.h = std::max(win.h, 0);
    win.x0 = std::clamp(win.x0, 0, aRes);
    win.y0 = std::clamp(win.y0, 0, aRes);
    const int layers = data.GetAlphamapLayers();
    if (win.w == 0 || win.h == 0 || layers == 0 || _paintLayerIndex < 0 || _paintLayerIndex >= layers) return;
    std::vector<float> block = data.GetAlphamaps(win.x0, win.y0, win.w, win.h);
    const int n = _brushSize;
    const float amount = _brushStrength * static_cast<float>(Constants::PAINT_STROKE_MULTIPLIER);
    for (int i = 0; i < win.h; ++i)
        for (int j = 0; j < win.w; ++j) {
            const int a = win.offY + i, b = win.offX + j;
            const float weight = (a >= 0 && a < n && b >= 0 && b < n) ? _brush[static_cast<size_t>(a) * n + b] : 0.0f;
            // Paint is stored cell by cell with a cell's layer weights side by side, so the layer
            // count is the stride.
            float* cell = &block[(static_cast<size_t>(i) * win.w + j) * layers];
            cell[_paintLayerIndex] += weight * amount;
            float sum = 0.0f;
            for (int l = 0; l < layers; ++l) sum += cell[l];
            if (sum <= 0.0f) continue;  // a cell of no weight at all stays as it is
            // The weights sum to 1 again, so painting one layer thins out the others: {1, 0} with
            // 0.25 added to the second gives {1, 0.25} and then {0.8, 0.2}.
            for (int l = 0; l < layers; ++l) cell[l] /= sum;
        }
    data.SetAlphamaps(win.x0, win.y0, win.w, win.h, block);
}

// Position and spacing are in fractions of the patch, not world units, and height counts in the
// distance too. The search looks at the objects in turn until one is too near.
bool RuntimeTerrain::CanPlaceTreeAtPosition(const vx::TerrainData& data, vx::Vec3 position, float spacing) {
    for (const vx::TreeInstance& t : data.GetTreeInstances())
        if (vx::Length(t.position - position) < spacing) return false;
    return true;
}

void RuntimeTerrain::ModifyObject() {
    vx::Terrain& patch = *_targetTerrain;
    vx::TerrainData& data = *patch.GetTerrainData();
    const vx::Vec3 p = _hitPoint;
    const vx::Vec3 pos = patch.GetPosition();
    const vx::Vec3 size = data.GetSize();
    const float brush = static_cast<float>(_brushSize);
    if (_brushMode == BrushMode::PAINT_OBJECT) {
        vx::Vec2 u;
        // Draws from the square until the point falls in the unit circle, which spreads the spots
        // evenly over a round brush.
        do {
            u = vx::Vec2(vx::Random::Range(-1.0f, 1.0f), vx::Random::Range(-1.0f, 1.0f));
        } while (u.x * u.x + u.y * u.y > 1.0f);
        const float nx = u.x * 0.5f * (brush / size.x) + (p.x - pos.x) / size.x;
        const float nz = u.y * 0.5f * (brush / size.z) + (p.z - pos.z) / size.z;
        // Each patch under the brush makes its own draw around the same hit point, so a spot
        // beyond this patch is simply dropped.
        if (nz > 1.0f || nx < 0.0f || nx > 1.0f || nz < 0.0f) return;
        const float ny = (p.y - pos.y) / size.y;
        // Strength 0 makes the spacing infinite: only a patch with no object gets one.
        const float spacing = 1.0f / (_brushStrength * Constants::TREE_SPACE_MULTIPLIER);
        if (!CanPlaceTreeAtPosition(data, {nx, ny, nz}, spacing)) return;
        vx::TreeInstance tree;
        tree.position = {nx, ny, nz};
        tree.widthScale = vx::Random::Range(_objectWidthMin, _objectWidthMax);
        tree.heightScale = vx::Random::Range(_objectHeightMin, _objectHeightMax);
        tree.rotation = vx::Random::Range(0.0f, 2.0f * vx::kPi);
        tree.color = tree.lightmapColor = vx::Color{1, 1, 1, 1};
        tree.prototypeIndex = _objectIndex;
        data.AddTreeInstance(tree);
        return;
    }
    if (_brushMode == BrushMode::REMOVE_OBJECT) {
        const float res = static_cast<float>(data.GetHeightmapResolution());
        const vx::Vec3 q{(p.x - pos.x) / res, (p.y - pos.y) / size.y, (p.z - pos.z) / res};
        const float radius = brush / res;
        std::vector<vx::TreeInstance> trees = data.GetTreeInstances();
        for (size_t i = 0; i < trees.size(); ++i) {
            // The first match in list order goes, not the nearest one, and an application removes
            // at most one object from each patch.
            if (vx::Length(trees[i].position - q) < radius) {
                trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(i));
                data.SetTreeInstances(std::move(trees), true);
                return;
            }
        }
    }
}

}  // namespace Groundwright
