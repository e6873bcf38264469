#pragma once
// CPU images (RGBA8), their mip chains, trilinear resampling and PNG output.
// No GL here: images are made and resampled headless; the renderer uploads them.

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// One RGBA8 pixel.
struct Rgba8 {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    friend constexpr bool operator==(Rgba8, Rgba8) = default;
};

// ============================================================================================
// Image: width x height RGBA8 pixels, row-major, row 0 first in memory. Texture coordinate
// v = 0 samples row 0. PNG files are written with row 0 as the top row.
// ============================================================================================
class Image {
public:
    Image() = default;
    // A width x height image filled with `fill`; negative sizes give an empty image.
    Image(int width, int height, Rgba8 fill = {});

    int Width() const { return width_; }
    int Height() const { return height_; }
    bool Empty() const { return width_ <= 0 || height_ <= 0; }

    // Pixel at (x, y); coordinates are clamped to the image (an empty image reads as zero).
    Rgba8 Get(int x, int y) const;
    // Sets pixel (x, y); ignored outside the image.
    void Set(int x, int y, Rgba8 c);
    // Fills the whole image with one colour.
    void Fill(Rgba8 c);

    Rgba8* Pixels() { return pixels_.data(); }
    const Rgba8* Pixels() const { return pixels_.data(); }
    // Raw bytes, 4 per pixel, width * height * 4 in all.
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(pixels_.data()); }
    uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(pixels_.data()); }

    // Copies `src` into this image with its row 0 at row `y`, column 0 at `x`; clipped.
    void Blit(const Image& src, int x, int y);
    // The same pixels with the row order reversed.
    Image FlippedVertically() const;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<Rgba8> pixels_;
};

// The mip chain of `src`: level 0 is a copy, each next level halves each side (at least 1)
// with a box filter, down to 1 x 1. Cost: 4/3 of the source size.
std::vector<Image> BuildMipChain(const Image& src);

// Resamples `src` to width x height with trilinear filtering: the mip level is chosen from the
// size ratio, two neighbouring levels are sampled bilinearly (pixel centres, clamp to edge)
// and blended by the fractional level. Upscaling samples level 0 bilinearly.
// Returns an empty image for a non-positive size or an empty source.
Image Resample(const Image& src, int width, int height);

// Writes `image` as a PNG file (row 0 at the top). Returns false and sets `error` on failure.
bool WritePng(const Image& image, const std::string& path, std::string* error = nullptr);

}  // namespace vx
