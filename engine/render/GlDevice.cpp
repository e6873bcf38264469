// The GL ES 3.0 side of the renderer: shaders, GPU copies of meshes and textures, render
// targets, and the passes of one frame. Everything here runs on the main thread with the
// surface's context current.
#include "engine/render/internal/GlDevice.h"

#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/internal/TerrainDraw.h"
#include "engine/render/internal/TextureStore.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>

namespace vx::detail {

namespace {

// ---------------------------------------------------------------------------------------------
// shaders
// ---------------------------------------------------------------------------------------------
const char* kFogGlsl = R"(
uniform vec4 uFogColor;
uniform vec4 uFogParams;  // x mode (0 off, 1 linear, 2 exp, 3 exp2), y density, z start, w end
float FogFactor(float d) {
    if (uFogParams.x < 0.5) return 1.0;
    if (uFogParams.x < 1.5) return clamp((uFogParams.w - d) / max(uFogParams.w - uFogParams.z, 1e-4), 0.0, 1.0);
    if (uFogParams.x < 2.5) return clamp(exp(-uFogParams.y * d), 0.0, 1.0);
    float k = uFogParams.y * d;
    return clamp(exp(-k * k), 0.0, 1.0);
}
)";

// Transforms a vertex by its per-instance matrix, rebuilt from the four columns at locations 4 to
// 7. The normal goes through the inverse transpose so that it stays perpendicular to the surface
// under non-uniform scale; its length is not kept, so the fragment shader normalises it. iUv holds
// the texture scale in xy and the offset in zw. The locations must match the attribute set-up in
// Upload and DrawBatches.
const char* kMeshVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUv;
layout(location = 10) in vec4 iFlags;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec2 vUv;
out vec4 vShadow;
out vec2 vFlags;
void main() {
    mat4 m = mat4(iM0, iM1, iM2, iM3);
    vec4 w = m * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = transpose(inverse(mat3(m))) * aNormal;
    vColor = aColor * iColor;
    vUv = aUv * iUv.xy + iUv.zw;
    vShadow = uLightViewProj * w;
    vFlags = iFlags.xy;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFsHead = R"(#version 300 es
precision highp float;
precision highp sampler2DShadow;
uniform sampler2DShadow uShadowMap;
uniform vec4 uShadowParams;  // x on, y strength, z texel size, w soft (3x3)
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uCamPos;
float ShadowAt(vec4 s, vec3 n) {
    if (uShadowParams.x < 0.5) return 1.0;
    vec3 p = s.xyz / s.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - clamp(dot(n, -uSunDir), 0.0, 1.0));
    p.z -= bias;
    float t = uShadowParams.z;
    float sum = 0.0;
    if (uShadowParams.w > 0.5) {
        for (int y = -1; y <= 1; ++y)
            for (int x = -1; x <= 1; ++x) sum += texture(uShadowMap, vec3(p.xy + vec2(x, y) * t, p.z));
        return sum / 9.0;
    }
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * t, p.z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, -0.5) * t, p.z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * t, p.z));
    sum += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.5) * t, p.z));
    return sum * 0.25;
}
vec3 Light(vec3 albedo, vec3 n, vec4 shadowPos, bool receive) {
    float ndl = max(dot(n, -uSunDir), 0.0);
    float sh = receive ? ShadowAt(shadowPos, n) : 1.0;
    float lit = mix(1.0, sh, uShadowParams.y);
    // Sky light falls from above: tops catch more of the ambient than sides, undersides least,
    // so figures keep their shape where the sun does not reach.
    vec3 ambient = uAmbient * (0.82 + 0.28 * n.y);
    return albedo * (ambient + uSunColor * ndl * lit);
}
)";

// Appended to the lit head and the fog code, whose Light and FogFactor it calls. vFlags.x above
// 0.5 skips lighting, vFlags.y above 0.5 lets the instance receive shadows. Meshes are drawn
// without blending, so alpha acts as a cut-out here: below 0.04 the pixel is dropped, above it the
// pixel covers what lies behind. Fog uses the straight distance to the camera, so turning the
// camera does not change it, and it applies to unlit instances too.
const char* kMeshFsBody = R"(
uniform sampler2D uTex;
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec2 vUv;
in vec4 vShadow;
in vec2 vFlags;
out vec4 oColor;
void main() {
    vec4 albedo = texture(uTex, vUv) * vColor;
    if (albedo.a < 0.04) discard;
    vec3 c;
    if (vFlags.x > 0.5) {
        c = albedo.rgb;
    } else {
        vec3 n = normalize(vNormal);
        if (!gl_FrontFacing) n = -n;
        c = Light(albedo.rgb, n, vShadow, vFlags.y > 0.5);
    }
    float f = FogFactor(distance(vWorld, uCamPos));
    oColor = vec4(mix(uFogColor.rgb, c, f), albedo.a);
}
)";

// Uses the same attribute locations as the mesh shader for position and matrix, so the vertex
// arrays made in Upload serve both passes unchanged.
const char* kShadowVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

// Empty because the shadow framebuffer has no colour attachment; the depth is written without any
// shader output. Texture alpha is not tested, so cut-out parts of a texture still cast a shadow.
const char* kShadowFs = R"(#version 300 es
precision mediump float;
void main() {}
)";

// Makes one triangle that covers the screen from gl_VertexID alone, without vertex buffers.
// Vertices 0, 1 and 2 land on (-1, -1), (3, -1) and (-1, 3); the parts beyond 1 are clipped. This
// order is counter-clockwise, while front faces are clockwise in DrawFrame, so culling must be off
// when it is drawn.
const char* kFullscreenVs = R"(#version 300 es
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Finds the view ray of a pixel by unprojecting its near and far points and taking the difference,
// then colours it by the ray's height. The exponent is kept at 0.01 or more because pow(0, 0) is
// undefined. A disc cosine of 1 or more turns off both the sun disc and its glow. Cloud noise is
// divided by 0.9375, the sum of its four weights, then thresholded: a cover of 0.4 fades clouds in
// between noise values 0.48 and 0.72. Fog is mixed in last, strongest at the horizon and gone at
// |d.y| = 0.35.
const char* kSkyFs = R"(#version 300 es
precision highp float;
uniform mat4 uInvViewProj;
uniform vec4 uTop;
uniform vec4 uHorizon;
uniform vec4 uBottom;
uniform vec4 uSunDisc;    // rgb colour, a cos of the disc radius
uniform vec4 uSkyParams;  // x exponent, y exposure, z horizon fog amount
uniform vec3 uSunDir;
uniform vec4 uFogColor;
uniform vec4 uClouds;      // x cover, y drift (world units), z on
uniform vec4 uCloudColor;
in vec2 vNdc;
out vec4 oColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float Noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    f = f * f * (3.0 - 2.0 * f);
    return mix(mix(Hash(i), Hash(i + vec2(1.0, 0.0)), f.x), mix(Hash(i + vec2(0.0, 1.0)), Hash(i + vec2(1.0, 1.0)), f.x), f.y);
}
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    float e = max(uSkyParams.x, 0.01);
    vec3 c = d.y >= 0.0 ? mix(uHorizon.rgb, uTop.rgb, pow(d.y, e)) : mix(uHorizon.rgb, uBottom.rgb, pow(-d.y, e));
    float s = dot(d, -uSunDir);
    if (uSunDisc.a < 1.0) {
        float disc = smoothstep(uSunDisc.a - 0.0004, uSunDisc.a + 0.0004, s);
        float glow = pow(max(s, 0.0), 64.0) * 0.35;
        c += uSunDisc.rgb * (disc + glow);
    }
    if (uClouds.z > 0.5 && d.y > 0.0) {
        // A cloud layer 1000 units up, seen through the view ray; thinned toward the horizon.
        vec2 p = (d.xz / max(d.y, 0.03)) * 1000.0 + vec2(uClouds.y, 0.0);
        vec2 q = p / 420.0;
        float n = Noise(q) * 0.5 + Noise(q * 2.03 + 7.1) * 0.25 + Noise(q * 4.01 + 3.7) * 0.125 + Noise(q * 8.05) * 0.0625;
        n = clamp((n / 0.9375 - 0.5) * 2.2 + 0.5, 0.0, 1.0);  // spread about evenly over 0..1
        float cover = smoothstep(1.0 - uClouds.x - 0.12, 1.0 - uClouds.x + 0.12, n) * smoothstep(0.02, 0.2, d.y);
        float lit = 0.78 + 0.22 * clamp(s, 0.0, 1.0) + 0.12 * (n - 0.5);
        c = mix(c, uCloudColor.rgb * lit, cover * 0.9);
    }
    c *= uSkyParams.y;
    c = mix(c, uFogColor.rgb, uSkyParams.z * (1.0 - smoothstep(0.0, 0.35, abs(d.y))));
    oColor = vec4(c, 1.0);
}
)";

// Sprite vertices arrive in world space, so there is no model matrix and one draw can hold all
// lines and particles of a view.
const char* kSpriteVs = R"(#version 300 es
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aUvRound;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProj;
out vec3 vWorld;
out vec4 vUvRound;
out vec4 vColor;
void main() {
    vWorld = aPos;
    vUvRound = aUvRound;
    vColor = aColor;
    gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

// vUvRound carries u, v, a round flag and a fade distance. Round sprites fade by 1 - r², so half
// way to the edge they keep 0.75 of their alpha. ViewDepth turns a 0..1 depth value back into
// distance along the view axis: 0 gives the near plane, 1 the far plane. The soft fade compares
// that distance with the scene behind: a sprite 0.5 in front of a wall with a fade distance of 1
// is drawn at half alpha.
const char* kSpriteFsBody = R"(
uniform vec3 uCamPos;
uniform highp sampler2D uSceneDepth;
uniform vec4 uDepthParams;  // x near, y far, z on, w unused
uniform vec2 uTargetSize;
in vec3 vWorld;
in vec4 vUvRound;
in vec4 vColor;
out vec4 oColor;
float ViewDepth(float d) {
    float n = uDepthParams.x, f = uDepthParams.y;
    return 2.0 * n * f / ((f + n) - (d * 2.0 - 1.0) * (f - n));
}
void main() {
    float a = vColor.a;
    if (vUvRound.z > 0.5) {
        vec2 p = vUvRound.xy * 2.0 - 1.0;
        a *= clamp(1.0 - dot(p, p), 0.0, 1.0);
    }
    if (uDepthParams.z > 0.5 && vUvRound.w > 0.0) {
        float scene = ViewDepth(texture(uSceneDepth, gl_FragCoord.xy / uTargetSize).r);
        a *= clamp((scene - ViewDepth(gl_FragCoord.z)) / vUvRound.w, 0.0, 1.0);
    }
    if (a < 0.01) discard;
    float f = FogFactor(distance(vWorld, uCamPos));
    oColor = vec4(mix(uFogColor.rgb, vColor.rgb, f), a);
}
)";

// Stretches the scene over the bound target and adds the blurred glow on top. The bloom texture is
// read only when uBloomTint.a is set; the output alpha is forced to 1.
const char* kBlitFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform sampler2D uBloom;
uniform vec4 uBloomTint;  // rgb tint times intensity, a on
in vec2 vNdc;
out vec4 oColor;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 c = texture(uSrc, uv).rgb;
    if (uBloomTint.a > 0.5) c += texture(uBloom, uv).rgb * uBloomTint.rgb;
    oColor = vec4(c, 1.0);
}
)";

const char* kBrightFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform float uThreshold;
in vec2 vNdc;
out vec4 oColor;
void main() {
    vec3 c = texture(uSrc, vNdc * 0.5 + 0.5).rgb;
    float l = max(max(c.r, c.g), c.b);
    float k = max(l - uThreshold, 0.0) / max(1.0 - uThreshold, 1e-3);
    oColor = vec4(c * k, 1.0);
}
)";

// One direction of a separable blur. The offsets fall between texels so that linear filtering
// blends two neighbours in one fetch, giving nine texels from five fetches; with nearest filtering
// the weights would be wrong. The weights add up to 1 (0.227 + 2 * 0.316 + 2 * 0.070), so the blur
// keeps the overall brightness. uStep is one texel along the chosen axis.
const char* kBlurFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uSrc;
uniform vec2 uStep;
in vec2 vNdc;
out vec4 oColor;
void main() {
    vec2 uv = vNdc * 0.5 + 0.5;
    vec3 c = texture(uSrc, uv).rgb * 0.227027;
    c += (texture(uSrc, uv + uStep * 1.384615).rgb + texture(uSrc, uv - uStep * 1.384615).rgb) * 0.316216;
    c += (texture(uSrc, uv + uStep * 3.230769).rgb + texture(uSrc, uv - uStep * 3.230769).rgb) * 0.070270;
    oColor = vec4(c, 1.0);
}
)";

// Maps pixels with the origin at the bottom-left to clip space: on a screen 1280 wide, x = 0 gives
// -1, x = 640 gives 0 and x = 1280 gives 1.
const char* kOverlayVs = R"(#version 300 es
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Untextured batches work through the same shader: the white texture leaves the vertex colour as
// it is.
const char* kOverlayFs = R"(#version 300 es
precision mediump float;
uniform sampler2D uTex;
in vec2 vUv;
in vec4 vColor;
out vec4 oColor;
void main() { oColor = texture(uTex, vUv) * vColor; }
)";

// Returns the shader name, which the caller must delete, or 0 after logging the driver's message.
// GL never hands out 0 as a shader name, so callers can test for it. The name argument serves only
// the log.
GLuint CompileShader(GLenum type, const std::string& src, const char* name) {
    GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("Renderer: shader ") + name + " failed to compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles both stages before checking either, so one run logs the errors of both. Returns 0 on
// failure with nothing left allocated; otherwise the caller owns the program.
GLuint LinkProgram(const std::string& vs, const std::string& fs, const char* name) {
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, name);
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, name);
    if (!v || !f) {
        if (v) glDeleteShader(v);
        if (f) glDeleteShader(f);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Both shaders are still attached, so GL only marks them here and frees them together with the
    // program. This covers the failed link below as well.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        Log::Error(std::string("Renderer: program ") + name + " failed to link: " + log);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// Inserts the shared fog and lighting code after the version line of a fragment shader body.
std::string FragmentWith(const char* head, const char* body) {
    // The head has to come first because #version must open the source. The fog code goes before
    // the body so that the body can call FogFactor.
    return std::string(head) + kFogGlsl + body;
}

// The GPU copy of one mesh, kept in Impl::meshes under the mesh's Uid. version is the
// Mesh::Version() last uploaded, and a difference triggers a new upload. lastUsed is the frame
// number of the last draw, read by the clean-up at the end of DrawFrame.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    uint32_t version = 0;
    uint64_t lastUsed = 0;
};

// Vertex as stored in the buffer, 36 bytes: colour is packed to four bytes, the rest stays float.
// The attribute pointers in Upload take their offsets from this struct, so a changed field type
// also needs its pointer call changed.
struct GpuVertex {
    float pos[3];
    float normal[3];
    uint8_t color[4];
    float uv[2];
};

// An offscreen framebuffer with its attachments. fbo == 0 means nothing is allocated; depth stays
// 0 for targets made without a depth buffer.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Clamps before converting, since a float outside the byte range has no defined conversion. Adding
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t ToByte(float f) { return uint8_t(Clamp01(f) * 255.0f + 0.5f); }

}  // namespace

// ---------------------------------------------------------------------------------------------
// device state
// ---------------------------------------------------------------------------------------------
struct GlDevice::Impl {
    GLuint meshProgram = 0, shadowProgram = 0, skyProgram = 0, spriteProgram = 0;
    GLuint blitProgram = 0, brightProgram = 0, blurProgram = 0, overlayProgram = 0;
    GLuint terrainProgram = 0;
    // A vertex array without attributes, bound for the full-screen triangle so that no attribute
    // state of another draw plays a part.
    GLuint emptyVao = 0;
    GLuint instanceVbo = 0;
    // Size in bytes, not in instances; spriteCapacity below counts the same way.
    size_t instanceCapacity = 0;
    GLuint spriteVao = 0, spriteVbo = 0;
    size_t spriteCapacity = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayIbo = 0;
    // One white texel, used wherever a texture is needed but there is none.
    GLuint whiteTexture = 0;
    GLuint shadowMap = 0, shadowFbo = 0;
    // Side length in texels of the map allocated now. SetLighting derives the texel size from it,
    // so it must match the texture.
    int shadowSize = 0;
    // The cameras draw into scene at render size. bloomA and bloomB take turns as source and
    // target of the blur. final has the output size and is what ReadFinalImage reads.
    Target scene, bloomA, bloomB, final;
    GLuint depthCopyFbo = 0, depthCopy = 0;  // the scene's depth, copied for soft sprites
    int depthCopyWidth = 0, depthCopyHeight = 0;
    // Keyed by Uid rather than by Mesh pointer, so an entry can outlive its Mesh without pointing
    // at freed memory.
    std::unordered_map<uint64_t, GpuMesh> meshes;
    // Counts DrawFrame calls. It serves as the clock for GpuMesh::lastUsed.
    uint64_t frame = 0;
    TerrainDrawer terrain;

    bool EnsureTarget(Target& t, int w, int h, bool withDepth);
    void FreeTarget(Target& t);
    GpuMesh* Upload(const Mesh& mesh);
    void BindInstances(GLuint vao, const std::vector<InstanceData>& instances);
    GLuint TextureName(TextureHandle h);
    void SetFog(GLuint program, const FrameDesc& f);
    void SetLighting(GLuint program, const FrameDesc& f, const Vec3& camPos);
    void DrawBatches(const std::vector<MeshBatch>& batches, size_t instanceCount, bool shadowPass, RenderStats& stats);
    bool EnsureShadowMap(int size);
    bool CopySceneDepth(int w, int h);
};

namespace {
// Holds the one device of the process; it stays empty until Get succeeds and becomes empty again
// in Release.
std::unique_ptr<GlDevice>& DeviceSlot() {
    static std::unique_ptr<GlDevice> device;
    return device;
}
// Remembers a failed set-up so that Get does not compile the shaders and log the same errors again
// on each call. Release clears it.
bool& DeviceFailed() {
    static bool failed = false;
    return failed;
}
}  // namespace

// Creates the device on first use, so a context must be current by then. Returns nullptr when
// set-up fails, and keeps doing so until Release is called; callers must check.
GlDevice* GlDevice::Get() {
    auto& slot = DeviceSlot();
    if (slot) return slot.get();
    if (DeviceFailed()) return nullptr;
    std::unique_ptr<GlDevice> d(new GlDevice());
    // On failure d goes out of scope here, and the destructor frees whatever Init had created
    // before it stopped.
    if (!d->Init()) {
        DeviceFailed() = true;
        return nullptr;
    }
    slot = std::move(d);
    return slot.get();
}

// Must run while the context that owns the GL objects is still current, because the destructor
// deletes them. A later Get starts afresh, also after an earlier failure.
void GlDevice::Release() {
    DeviceSlot().reset();
    DeviceFailed() = false;
    // Comes after the reset because the destructor still reads the texture names from the slots to
    // delete them.
    ForgetTextureGlNames();
}

// Does nothing once the device is gone: its destructor has already deleted the names in the
// texture slots, and there may be no context to call into.
void GlDevice::DeleteTextureName(unsigned name) {
    if (name && DeviceSlot()) glDeleteTextures(1, &name);
}

// Also runs for a device whose Init stopped half way, so any name may still be 0. The glDelete
// calls for buffers, textures, vertex arrays and framebuffers ignore 0.
GlDevice::~GlDevice() {
    // impl_ is made at the start of Init; without it there is nothing to free.
    if (!impl_) return;
    Impl& m = *impl_;
    for (auto& [uid, g] : m.meshes) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.vbo);
        glDeleteBuffers(1, &g.ibo);
    }
    // The names sit in the texture store's entries, but they were created by TextureName here and
    // belong to this device's context.
    for (TextureEntry& e : TextureSlots())
        if (e.glName) glDeleteTextures(1, &e.glName);
    m.terrain.Release();
    for (GLuint p : {m.meshProgram, m.shadowProgram, m.skyProgram, m.spriteProgram, m.blitProgram,
                     m.brightProgram, m.blurProgram, m.overlayProgram, m.terrainProgram})
        if (p) glDeleteProgram(p);
    glDeleteVertexArrays(1, &m.emptyVao);
    glDeleteVertexArrays(1, &m.spriteVao);
    glDeleteVertexArrays(1, &m.overlayVao);
    for (GLuint b : {m.instanceVbo, m.spriteVbo, m.overlayVbo, m.overlayIbo}) glDeleteBuffers(1, &b);
    glDeleteTextures(1, &m.whiteTexture);
    glDeleteTextures(1, &m.shadowMap);
    glDeleteFramebuffers(1, &m.shadowFbo);
    if (m.depthCopy) glDeleteTextures(1, &m.depthCopy);
    if (m.depthCopyFbo) glDeleteFramebuffers(1, &m.depthCopyFbo);
    m.FreeTarget(m.scene);
    m.FreeTarget(m.bloomA);
    m.FreeTarget(m.bloomB);
    m.FreeTarget(m.final);
}

// Builds the programs and the objects that live as long as the device. Returns false without
// cleaning up; the destructor does that. Render targets are not made here, since their size is
// known only in DrawFrame.
bool GlDevice::Init() {
    impl_ = std::make_unique<Impl>();
    Impl& m = *impl_;
    const std::string litHead = kLitFsHead;
    m.meshProgram = LinkProgram(kMeshVs, FragmentWith(kLitFsHead, kMeshFsBody), "mesh");
    m.shadowProgram = LinkProgram(kShadowVs, kShadowFs, "shadow");
    m.skyProgram = LinkProgram(kFullscreenVs, kSkyFs, "sky");
    m.spriteProgram = LinkProgram(kSpriteVs, FragmentWith("#version 300 es\nprecision highp float;\n", kSpriteFsBody), "sprite");
    m.blitProgram = LinkProgram(kFullscreenVs, kBlitFs, "blit");
    m.brightProgram = LinkProgram(kFullscreenVs, kBrightFs, "bright");
    m.blurProgram = LinkProgram(kFullscreenVs, kBlurFs, "blur");
    m.overlayProgram = LinkProgram(kOverlayVs, kOverlayFs, "overlay");
    m.terrainProgram = LinkProgram(TerrainDrawer::VertexShader(), FragmentWith(kLitFsHead, TerrainDrawer::FragmentBody()), "terrain");
    // All programs are linked before this check, so one run reports every broken shader.
    if (!m.meshProgram || !m.shadowProgram || !m.skyProgram || !m.spriteProgram || !m.blitProgram ||
        !m.brightProgram || !m.blurProgram || !m.overlayProgram || !m.terrainProgram)
        return false;

    glGenVertexArrays(1, &m.emptyVao);
    glGenBuffers(1, &m.instanceVbo);

    // Sprites: position, (u, v, round), colour.
    glGenVertexArrays(1, &m.spriteVao);
    glGenBuffers(1, &m.spriteVbo);
    // The vertex array records the buffer bound at each glVertexAttribPointer call, so the buffer
    // must be bound before the pointers are set. Drawing later needs only the vertex array, plus
    // the buffer binding for uploads.
    glBindVertexArray(m.spriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, x));
    glEnableVertexAttribArray(1);
    // Reads four floats starting at u: u, v, the round flag and the soft fade distance. They must
    // stay next to each other in SpriteVertex.
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, u));
    glEnableVertexAttribArray(2);
    // GL_TRUE normalises the bytes, so 255 arrives in the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(SpriteVertex), (void*)offsetof(SpriteVertex, rgba));

    // Overlay: pixel position, uv, colour.
    glGenVertexArrays(1, &m.overlayVao);
    glGenBuffers(1, &m.overlayVbo);
    glGenBuffers(1, &m.overlayIbo);
    glBindVertexArray(m.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, m.overlayVbo);
    // The element buffer binding is part of the vertex array, so this has to come after
    // glBindVertexArray.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.overlayIbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, x));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, u));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(OverlayVertex), (void*)offsetof(OverlayVertex, rgba));
    // Unbinds it so that a later element buffer binding cannot alter the overlay's vertex array.
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &m.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, m.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minification filter expects mipmaps. With one level only, the texture would be
    // incomplete and sample as black instead of white.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // A 1x1 shadow map until a real one is needed, so the shadow sampler is always complete.
    if (!m.EnsureShadowMap(1)) return false;
    // Only a warning: the programs have linked and the shadow framebuffer is complete, so drawing
    // can be tried.
    if (glGetError() != GL_NO_ERROR) Log::Warning("Renderer: GL error during set-up");
    return true;
}

// Makes the shadow map size x size, keeping the texture and framebuffer names when only the size
// changes. Returns at once when the size already fits. After a rebuild framebuffer 0 is bound, so
// the caller must bind its own target.
bool GlDevice::Impl::EnsureShadowMap(int size) {
    if (shadowMap && shadowSize == size) return true;
    if (!shadowMap) glGenTextures(1, &shadowMap);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Linear filtering on a depth texture is valid only together with the compare mode set below;
    // ES 3.0 treats it as incomplete otherwise. Each fetch can then blend several comparisons,
    // which softens shadow edges.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Needed for the sampler2DShadow in the shader: a fetch returns the result of the comparison,
    // 1 where the tested depth is at or before the stored one, not the depth itself.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    GLenum none = GL_NONE;
    // The framebuffer has depth only, so drawing and reading of colour are switched off.
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::Error("Renderer: shadow map framebuffer is incomplete");
        return false;
    }
    // Set only on success, so a failed size is not taken for the current one.
    shadowSize = size;
    return true;
}

// Copies the scene target's depth into a texture the sprite shader can read (a texture the
// framebuffer draws into cannot be sampled in the same pass). Leaves the scene target bound.
bool GlDevice::Impl::CopySceneDepth(int w, int h) {
    // The copy is rebuilt when the render size changes. A failed attempt leaves depthCopy at 0, so
    // the next call tries again.
    if (!depthCopy || depthCopyWidth != w || depthCopyHeight != h) {
        if (!depthCopy) glGenTextures(1, &depthCopy);
        if (!depthCopyFbo) glGenFramebuffers(1, &depthCopyFbo);
        glBindTexture(GL_TEXTURE_2D, depthCopy);
        // Same format as the depth buffer in EnsureTarget: ES 3.0 refuses a depth blit between
        // different formats. Change both together.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, w, h, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthCopy, 0);
        GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Restores the scene target before either way out; the caller goes on to draw sprites into
        // it.
        glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
        if (!ok) {
            Log::Warning("Renderer: depth copy target is incomplete; sprites stay hard-edged");
            glDeleteTextures(1, &depthCopy);
            depthCopy = 0;
            return false;
        }
        depthCopyWidth = w;
        depthCopyHeight = h;
    }
    // A blit is clipped by the scissor test, and DrawFrame has it set to the camera's viewport. It
    // is switched off so the whole depth buffer is copied, then put back as it was.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, scene.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopyFbo);
    // Depth can be blitted only with GL_NEAREST. Source and destination rectangles are equal, so
    // texels map one to one.
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, scene.fbo);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    return true;
}

// Makes t a complete RGBA8 target of w x h, or leaves it alone if it already is. withDepth counts
// only when the target is built: a call with the same size and another value changes nothing. On
// failure t is empty and the next call tries again. A rebuild ends with framebuffer 0 bound and
// changes the texture binding of the active unit.
bool GlDevice::Impl::EnsureTarget(Target& t, int w, int h, bool withDepth) {
    if (t.fbo && t.width == w && t.height == h) return true;
    FreeTarget(t);
    glGenFramebuffers(1, &t.fbo);
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // Linear filtering matters in two places: the scene is stretched when render and output sizes
    // differ, and the blur fetches between texels.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (withDepth) {
        // A renderbuffer cannot be sampled by a shader, which is why soft sprites need
        // CopySceneDepth.
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
    const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!ok) {
        Log::Error("Renderer: render target " + std::to_string(w) + "x" + std::to_string(h) + " is incomplete");
        FreeTarget(t);
        return false;
    }
    t.width = w;
    t.height = h;
    return true;
}

// Resets t as well, so a second call does nothing and EnsureTarget sees an empty target.
void GlDevice::Impl::FreeTarget(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = Target{};
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed. The
// pointer stays valid while other meshes are added, since unordered_map does not move its
// elements; it ends when DrawFrame's clean-up erases the entry. A mesh without usable triangles
// gets indexCount 0.
GpuMesh* GlDevice::Impl::Upload(const Mesh& mesh) {
    GpuMesh& g = meshes[mesh.Uid()];
    // Set before the early return so that unchanged meshes also count as used and escape the
    // clean-up.
    g.lastUsed = frame;
    if (g.vao && g.version == mesh.Version()) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    std::vector<GpuVertex> verts(mesh.vertices.size());
    for (size_t i = 0; i < verts.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        verts[i] = GpuVertex{{v.position.x, v.position.y, v.position.z},
                             {v.normal.x, v.normal.y, v.normal.z},
                             {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)},
                             {v.uv.x, v.uv.y}};
    }
    // Indices past the vertex array would read out of bounds on the GPU: drop such triangles.
    std::vector<uint32_t> indices;
    indices.reserve(mesh.indices.size());
    // Steps through whole triangles and ignores a rest of one or two indices: with 7 indices, t
    // takes the values 0 and 3, and 6 fails because 6 + 2 is not below 7. Written as t + 2 rather
    // than size - 2, the test does not wrap around on an empty list.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        if (a < verts.size() && b < verts.size() && c < verts.size()) indices.insert(indices.end(), {a, b, c});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(verts.size() * sizeof(GpuVertex)), verts.data(), GL_STATIC_DRAW);
    // Bound while the mesh's vertex array is bound, which stores it there; DrawBatches then finds
    // the indices without binding them again.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, pos));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, uv));
    // Instance attributes come from the shared instance buffer; offsets are set per batch.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    // A divisor of 1 advances these attributes once per instance instead of once per vertex.
    for (GLuint loc = 4; loc <= 10; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    glBindVertexArray(0);
    g.indexCount = GLsizei(indices.size());
    // Recorded after the upload, so a later change of the mesh's version leads to a new one.
    g.version = mesh.Version();
    return &g;
}

// Returns the GL name for a handle, creating or updating the texture first when the image has
// changed. Unknown handles give the white texture. An upload leaves the texture bound on the
// active unit, but an up-to-date texture is not bound at all, so callers must bind the returned
// name themselves.
GLuint GlDevice::Impl::TextureName(TextureHandle h) {
    TextureEntry* e = FindTexture(h);
    if (!e) return whiteTexture;
    const bool mips = e->def.filter == TextureFilter::Trilinear;
    if (e->glName && e->uploadedVersion == e->version) return e->glName;
    const int w = e->image.Width(), hgt = e->image.Height();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A new texture or a changed image size needs new storage and the whole image. Otherwise the
    // storage stays and only the changed rectangle is sent.
    if (!e->glName || e->glWidth != w || e->glHeight != hgt) {
        if (!e->glName) glGenTextures(1, &e->glName);
        glBindTexture(GL_TEXTURE_2D, e->glName);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, hgt, 0, GL_RGBA, GL_UNSIGNED_BYTE, e->image.Bytes());
        const GLint wrap = e->def.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        const GLint mag = e->def.filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
        // Mipmaps are read only with trilinear filtering; for the others the minification filter
        // must not ask for them, as none are generated.
        const GLint min = mips ? GL_LINEAR_MIPMAP_LINEAR : mag;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        e->glWidth = w;
        e->glHeight = hgt;
    } else {
        // Upload only the rows and columns that changed.
        glBindTexture(GL_TEXTURE_2D, e->glName);
        // The rectangle is half-open: x1 and y1 lie one past the last changed texel. Clamping
        // keeps it inside the image, and clamping the end to at least the start gives an empty
        // rectangle rather than a negative size.
        const int x0 = std::clamp(e->dirtyX0, 0, w), y0 = std::clamp(e->dirtyY0, 0, hgt);
        const int x1 = std::clamp(e->dirtyX1, x0, w), y1 = std::clamp(e->dirtyY1, y0, hgt);
        if (x1 > x0 && y1 > y0) {
            // Tells GL that source rows are w texels apart although only x1 - x0 of them are sent.
            // The start is found the same way: for w = 256, x0 = 10, y0 = 2 it is (2 * 256 + 10) *
            // 4 = 2088 bytes in.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, w);
            glTexSubImage2D(GL_TEXTURE_2D, 0, x0, y0, x1 - x0, y1 - y0, GL_RGBA, GL_UNSIGNED_BYTE,
                            e->image.Bytes() + (size_t(y0) * size_t(w) + size_t(x0)) * 4);
            // Back to the default, or the next full upload of another texture would read its rows
            // with this width.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        }
    }
    // The smaller levels derive from level 0, so they are rebuilt after a partial update too. The
    // texture is still bound from either branch.
    if (mips) glGenerateMipmap(GL_TEXTURE_2D);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    e->uploadedVersion = e->version;
    return e->glName;
}

// Copies the instance list into the shared instance buffer, replacing the previous one. Call it
// before DrawBatches with the list its batches index into; the next call overwrites the data for
// later draws.
void GlDevice::Impl::BindInstances(GLuint, const std::vector<InstanceData>& instances) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const size_t bytes = instances.size() * sizeof(InstanceData);
    if (bytes > instanceCapacity) {
        // Grows to at least double, so a slowly rising count does not reallocate each frame: from
        // 1000 bytes, a need of 1200 gives 2000. The old contents are lost, which is fine because
        // the whole list is written next.
        instanceCapacity = std::max(bytes, instanceCapacity * 2);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceCapacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), instances.data());
}

// glUniform calls act on the program in use, so program must already be current; passing it here
// only serves the name lookup. The mode numbers must match the thresholds in FogFactor.
void GlDevice::Impl::SetFog(GLuint program, const FrameDesc& f) {
    const RenderSettings& s = f.settings;
    const float mode = !s.fog ? 0.0f : s.fogMode == FogMode::Linear ? 1.0f : s.fogMode == FogMode::Exponential ? 2.0f : 3.0f;
    glUniform4f(glGetUniformLocation(program, "uFogColor"), s.fogColor.r, s.fogColor.g, s.fogColor.b, 1.0f);
    glUniform4f(glGetUniformLocation(program, "uFogParams"), mode, s.fogDensity, s.fogStart, s.fogEnd);
}

// Sets sun, ambient, shadow and fog values for a lit program, which must be current. Shared by
// meshes and terrain, since both use the same shader head.
void GlDevice::Impl::SetLighting(GLuint program, const FrameDesc& f, const Vec3& camPos) {
    glUniform3f(glGetUniformLocation(program, "uSunDir"), f.sunDirection.x, f.sunDirection.y, f.sunDirection.z);
    glUniform3f(glGetUniformLocation(program, "uSunColor"), f.sunColor.x, f.sunColor.y, f.sunColor.z);
    const Color& a = f.settings.ambientColor;
    glUniform3f(glGetUniformLocation(program, "uAmbient"), a.r, a.g, a.b);
    glUniform3f(glGetUniformLocation(program, "uCamPos"), camPos.x, camPos.y, camPos.z);
    glUniformMatrix4fv(glGetUniformLocation(program, "uLightViewProj"), 1, GL_FALSE, &f.lightViewProj[0][0]);
    glUniform4f(glGetUniformLocation(program, "uShadowParams"), f.shadows ? 1.0f : 0.0f,
                Clamp01(f.settings.shadowStrength), 1.0f / float(std::max(shadowSize, 1)), f.softShadows ? 1.0f : 0.0f);
    // The shadow map gets a unit of its own because a shadow sampler and a normal sampler may not
    // share one in a draw. Unit 0 is made active again, as DrawBatches binds its textures to the
    // active unit.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    glUniform1i(glGetUniformLocation(program, "uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE0);
    SetFog(program, f);
}

// Draws each batch with one instanced call. The program, its uniforms and the instance buffer must
// be set up before. The shadow pass skips textures and winding, because its shader reads no
// texture and DrawFrame turns culling off for it.
void GlDevice::Impl::DrawBatches(const std::vector<MeshBatch>& batches, size_t, bool shadowPass, RenderStats& stats) {
    for (const MeshBatch& b : batches) {
        if (!b.mesh || b.count == 0) continue;
        // Done before the vertex array is bound below, because an upload binds and then unbinds
        // vertex arrays itself.
        GpuMesh* g = Upload(*b.mesh);
        if (!g || g->indexCount == 0) continue;
        if (!shadowPass) {
            glBindTexture(GL_TEXTURE_2D, TextureName(b.texture));
            // A mirrored transform reverses the winding on screen; without the switch, culling
            // would remove the near sides and show the far ones.
            glFrontFace(b.mirrored ? GL_CCW : GL_CW);
        }
        glBindVertexArray(g->vao);
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
        // ES 3.0 has no draw call with a first instance, so the attribute pointers are moved to
        // the batch's first instance instead. They are set for each batch because a vertex array
        // keeps the offsets of its last use.
        const size_t base = size_t(b.first) * sizeof(InstanceData);
        // A matrix takes four attribute locations, one per column; each column starts 16 bytes
        // after the one before.
        for (GLuint col = 0; col < 4; ++col)
            glVertexAttribPointer(4 + col, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                                  (void*)(base + offsetof(InstanceData, model) + col * 4 * sizeof(float)));
        glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), (void*)(base + offsetof(InstanceData, color)));
        glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), (void*)(base + offsetof(InstanceData, uvTransform)));
        glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData), (void*)(base + offsetof(InstanceData, flags)));
        // With an element buffer bound, the null pointer means an offset of 0 into it.
        glDrawElementsInstanced(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr, GLsizei(b.count));
        ++stats.drawCalls;
        if (shadowPass) stats.shadowCasters += int(b.count);
        else stats.instances += int(b.count);
    }
    glBindVertexArray(0);
    // Back to the winding DrawFrame sets, in case the last batch was mirrored.
    glFrontFace(GL_CW);
}

// ---------------------------------------------------------------------------------------------
// one frame
// ---------------------------------------------------------------------------------------------
bool GlDevice::DrawFrame(const FrameDesc& f, RenderStats& stats) {
    // Draws a whole frame: shadow map, each camera into the scene target, bloom and stretch into
    // the final target, overlay, then the copy to the window. stats is added to, not reset.
    // Returns false when a main target cannot be made or GL reports an error; in the second case
    // the drawing commands have been issued already.
    Impl& m = *impl_;
    ++m.frame;
    // Clears errors left by earlier GL calls, so that the check at the end reports only those of
    // this frame.
    while (glGetError() != GL_NO_ERROR) {
    }
    const int rw = std::max(f.renderWidth, 1), rh = std::max(f.renderHeight, 1);
    const int ow = std::max(f.outputWidth, 1), oh = std::max(f.outputHeight, 1);
    if (!m.EnsureTarget(m.scene, rw, rh, true) || !m.EnsureTarget(m.final, ow, oh, false)) return false;

    // Sets the state the passes rely on rather than trusting what earlier GL code left. The depth
    // mask matters for clearing too: glClear does not touch depth while the mask is off.
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // our meshes are clockwise seen from the front

    // 1. Shadow map.
    if (f.shadows && m.EnsureShadowMap(f.shadowMapSize)) {
        glBindFramebuffer(GL_FRAMEBUFFER, m.shadowFbo);
        glViewport(0, 0, m.shadowSize, m.shadowSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        // Pushes the stored depths slightly away from the light, which together with the bias in
        // ShadowAt keeps lit surfaces from shadowing themselves.
        glPolygonOffset(1.5f, 2.0f);
        glDisable(GL_CULL_FACE);  // thin and open meshes cast from both sides
        glUseProgram(m.shadowProgram);
        glUniformMatrix4fv(glGetUniformLocation(m.shadowProgram, "uLightViewProj"), 1, GL_FALSE, &f.lightViewProj[0][0]);
        m.BindInstances(0, f.shadowInstances);
        m.DrawBatches(f.shadowBatches, f.shadowInstances.size(), true, stats);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // 2. Cameras into the scene target.
    glBindFramebuffer(GL_FRAMEBUFFER, m.scene.fbo);
    glViewport(0, 0, rw, rh);
    // Runs before any scissor is set, so parts of the target that no camera covers end up black.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Views draw in list order into the same target, so a later camera covers earlier ones where
    // their viewports overlap.
    for (const ViewDesc& v : f.views) {
        const int vx0 = int(std::lround(v.viewport.x * float(rw))), vy0 = int(std::lround(v.viewport.y * float(rh)));
        // At least one pixel, so a very small viewport stays usable.
        const int vw = std::max(1, int(std::lround(v.viewport.width * float(rw))));
        const int vh = std::max(1, int(std::lround(v.viewport.height * float(rh))));
        glViewport(vx0, vy0, vw, vh);
        // glClear ignores the viewport but obeys the scissor. Without it, a camera in a corner
        // would wipe the whole target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(vx0, vy0, vw, vh);
        const Mat4 viewProj = v.proj * v.view;
        switch (v.clear) {
            case CameraClear::SolidColor:
                glClearColor(v.background.r, v.background.g, v.background.b, 1.0f);
                glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
                break;
            case CameraClear::Skybox: {
                // Has to come before the depth mask is switched off below, which would block the
                // clear.
                glClear(GL_DEPTH_BUFFER_BIT);
                glDisable(GL_DEPTH_TEST);
                glDisable(GL_CULL_FACE);  // the full-screen triangle is counter-clockwise
                glDepthMask(GL_FALSE);
                glUseProgram(m.skyProgram);
                const SkyMaterial& sky = f.settings.sky;
                const Mat4 inv = glm::inverse(viewProj);
                glUniformMatrix4fv(glGetUniformLocation(m.skyProgram, "uInvViewProj"), 1, GL_FALSE, &inv[0][0]);
                glUniform4f(glGetUniformLocation(m.skyProgram, "uTop"), sky.topColor.r, sky.topColor.g, sky.topColor.b, 1);
                glUniform4f(glGetUniformLocation(m.skyProgram, "uHorizon"), sky.horizonColor.r, sky.horizonColor.g, sky.horizonColor.b, 1);
                glUniform4f(glGetUniformLocation(m.skyProgram, "uBottom"), sky.bottomColor.r, sky.bottomColor.g, sky.bottomColor.b, 1);
                // The shader compares cosines, so the disc radius in degrees becomes a cosine. A
                // value of 2 is out of reach for a cosine and switches the disc and its glow off.
                const float cosDisc = sky.sunSize > 0.0f ? std::cos(sky.sunSize * kDeg2Rad) : 2.0f;
                glUniform4f(glGetUniformLocation(m.skyProgram, "uSunDisc"), sky.sunDiscColor.r, sky.sunDiscColor.g, sky.sunDiscColor.b, cosDisc);
                // The horizon takes the fog colour as strongly as the fog covers half the far plane.
                float fogAmount = 0.0f;
                if (f.settings.fog) {
                    // Same formulas as FogFactor in the shader, so that sky and distant ground
                    // meet in one colour; keep the two in step. With linear fog from 100 to 600
                    // and a far plane of 1000, d = 500, k = (600 - 500) / 500 = 0.2 and fogAmount
                    // is 0.8.
                    const float d = v.farPlane * 0.5f;
                    const RenderSettings& s = f.settings;
                    float k = 1.0f;
                    if (s.fogMode == FogMode::Linear) k = Clamp01((s.fogEnd - d) / std::max(s.fogEnd - s.fogStart, 1e-4f));
                    else if (s.fogMode == FogMode::Exponential) k = std::exp(-s.fogDensity * d);
                    else k = std::exp(-(s.fogDensity * d) * (s.fogDensity * d));
                    fogAmount = 1.0f - k;
                }
                glUniform4f(glGetUniformLocation(m.skyProgram, "uSkyParams"), sky.exponent, sky.exposure, fogAmount, 0);
                glUniform3f(glGetUniformLocation(m.skyProgram, "uSunDir"), f.sunDirection.x, f.sunDirection.y, f.sunDirection.z);
                glUniform4f(glGetUniformLocation(m.skyProgram, "uClouds"), Clamp01(sky.cloudCover), f.cloudDrift,
                            sky.cloudCover > 0.0f ? 1.0f : 0.0f, 0.0f);
                glUniform4f(glGetUniformLocation(m.skyProgram, "uCloudColor"), sky.cloudColor.r, sky.cloudColor.g, sky.cloudColor.b, 1.0f);
                glUniform4f(glGetUniformLocation(m.skyProgram, "uFogColor"), f.settings.fogColor.r, f.settings.fogColor.g, f.settings.fogColor.b, 1);
                glBindVertexArray(m.emptyVao);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                ++stats.drawCalls;
                // Puts back the state the terrain and mesh draws below expect.
                glEnable(GL_DEPTH_TEST);
                glEnable(GL_CULL_FACE);
                glDepthMask(GL_TRUE);
                break;
            }
            case CameraClear::DepthOnly:
                glClear(GL_DEPTH_BUFFER_BIT);
                break;
            // Depth stays as well, so this camera's meshes are tested against what earlier cameras
            // drew.
            case CameraClear::Nothing:
                break;
        }

        // Terrains.
        if (!v.terrains.empty()) {
            glUseProgram(m.terrainProgram);
            glUniformMatrix4fv(glGetUniformLocation(m.terrainProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            m.SetLighting(m.terrainProgram, f, v.position);
            for (const Terrain* t : v.terrains)
                stats.drawCalls += m.terrain.Draw(*t, m.terrainProgram, v.position, [&](TextureHandle h) { return m.TextureName(h); },
                                                 m.whiteTexture);
            stats.terrains += int(v.terrains.size());
        }

        // Opaque meshes.
        if (!v.batches.empty()) {
            glUseProgram(m.meshProgram);
            glUniformMatrix4fv(glGetUniformLocation(m.meshProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            m.SetLighting(m.meshProgram, f, v.position);
            glUniform1i(glGetUniformLocation(m.meshProgram, "uTex"), 0);
            // DrawBatches binds textures to the active unit, which has to be the unit uTex reads.
            glActiveTexture(GL_TEXTURE0);
            m.BindInstances(0, v.instances);
            m.DrawBatches(v.batches, v.instances.size(), false, stats);
        }

        // Lines and particles: blended, depth tested, no depth writes.
        if (!v.sprites.empty()) {
            // Copied after terrains and opaque meshes, so that sprites fade against them. The
            // whole target is copied, not just this viewport, because the shader looks the depth
            // up by position in the target. When the copy fails, sprites are drawn with hard
            // edges.
            const bool soft = v.softSprites && m.CopySceneDepth(rw, rh);
            glEnable(GL_BLEND);
            // Colour blends by source alpha, while the factors GL_ZERO and GL_ONE keep the alpha
            // already in the target.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
            glDepthMask(GL_FALSE);
            glDisable(GL_CULL_FACE);
            glUseProgram(m.spriteProgram);
            glUniformMatrix4fv(glGetUniformLocation(m.spriteProgram, "uViewProj"), 1, GL_FALSE, &viewProj[0][0]);
            glUniform3f(glGetUniformLocation(m.spriteProgram, "uCamPos"), v.position.x, v.position.y, v.position.z);
            // A near plane of 0 would make ViewDepth return 0 for nearly all depths, so it is held
            // at 0.001 or more.
            glUniform4f(glGetUniformLocation(m.spriteProgram, "uDepthParams"), std::max(v.nearPlane, 1e-3f), v.farPlane,
                        soft ? 1.0f : 0.0f, 0.0f);
            glUniform2f(glGetUniformLocation(m.spriteProgram, "uTargetSize"), float(rw), float(rh));
            glActiveTexture(GL_TEXTURE5);
            // A valid texture is bound even when soft sprites are off; the zero in uDepthParams.z
            // then keeps the shader from sampling it.
            glBindTexture(GL_TEXTURE_2D, soft ? m.depthCopy : m.whiteTexture);
            glUniform1i(glGetUniformLocation(m.spriteProgram, "uSceneDepth"), 5);
            glActiveTexture(GL_TEXTURE0);
            m.SetFog(m.spriteProgram, f);
            glBindVertexArray(m.spriteVao);
            glBindBuffer(GL_ARRAY_BUFFER, m.spriteVbo);
            const size_t bytes = v.sprites.size() * sizeof(SpriteVertex);
            // Grows like the instance buffer in BindInstances; the contents are rewritten for each
            // view.
            if (bytes > m.spriteCapacity) {
                m.spriteCapacity = std::max(bytes, m.spriteCapacity * 2);
                glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m.spriteCapacity), nullptr, GL_STREAM_DRAW);
            }
            glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), v.sprites.data());
            glDrawArrays(GL_TRIANGLES, 0, GLsizei(v.sprites.size()));
            ++stats.drawCalls;
            glBindVertexArray(0);
            // Must be restored inside the loop, or the next camera could not clear the depth
            // buffer.
            glDepthMask(GL_TRUE);
            glEnable(GL_CULL_FACE);
            glDisable(GL_BLEND);
        }
        // Switched off again because the full-screen passes and the window blit must not be
        // clipped to the last camera.
        glDisable(GL_SCISSOR_TEST);
    }

    // 3. Bloom at reduced size, then the scene stretched over the final target.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Stays bound through the bloom and stretch draws, which take their vertices from gl_VertexID.
    glBindVertexArray(m.emptyVao);
    bool bloomReady = false;
    if (f.bloom) {
        // The glow is blurred at half or quarter size: a 1920 x 1080 scene gives 480 x 270 at low
        // quality. Fewer pixels are drawn, and the same blur reaches further on screen.
        const int div = f.bloomHighQuality ? 2 : 4;
        const int bw = std::max(1, rw / div), bh = std::max(1, rh / div);
        if (m.EnsureTarget(m.bloomA, bw, bh, false) && m.EnsureTarget(m.bloomB, bw, bh, false)) {
            glViewport(0, 0, bw, bh);
            glBindFramebuffer(GL_FRAMEBUFFER, m.bloomA.fbo);
            glUseProgram(m.brightProgram);
            glBindTexture(GL_TEXTURE_2D, m.scene.color);
            glUniform1i(glGetUniformLocation(m.brightProgram, "uSrc"), 0);
            // Capped at 0.99 so that full brightness still passes the threshold.
            glUniform1f(glGetUniformLocation(m.brightProgram, "uThreshold"), Clamp(f.bloomSettings.bloomThreshold, 0.0f, 0.99f));
            glDrawArrays(GL_TRIANGLES, 0, 3);
            glUseProgram(m.blurProgram);
            glUniform1i(glGetUniformLocation(m.blurProgram, "uSrc"), 0);
            const int passes = f.bloomHighQuality ? 2 : 1;
            // Each pass blurs sideways from bloomA into bloomB, then vertically back into bloomA.
            // A texture must not be read while it is drawn into, hence two targets. The result
            // ends in bloomA whatever the number of passes.
            for (int i = 0; i < passes; ++i) {
                glBindFramebuffer(GL_FRAMEBUFFER, m.bloomB.fbo);
                glBindTexture(GL_TEXTURE_2D, m.bloomA.color);
                glUniform2f(glGetUniformLocation(m.blurProgram, "uStep"), 1.0f / float(bw), 0.0f);
                glDrawArrays(GL_TRIANGLES, 0, 3);
                glBindFramebuffer(GL_FRAMEBUFFER, m.bloomA.fbo);
                glBindTexture(GL_TEXTURE_2D, m.bloomB.color);
                glUniform2f(glGetUniformLocation(m.blurProgram, "uStep"), 0.0f, 1.0f / float(bh));
                glDrawArrays(GL_TRIANGLES, 0, 3);
                stats.drawCalls += 2;
            }
            stats.drawCalls += 1;
            // Stays false when a bloom target cannot be made; the frame is then drawn without glow
            // instead of failing.
            bloomReady = true;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m.final.fbo);
    // From here on sizes are output pixels; the scene is stretched when it was rendered at another
    // size.
    glViewport(0, 0, ow, oh);
    glUseProgram(m.blitProgram);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m.scene.color);
    glUniform1i(glGetUniformLocation(m.blitProgram, "uSrc"), 0);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, bloomReady ? m.bloomA.color : m.whiteTexture);
    glUniform1i(glGetUniformLocation(m.blitProgram, "uBloom"), 1);
    glActiveTexture(GL_TEXTURE0);
    const PostProcessSettings& pp = f.bloomSettings;
    // The intensity is folded into the tint, and the fourth value tells the shader whether there
    // is a glow to add.
    glUniform4f(glGetUniformLocation(m.blitProgram, "uBloomTint"), pp.bloomColor.r * pp.bloomIntensity,
                pp.bloomColor.g * pp.bloomIntensity, pp.bloomColor.b * pp.bloomIntensity, bloomReady ? 1.0f : 0.0f);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;

    // 4. Overlay in output pixels.
    if (f.overlay && !f.overlay->empty()) {
        // The overlay comes after the stretch, so it stays at full output resolution and takes no
        // part in bloom. Depth testing is off, so later batches cover earlier ones.
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glUseProgram(m.overlayProgram);
        glUniform2f(glGetUniformLocation(m.overlayProgram, "uScreen"), float(ow), float(oh));
        glUniform1i(glGetUniformLocation(m.overlayProgram, "uTex"), 0);
        glBindVertexArray(m.overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, m.overlayVbo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.overlayIbo);
        for (const Renderer::OverlayBatch& b : *f.overlay) {
            if (b.indices.empty()) continue;
            glBindTexture(GL_TEXTURE_2D, m.TextureName(b.texture));
            // Fresh storage for each batch lets GL keep the data of the batch before until its
            // draw has finished, instead of waiting for it.
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(b.vertices.size() * sizeof(OverlayVertex)), b.vertices.data(), GL_STREAM_DRAW);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(b.indices.size() * sizeof(uint32_t)), b.indices.data(), GL_STREAM_DRAW);
            glDrawElements(GL_TRIANGLES, GLsizei(b.indices.size()), GL_UNSIGNED_INT, nullptr);
            ++stats.drawCalls;
            ++stats.overlayBatches;
        }
        glBindVertexArray(0);
        glDisable(GL_BLEND);
    }

    // 5. To the window.
    if (f.toWindow) {
        // A one-to-one copy to the window's framebuffer. The final target keeps its contents, so
        // ReadFinalImage works with or without a window.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, m.final.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, ow, oh, 0, 0, ow, oh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Forget GPU copies of meshes not drawn for a while (their Mesh may be gone).
    if (m.frame % 120 == 0) {
        // Runs once in 120 frames and drops copies unused for more than 600. A mesh last drawn in
        // frame 100 survives the pass at frame 600 and goes at frame 720. If it is drawn again
        // later, Upload makes a new copy.
        for (auto it = m.meshes.begin(); it != m.meshes.end();) {
            if (m.frame - it->second.lastUsed > 600) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ibo);
                // erase returns the next element, so the iterator is advanced only in the other
                // branch.
                it = m.meshes.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Reads one error flag; the loop at the start of the next frame clears any others.
    const GLenum err = glGetError();
    if (err != GL_NO_ERROR) {
        Log::Error("Renderer: GL error " + std::to_string(err) + " while drawing a frame");
        return false;
    }
    return true;
}

// Returns the last finished frame with the top row first, overlay included. Before a final target
// exists, the result is an empty image. glReadPixels into memory waits until the GPU has finished
// drawing, so calling this each frame is slow.
Image GlDevice::ReadFinalImage() const {
    const Target& t = impl_->final;
    if (!t.fbo) return {};
    Image img(t.width, t.height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    // Rows are packed without padding, matching the image's tight layout of four bytes per pixel.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, img.Bytes());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return img.FlippedVertically();  // GL rows start at the bottom
}

}  // namespace vx::detail
