// Shared battles in the game's files: messages about a hostile file stay on one line whatever
// the file's names hold (found by fuzz_shared_battle: a map name with a newline was echoed as it
// was); an import over a scene of the same name replaces all of it, and never a damaged list.
#include "content/Content.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "content/sandbox/SandboxScenes.h"
#include "engine/platform/Bundle.h"
#include "engine/platform/DataDirectory.h"
#include "game/terrain/TerrainFile.h"
#include "game/sandbox/SharedBattle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using ::testing::HasSubstr;

std::vector<uint8_t> Of(std::string_view t) { return {t.begin(), t.end()}; }

std::vector<uint8_t> Scene(const SceneData& record) {
    vx::Bundle b{"scene", {{"index.txt", Of(JsonHelper::ToJson(std::vector<SceneData>{record}))},
                           {"items.txt", Of("{\"Items\":[]}")}}};
    std::vector<uint8_t> out;
    EXPECT_TRUE(vx::WriteBundle(b, out));
    return out;
}

TEST(SharedBattleMessages, NamesFromTheFileAreShownOnOneLine) {
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    const SharedBattle::Checks checks{content::SandboxCatalogue::Default().Entries(), content::SandboxSceneNames()};
    SceneData good;
    good._NameOfSave = "Ford";
    good._SceneToLoad = "Scene_Sandbox";
    SharedBattle::Shared shared;
    ASSERT_TRUE(SharedBattle::ReadShared(Scene(good), "a.vexilla", checks, shared));
    EXPECT_EQ(shared.name, "Ford");

    SceneData map = good, name = good;
    map._SceneToLoad = "Sc\ne_Sandbox";
    name._NameOfSave = "Fo\rrd\n";
    for (const SceneData& r : {map, name}) {
        const vx::Status st = SharedBattle::ReadShared(Scene(r), "a.vexilla", checks, shared);
        ASSERT_FALSE(st);
        EXPECT_THAT(st.error(), HasSubstr("a.vexilla/index.txt"));
        EXPECT_EQ(st.error().find_first_of("\r\n"), std::string::npos) << st.error();
        EXPECT_TRUE(shared.name.empty());
    }
}

// A scene replaced by a shared one takes the shared one's files whole: a terrain of its own
// goes when the shared scene has none (else the old ground would come back under the new
// objects), and the list keeps one record of the name.
TEST(SharedBattleImport, AReplacedSceneKeepsNothingOfTheOld) {
    std::string error;
    ASSERT_TRUE(content::RegisterContent(error)) << error;
    const SharedBattle::Checks checks{content::SandboxCatalogue::Default().Entries(), content::SandboxSceneNames()};
    std::string pattern = (std::filesystem::temp_directory_path() / "vx-share-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path root = pattern;
    const vx::DataDirectory data(root);
    Groundwright::TerrainFileData ground;
    ground.terrains.resize(1);
    ground.terrains[0].heightDims = {2, 2};
    ground.terrains[0].heightMap = {0.0f, 0.5f, 0.25f, 1.0f};
    ASSERT_TRUE(Groundwright::SaveTerrainFile(data, "Ford", ground));
    ASSERT_TRUE(data.Write("Saves/Ford.txt", "{\"Items\":[]}"));
    SceneData old;
    old._NameOfSave = "Ford";
    old._DayTime = 3;
    SceneData other;
    other._NameOfSave = "Other";
    ASSERT_TRUE(data.Write("SceneData.txt", JsonHelper::ToJson(std::vector<SceneData>{old, other})));

    SceneData fresh;
    fresh._NameOfSave = "Ford";
    fresh._SceneToLoad = "Scene_SandboxCoast";
    SharedBattle::Shared shared;
    ASSERT_TRUE(SharedBattle::ReadShared(Scene(fresh), "a.vexilla", checks, shared));
    EXPECT_TRUE(SharedBattle::Clashes(data, shared));
    const vx::Status refused = SharedBattle::Import(data, shared, false);
    EXPECT_FALSE(refused);
    EXPECT_THAT(refused.error(), HasSubstr("already there"));
    EXPECT_TRUE(data.Exists("FordTERRAIN.txt"));

    ASSERT_TRUE(SharedBattle::Import(data, shared, true));
    EXPECT_FALSE(data.Exists("FordTERRAIN.txt"));
    std::string text;
    std::vector<SceneData> index;
    ASSERT_TRUE(data.Read("SceneData.txt", text));
    ASSERT_TRUE(JsonHelper::FromJson(text, "SceneData.txt", index));
    ASSERT_EQ(index.size(), 2u);
    EXPECT_EQ(index[0]._NameOfSave, "Other");
    EXPECT_EQ(index[1]._NameOfSave, "Ford");
    EXPECT_EQ(index[1]._SceneToLoad, "Scene_SandboxCoast");
    EXPECT_EQ(index[1]._DayTime, 0);

    // A damaged list of saved battles is not replaced by an import: nothing is written.
    ASSERT_TRUE(data.Write("SceneData.txt", "{\"Items\":[{"));
    SceneData third;
    third._NameOfSave = "Third";
    ASSERT_TRUE(SharedBattle::ReadShared(Scene(third), "b.vexilla", checks, shared));
    const vx::Status damaged = SharedBattle::Import(data, shared, false);
    EXPECT_FALSE(damaged);
    EXPECT_THAT(damaged.error(), HasSubstr("nothing was imported"));
    EXPECT_FALSE(data.Exists("Saves/Third.txt"));
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
}

}  // namespace
