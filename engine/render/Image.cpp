/*
 * Stores pixels in one row-major vector and builds filtering and PNG output on top of it. Resample
 * is the main path: when shrinking, it gets halved levels from BuildMipChain, picks two by the
 * size ratio, samples them at each output pixel's centre and rounds the blend back to bytes. The
 * filters read through Get, whose clamping supplies the edge behaviour, and write through Set. An
 * empty image has zero sizes and no pixels, and each entry point handles it before sampling or
 * writing.
 */
#include "engine/render/Image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include <stb/stb_image_write.h>

namespace vx {

Image::Image(int width, int height, Rgba8 fill) {
    // Returning here keeps both sizes at zero, so Empty() holds and the sizes agree with the empty
    // vector.
    if (width <= 0 || height <= 0) return;
    width_ = width;
    height_ = height;
    // Widening before the multiplication keeps the pixel count from overflowing int.
    pixels_.assign(size_t(width) * size_t(height), fill);
}

Rgba8 Image::Get(int x, int y) const {
    // std::clamp needs low <= high, which a width or height of zero would break.
    if (Empty()) return {};
    x = std::clamp(x, 0, width_ - 1);
    y = std::clamp(y, 0, height_ - 1);
    return pixels_[size_t(y) * size_t(width_) + size_t(x)];
}

void Image::Set(int x, int y, Rgba8 c) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    pixels_[size_t(y) * size_t(width_) + size_t(x)] = c;
}

void Image::Fill(Rgba8 c) { std::fill(pixels_.begin(), pixels_.end(), c); }

void Image::Blit(const Image& src, int x, int y) {
    for (int sy = 0; sy < src.Height(); ++sy) {
        int dy = y + sy;
        // Clipping per row and per pixel lets x and y be negative: with y = -2, source row 2 is
        // the first one copied, into row 0.
        if (dy < 0 || dy >= height_) continue;
        for (int sx = 0; sx < src.Width(); ++sx) {
            int dx = x + sx;
            if (dx < 0 || dx >= width_) continue;
            pixels_[size_t(dy) * size_t(width_) + size_t(dx)] =
                src.pixels_[size_t(sy) * size_t(src.width_) + size_t(sx)];
        }
    }
}

Image Image::FlippedVertically() const {
    Image out(width_, height_);
    for (int y = 0; y < height_; ++y)
        std::copy_n(pixels_.begin() + std::ptrdiff_t(y) * width_, width_,
                    out.pixels_.begin() + std::ptrdiff_t(height_ - 1 - y) * width_);
    return out;
}

namespace {

// Halves each side (at least 1). Each destination pixel averages the source pixels that
// fall inside its footprint, so odd sizes keep their last row and column.
Image Downsample(const Image& src) {
    const int w = std::max(1, src.Width() / 2), h = std::max(1, src.Height() / 2);
    Image out(w, h);
    const float fx = float(src.Width()) / float(w), fy = float(src.Height()) / float(h);
    for (int y = 0; y < h; ++y) {
        // The row range is half-open. Height 5 gives h = 2 and fy = 2.5, so row 0 averages source
        // rows 0-1 and row 1 averages rows 2-4. The max keeps at least one row, so n is never
        // zero.
        const int y0 = int(std::floor(y * fy)), y1 = std::max(y0 + 1, int(std::floor((y + 1) * fy)));
        for (int x = 0; x < w; ++x) {
            const int x0 = int(std::floor(x * fx)), x1 = std::max(x0 + 1, int(std::floor((x + 1) * fx)));
            uint32_t sum[4] = {0, 0, 0, 0};
            uint32_t n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    Rgba8 c = src.Get(sx, sy);
                    sum[0] += c.r; sum[1] += c.g; sum[2] += c.b; sum[3] += c.a;
                    ++n;
                }
            // Adding n / 2 rounds to nearest: a sum of 10 over 4 pixels gives 3, not 2.
            out.Set(x, y, Rgba8{uint8_t((sum[0] + n / 2) / n), uint8_t((sum[1] + n / 2) / n),
                                uint8_t((sum[2] + n / 2) / n), uint8_t((sum[3] + n / 2) / n)});
        }
    }
    return out;
}

struct Rgba32f {
    float r = 0, g = 0, b = 0, a = 0;
};

Rgba32f ToFloat(Rgba8 c) { return {float(c.r), float(c.g), float(c.b), float(c.a)}; }

Rgba32f Mix(Rgba32f a, Rgba32f b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Bilinear sample at normalised (u, v) with pixel centres at (i + 0.5) / size, clamp to edge.
Rgba32f SampleBilinear(const Image& img, float u, float v) {
    // Subtracting 0.5 puts whole numbers on pixel centres: at width 4, u = 0.5 gives px = 1.5,
    // halfway between columns 1 and 2. Near the edges x0 can be -1 or x0 + 1 can equal the width;
    // Get clamps both.
    const float px = u * float(img.Width()) - 0.5f, py = v * float(img.Height()) - 0.5f;
    const float x0f = std::floor(px), y0f = std::floor(py);
    const float tx = px - x0f, ty = py - y0f;
    const int x0 = int(x0f), y0 = int(y0f);
    Rgba32f top = Mix(ToFloat(img.Get(x0, y0)), ToFloat(img.Get(x0 + 1, y0)), tx);
    Rgba32f bottom = Mix(ToFloat(img.Get(x0, y0 + 1)), ToFloat(img.Get(x0 + 1, y0 + 1)), tx);
    return Mix(top, bottom, ty);
}

uint8_t ToByte(float f) { return uint8_t(std::clamp(std::lround(f), 0L, 255L)); }

}  // namespace

std::vector<Image> BuildMipChain(const Image& src) {
    std::vector<Image> chain;
    if (src.Empty()) return chain;
    // Each pass starts from the previous level, so 5 x 2 becomes 2 x 1, then 1 x 1.
    chain.push_back(src);
    while (chain.back().Width() > 1 || chain.back().Height() > 1) chain.push_back(Downsample(chain.back()));
    return chain;
}

Image Resample(const Image& src, int width, int height) {
    if (src.Empty() || width <= 0 || height <= 0) return {};
    // Level of detail from the larger shrink factor, as a GPU picks it for a stretched quad.
    const float ratio = std::max(float(src.Width()) / float(width), float(src.Height()) / float(height));
    float lod = ratio > 1.0f ? std::log2(ratio) : 0.0f;
    std::vector<Image> chain;
    if (lod > 0.0f) {
        chain = BuildMipChain(src);
        // Rounding down can leave fewer levels than the ratio asks for: 5 x 5 to 1 x 1 gives lod
        // 2.32, but the last level is 2.
        lod = std::min(lod, float(chain.size() - 1));
    }
    // Shrinking 8 x 8 to 3 x 3 gives lod of about 1.415, so levels 1 and 2 are blended with t of
    // about 0.415.
    const int l0 = int(std::floor(lod));
    const int l1 = std::min(l0 + 1, chain.empty() ? 0 : int(chain.size()) - 1);
    const float t = lod - float(l0);
    // Without a chain both references point at src, which avoids a copy. Otherwise they point into
    // chain, which must not change while they are in use.
    const Image& a = chain.empty() ? src : chain[size_t(l0)];
    const Image& b = chain.empty() ? src : chain[size_t(l1)];

    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        const float v = (float(y) + 0.5f) / float(height);
        for (int x = 0; x < width; ++x) {
            const float u = (float(x) + 0.5f) / float(width);
            Rgba32f c = SampleBilinear(a, u, v);
            if (t > 0.0f && l1 != l0) c = Mix(c, SampleBilinear(b, u, v), t);
            out.Set(x, y, Rgba8{ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)});
        }
    }
    return out;
}

bool WritePng(const Image& image, const std::string& path, std::string* error) {
    if (image.Empty()) {
        if (error) *error = "cannot write an empty image to " + path;
        return false;
    }
    // The last argument is the row stride in bytes; rows are packed without padding. A zero result
    // means failure.
    if (!stbi_write_png(path.c_str(), image.Width(), image.Height(), 4, image.Bytes(), image.Width() * 4)) {
        if (error) *error = "could not write PNG file " + path;
        return false;
    }
    return true;
}

}  // namespace vx
