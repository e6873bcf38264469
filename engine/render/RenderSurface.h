#pragma once
// RenderSurface: what the renderer draws into - a window with a GL ES 3.0 context. The window
// module implements it; the renderer never sees SDL.

namespace vx {

class RenderSurface {
public:
    virtual ~RenderSurface() = default;
    // Makes the surface's GL context current on this thread; false when it cannot.
    virtual bool MakeCurrent() = 0;
    // Size of the default framebuffer in pixels.
    virtual void GetDrawableSize(int& width, int& height) const = 0;
    // Shows the finished frame.
    virtual void Present() = 0;
};

// Frees every GL object the renderers made (meshes, textures, targets, shaders) while the
// context is still current. Call before destroying the GL context; CPU copies of textures are
// kept and uploaded again on the next context.
void ReleaseGpuResources();

}  // namespace vx
