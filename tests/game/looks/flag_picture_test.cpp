// The armies' painted flags: each army's flag and small flag are painted (headless too) in the
// side's colours, the deployment pictures show them, and other names are no flags.
#include "content/ArmyData.h"
#include "content/looks/FlagPictures.h"
#include "content/looks/UnitIcons.h"
#include "engine/core/Scene.h"
#include "engine/ui/Ui.h"
#include "game/core/Army.h"
#include "game/deployment/Pictures.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using content::looks::FlagImage;

// The average colour of the flag's inner field (away from its border, emblem and fringe).
vx::Color FieldColour(const vx::Image& image) {
    double r = 0, g = 0, b = 0;
    int n = 0;
    for (int y = image.Height() / 6; y < image.Height() / 3; ++y)
        for (int x = image.Width() / 10; x < image.Width() / 4; ++x) {
            const vx::Rgba8 p = image.Get(x, y);
            r += p.r, g += p.g, b += p.b, ++n;
        }
    return {float(r / n / 255.0), float(g / n / 255.0), float(b / n / 255.0), 1.0f};
}

TEST(FlagPictures, EachArmysFlagsArePaintedInItsColours) {
    ArmyData& armies = ArmyData::Default();
    struct Case {
        const char* army;
        bool red;
    } cases[] = {{ArmyData::kRomans, true}, {ArmyData::kBarbarians, false}};
    for (const Case& c : cases) {
        const Army* army = armies.FindArmy(c.army);
        ASSERT_NE(army, nullptr) << c.army;
        const vx::Image big = FlagImage(army->_Flag), small = FlagImage(army->_SmallFlag);
        ASSERT_FALSE(big.Empty()) << army->_Flag;
        ASSERT_FALSE(small.Empty()) << army->_SmallFlag;
        EXPECT_EQ(big.Width(), 2 * small.Width()) << c.army;
        EXPECT_EQ(big.Width() * 3, big.Height() * 4) << c.army;
        const vx::Color field = FieldColour(big);
        if (c.red) {
            EXPECT_GT(field.r, 2.0f * field.b) << "the Romans' crimson";
        } else {
            EXPECT_GT(field.b, 2.0f * field.r) << "the tribes' blue";
        }
        // The fringe hangs in tassels: the bottom row is partly transparent.
        int clear = 0;
        for (int x = 0; x < big.Width(); ++x) clear += big.Get(x, big.Height() - 1).a < 128 ? 1 : 0;
        EXPECT_GT(clear, big.Width() / 4) << c.army;
        EXPECT_LT(clear, big.Width()) << c.army;
    }
    for (const char* other : {"", "flag_gauls", "roman_legionary_icon", "flag_romans_smallest"})
        EXPECT_TRUE(FlagImage(other).Empty()) << other;
}

TEST(FlagPictures, TheGamesPicturesShowTheFlagAsDrawn) {
    vx::Scene scene("Flags");
    scene.MakeCurrent();
    vx::GameObject* canvas = vx::UiBuilder::CreateCanvas(scene, "Canvas");
    vx::GameObject* o = vx::UiBuilder::CreateImage(canvas, "Flag", {0.5f, 0.5f}, {100, 75});
    vx::Ref<vx::UiImage> image(o->GetComponent<vx::UiImage>());
    content::looks::UseUnitIconPictures();
    pictures::Show(image, "flag_barbarians_small");
    EXPECT_FALSE(image->texture.IsNull());
    EXPECT_EQ(pictures::Shown(image), "flag_barbarians_small");
    pictures::Show(image, "flag_nobody");
    EXPECT_TRUE(image->texture.IsNull()) << "another name shows its swatch";
    pictures::SetPictureSource(nullptr);
}

}  // namespace
