#include "engine/render/Image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace vx {
namespace {

Image Checker(int w, int h, Rgba8 a, Rgba8 b) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.Set(x, y, ((x + y) & 1) ? b : a);
    return img;
}

TEST(Image, GetClampsAndSetIgnoresOutside) {
    Image img(2, 2, {1, 2, 3, 4});
    img.Set(1, 1, {9, 9, 9, 9});
    img.Set(5, 0, {7, 7, 7, 7});
    img.Set(-1, 0, {7, 7, 7, 7});
    EXPECT_EQ(img.Get(10, 10), (Rgba8{9, 9, 9, 9}));
    EXPECT_EQ(img.Get(-3, 0), (Rgba8{1, 2, 3, 4}));
    EXPECT_TRUE(Image(0, 5).Empty());
    EXPECT_TRUE(Image(-2, 5).Empty());
    EXPECT_EQ(Image().Get(0, 0), Rgba8{});
}

TEST(Image, MipChainHalvesDownToOnePixelAndAverages) {
    Image img = Checker(4, 2, {0, 0, 0, 255}, {200, 100, 50, 255});
    auto chain = BuildMipChain(img);
    ASSERT_EQ(chain.size(), 3u);  // 4x2, 2x1, 1x1
    EXPECT_EQ(chain[1].Width(), 2);
    EXPECT_EQ(chain[1].Height(), 1);
    EXPECT_EQ(chain[2].Width(), 1);
    EXPECT_EQ(chain[2].Height(), 1);
    EXPECT_EQ(chain[2].Get(0, 0), (Rgba8{100, 50, 25, 255}));

    // Odd sides keep every source pixel in some footprint: a lone bright last column shows.
    Image odd(3, 1, {0, 0, 0, 0});
    odd.Set(2, 0, {255, 255, 255, 255});
    auto oddChain = BuildMipChain(odd);
    ASSERT_EQ(oddChain.size(), 2u);
    EXPECT_GT(oddChain[1].Get(0, 0).r, 0);
}

TEST(Resample, SameSizeIsIdentity) {
    Image img = Checker(5, 3, {10, 20, 30, 40}, {250, 240, 230, 220});
    Image out = Resample(img, 5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(out.Get(x, y), img.Get(x, y)) << x << "," << y;
}

TEST(Resample, ShrinkingACheckerboardUsesTheMipChain) {
    // A bilinear-only shrink of a 1-pixel checker to a quarter would alias to pure colours;
    // trilinear sampling reads the averaged mip levels and gives the mean grey.
    Image img = Checker(16, 16, {0, 0, 0, 255}, {255, 255, 255, 255});
    Image out = Resample(img, 4, 4);
    ASSERT_EQ(out.Width(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_NEAR(out.Get(x, y).r, 128, 2);
}

TEST(Resample, FractionalLevelBlendsTwoLevels) {
    // 8 -> 3 is level log2(8/3) = 1.415: between the 4x4 and 2x2 levels. A left-black,
    // right-white image keeps a gradient whose middle pixel is grey and whose ends differ.
    Image img(8, 8, {0, 0, 0, 255});
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) img.Set(x, y, {255, 255, 255, 255});
    Image out = Resample(img, 3, 3);
    EXPECT_LT(out.Get(0, 1).r, out.Get(1, 1).r);
    EXPECT_LT(out.Get(1, 1).r, out.Get(2, 1).r);
    EXPECT_NEAR(out.Get(1, 1).r, 128, 2);
    // Symmetric image, symmetric result.
    EXPECT_NEAR(int(out.Get(0, 1).r) + int(out.Get(2, 1).r), 255, 2);
}

TEST(Resample, UpscaleInterpolatesBetweenPixelCentres) {
    Image img(2, 1, {0, 0, 0, 255});
    img.Set(1, 0, {200, 0, 0, 255});
    Image out = Resample(img, 4, 1);
    // Centres at u = 1/8, 3/8, 5/8, 7/8 -> source x = -0.25, 0.25, 0.75, 1.25 (clamped).
    EXPECT_EQ(out.Get(0, 0).r, 0);
    EXPECT_EQ(out.Get(1, 0).r, 50);
    EXPECT_EQ(out.Get(2, 0).r, 150);
    EXPECT_EQ(out.Get(3, 0).r, 200);
}

TEST(Resample, RejectsEmptyInputs) {
    EXPECT_TRUE(Resample(Image(), 4, 4).Empty());
    EXPECT_TRUE(Resample(Image(2, 2), 0, 4).Empty());
}

TEST(Image, WritePngAndFlip) {
    Image img(2, 2, {0, 0, 0, 255});
    img.Set(0, 0, {255, 0, 0, 255});
    Image flipped = img.FlippedVertically();
    EXPECT_EQ(flipped.Get(0, 1), (Rgba8{255, 0, 0, 255}));
    auto path = std::filesystem::temp_directory_path() / "vx_image_test.png";
    std::string error;
    ASSERT_TRUE(WritePng(img, path.string(), &error)) << error;
    EXPECT_GT(std::filesystem::file_size(path), 8u);
    std::filesystem::remove(path);
    EXPECT_FALSE(WritePng(img, "/nonexistent-dir/x.png", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace vx
