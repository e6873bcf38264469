// Unit icons: each unit type's soldier template drawn once into a small texture.
#include "content/looks/UnitIcons.h"

#include "content/ArmyData.h"
#include "content/looks/FlagPictures.h"
#include "content/looks/Looks.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Template.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/deployment/Pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>

namespace content::looks {
namespace {

// Turns picture names into small textures by rendering a template in a short-lived scene on the
// game's own surface. A name is resolved to a unit or a scenery template, DrawTemplate frames and
// renders it, Vignette darkens the corners, and the result is kept as a texture in a static map. A
// unit's colour and grey textures are made together from one render. KeepGameState brackets the
// render so that the game's random sequence, display settings and current scene come back. A
// picture that could not be drawn stays out of the maps, so a later request tries again.
constexpr std::string_view kSuffixes[] = {"_icon_gray", "_icon", "_lightbox_gray", "_lightbox"};

// The length test has to come first: with a shorter `s` the unsigned subtraction would wrap and
// substr would throw. Equal lengths give position 0, so a string ends with itself.
bool EndsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// Keeps what drawing an icon in a scene of its own would otherwise change for the game.
class KeepGameState {
public:
    KeepGameState()
        : random_(vx::Random::Source()), scene_(vx::Scene::Current()), screenW_(vx::Camera::ScreenWidth()),
          screenH_(vx::Camera::ScreenHeight()), scale_(vx::QualitySettings::GetRenderScale()) {
        vx::QualitySettings::GetRenderResolution(resW_, resH_);
    }
    // The current scene is put back last, and only if there was one when the keeper was made.
    ~KeepGameState() {
        vx::Random::Source() = random_;
        vx::Camera::SetScreenSize(screenW_, screenH_);
        vx::QualitySettings::SetRenderResolution(resW_, resH_);
        vx::QualitySettings::SetRenderScale(scale_);
        if (scene_) scene_->MakeCurrent();
    }

private:
    // Held by value: a reference would follow the numbers drawn while the template is built, and
    // there would be nothing to restore.
    vx::RandomSource random_;
    vx::Scene* scene_;
    int screenW_, screenH_;
    float scale_;
    int resW_ = 0, resH_ = 0;
};

// A soft darkening towards the corners, so the figure stands out on the button.
void Vignette(vx::Image& img) {
    // Half the width serves both axes, which relies on the picture being square. At 128 pixels c
    // is 63.5, so pixels 0 and 127 map to -1 and 1.
    const float c = float(img.Width() - 1) * 0.5f;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            const float dx = (float(x) - c) / c, dy = (float(y) - c) / c;
            // Squared distances up to 0.35 keep full brightness. The middle of an edge (1.0) gets
            // about 0.84, and a corner (2.0) passes the clamp's upper end and gets 0.65.
            const float k = 1.0f - 0.35f * std::clamp((dx * dx + dy * dy - 0.35f) / 1.4f, 0.0f, 1.0f);
            vx::Rgba8 p = img.Get(x, y);
            p.r = uint8_t(float(p.r) * k), p.g = uint8_t(float(p.g) * k), p.b = uint8_t(float(p.b) * k), p.a = 255;
            img.Set(x, y, p);
        }
}

// Works on a copy, because UnitIcon makes the colour texture from the same picture.
vx::Image Greyed(const vx::Image& src) {
    vx::Image img = src;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x) {
            vx::Rgba8 p = img.Get(x, y);
            const float l = 0.3f * float(p.r) + 0.59f * float(p.g) + 0.11f * float(p.b);
            // Contrast is compressed as well as colour removed: black becomes 18 and white 222, so
            // the greyed icon never reaches either extreme.
            const uint8_t g = uint8_t(std::clamp(l * 0.8f + 18.0f, 0.0f, 255.0f));
            img.Set(x, y, {g, g, g, 255});
        }
    return img;
}

// Null when there is no current scene, when it has no renderer, or when that renderer has no
// surface; DrawTemplate then gives an empty picture.
vx::RenderSurface* GameSurface() {
    vx::Scene* scene = vx::Scene::Current();
    vx::Renderer* renderer = scene ? scene->GetSystem<vx::Renderer>() : nullptr;
    return renderer ? renderer->GetSurface() : nullptr;
}

}  // namespace

// At most one suffix can match a name, since "_icon_gray" does not end in "_icon", so the order of
// the table does not matter. `grey` is written only when a unit is found; callers must set it
// beforehand if they read it regardless.
std::string UnitOfPicture(std::string_view picture, bool* grey) {
    for (std::string_view suffix : kSuffixes) {
        if (!EndsWith(picture, suffix)) continue;
        const std::string id(picture.substr(0, picture.size() - suffix.size()));
        if (!ArmyData::Default().FindUnit(id)) return {};
        if (grey) *grey = EndsWith(suffix, "_gray");
        return id;
    }
    return {};
}

namespace {

// Draws a template's copy into a picture: turned by `yaw`, framed by `frame` (given the
// drawn bounds: the centre and radius to fit), seen from `from` (a direction towards the camera).
vx::Image DrawTemplate(const vx::Template& tmpl, float yaw, vx::Vec3 from,
                       const std::function<void(vx::Vec3 mn, vx::Vec3 mx, vx::Vec3& centre, float& radius)>& frame) {
    // Fetched while the game's scene is still the current one, before the icon's scene is made.
    vx::RenderSurface* surface = GameSurface();
    if (!surface || !tmpl.IsValid()) return {};
    // Declared outside the inner block so that it outlives the icon's scene: on every return the
    // scene is destroyed first and the game's state is restored after it.
    const KeepGameState keep;
    vx::Image picture;
    {
        vx::Scene scene("Icon");
        vx::Renderer& renderer = scene.GetOrCreateSystem<vx::Renderer>();
        renderer.AttachSurface(surface);
        renderer.SetOffscreenTarget(kUnitIconSize, kUnitIconSize);
        // The game's own resolution and scale must not affect the icon's size or sharpness; `keep`
        // puts them back.
        vx::QualitySettings::SetRenderResolution(0, 0);
        vx::QualitySettings::SetRenderScale(1.0f);
        vx::RenderSettings& look = renderer.Settings();
        look.ambientColor = {0.5f, 0.52f, 0.58f, 1.0f};
        look.fog = false;
        vx::GameObject* sun = scene.CreateObject("Sun");
        sun->GetTransform().SetRotation(vx::LookRotation(vx::Normalize(vx::Vec3(0.55f, -0.6f, 0.6f))));
        vx::Light* light = sun->AddComponent<vx::Light>();
        light->color = {1.0f, 0.96f, 0.88f, 1.0f};
        light->shadows = false;

        vx::GameObject* object = vx::Instantiate(scene, tmpl, vx::Vec3(0.0f), vx::Euler(0.0f, yaw, 0.0f));
        if (!object) return {};
        // The first mesh that counts seeds the box. Starting from the zero vectors instead would
        // stretch the box to the origin for a template that lies away from it.
        bool any = false;
        vx::Vec3 mn(0.0f), mx(0.0f);
        for (vx::MeshRenderer* r : object->GetComponentsInChildren<vx::MeshRenderer>()) {
            if (!r->visible || !r->mesh || r->mesh->Empty()) continue;
            const vx::Bounds b = r->GetWorldBounds();
            mn = any ? glm::min(mn, b.Min()) : b.Min();
            mx = any ? glm::max(mx, b.Max()) : b.Max();
            any = true;
        }
        if (!any) return {};
        vx::Vec3 centre = (mn + mx) * 0.5f;
        // Half the longest side of the box, a default that `frame` may replace together with the
        // centre.
        float radius = std::max({mx.x - mn.x, mx.y - mn.y, mx.z - mn.z}) * 0.5f;
        frame(mn, mx, centre, radius);

        vx::GameObject* cameraObject = scene.CreateObject("IconCamera");
        vx::Camera* camera = cameraObject->AddComponent<vx::Camera>();
        camera->fieldOfView = 24.0f;
        camera->nearClipPlane = 0.1f;
        camera->farClipPlane = 200.0f;
        camera->clearFlags = vx::CameraClear::SolidColor;
        camera->backgroundColor = {0.83f, 0.77f, 0.63f, 1.0f};
        from = vx::Normalize(from);
        // The distance at which `radius` fills half the 24 degree view, plus 2 percent of margin.
        // A radius of 0.95 gives 0.95 / tan(12°) * 1.02, about 4.56.
        const float distance = radius / std::tan(camera->fieldOfView * 0.5f * vx::kDeg2Rad) * 1.02f;
        cameraObject->GetTransform().SetPositionAndRotation(centre + from * distance, vx::LookRotation(-from));
        if (!renderer.Render()) return {};
        picture = renderer.ReadLastFrame();
        renderer.AttachSurface(nullptr);
    }
    if (!picture.Empty()) Vignette(picture);
    return picture;
}

// The scenery template behind an icon picture name: "Scenery_Oak_icon" names "Scenery_Oak".
std::string SceneryOfPicture(std::string_view picture) {
    constexpr std::string_view kIcon = "_icon";
    if (picture.rfind("Scenery_", 0) != 0 || !EndsWith(picture, kIcon)) return {};
    std::string name(picture.substr(0, picture.size() - kIcon.size()));
    return vx::TemplateRegistry::Find(name) ? name : std::string();
}

// Icons are kept by template name. A kept handle is checked before use, so a texture that is no
// longer valid is drawn again and its entry overwritten.
vx::TextureHandle SceneryIcon(const std::string& templateName) {
    static std::map<std::string, vx::TextureHandle, std::less<>> icons;
    if (auto it = icons.find(templateName); it != icons.end() && vx::Renderer::IsTextureValid(it->second)) return it->second;
    // The camera looks down more steeply than for units (0.45 up for 1 back), and the radius is
    // cut by 8 percent to bring the object closer.
    const vx::Image picture = DrawTemplate(vx::Template(templateName), 200.0f, vx::Vec3(0.0f, 0.45f, -1.0f),
                                           [](vx::Vec3, vx::Vec3, vx::Vec3&, float& radius) { radius *= 0.92f; });
    if (picture.Empty()) return {};
    vx::TextureDef def;
    def.filter = vx::TextureFilter::Trilinear;
    return icons[templateName] = vx::Renderer::CreateTexture(picture, def);
}

}  // namespace

vx::Image DrawUnitIcon(std::string_view unitId) {
    const Ranks* unit = ArmyData::Default().FindUnit(unitId);
    if (!unit) return {};
    // Facing the camera, turned a little to show the side he carries his shield on. A man is
    // shown from the knees up, his weapon reaching out of the picture; a crew with its engine is
    // shown whole.
    const bool machine = LookOfUnit(unitId).machine != Machine::None;
    // The camera stands on the -Z side, so a yaw of 180 would turn a figure that faces +Z straight
    // towards it; 155 leaves it 25 degrees off.
    return DrawTemplate(unit->_TemplateSoldiersRank, 155.0f, vx::Vec3(0.0f, 0.22f, -1.0f),
                        [machine](vx::Vec3 mn, vx::Vec3 mx, vx::Vec3& centre, float& radius) {
                            if (machine) return;
                            // Only the height between 0.55 and 2.45 is framed, and the width is
                            // ignored. A man whose bounds run from 0 to 3 gets the centre at 1.5
                            // and a radius of 0.95, so a long raised spear does not shrink him.
                            const float top = std::min(mx.y, 2.45f), bottom = std::max(mn.y, 0.55f);
                            centre = vx::Vec3(0.0f, (top + bottom) * 0.5f, 0.0f);
                            radius = (top - bottom) * 0.5f;
                        });
}

// Only the colour handle is checked for validity, as it stands for the pair: both textures are
// made in the same call. The transparent comparator lets the map be searched by string_view
// without building a string.
vx::TextureHandle UnitIcon(std::string_view unitId, bool grey) {
    static std::map<std::string, std::pair<vx::TextureHandle, vx::TextureHandle>, std::less<>> icons;
    if (auto it = icons.find(unitId); it != icons.end() && vx::Renderer::IsTextureValid(it->second.first))
        return grey ? it->second.second : it->second.first;
    const vx::Image picture = DrawUnitIcon(unitId);
    if (picture.Empty()) return {};  // not kept: a later call with a window may draw it
    vx::TextureDef def;
    def.filter = vx::TextureFilter::Trilinear;
    auto& entry = icons[std::string(unitId)];
    entry.first = vx::Renderer::CreateTexture(picture, def);
    entry.second = vx::Renderer::CreateTexture(Greyed(picture), def);
    return grey ? entry.second : entry.first;
}

// Flags are tried first, then units, then scenery. Once a name resolves to a unit the answer is
// final: if its icon cannot be drawn the source returns false without trying scenery.
void UseUnitIconPictures() {
    pictures::SetPictureSource([](const std::string& picture, pictures::DrawnPicture& out) {
        if (vx::TextureHandle flag = FlagTexture(picture)) {
            out.texture = flag;
            return true;
        }
        bool grey = false;
        const std::string unit = UnitOfPicture(picture, &grey);
        if (!unit.empty()) {
            out.texture = UnitIcon(unit, grey);
            return bool(out.texture);
        }
        const std::string scenery = SceneryOfPicture(picture);
        if (scenery.empty()) return false;
        out.texture = SceneryIcon(scenery);
        return bool(out.texture);
    });
}

}  // namespace content::looks
