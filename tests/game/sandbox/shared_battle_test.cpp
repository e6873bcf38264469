// Shared battles read in the game: messages about a hostile file stay on one line whatever the
// file's names hold (found by fuzz_shared_battle: a map name with a newline was echoed as it was).
#include "content/Content.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "content/sandbox/SandboxScenes.h"
#include "engine/platform/Bundle.h"
#include "game/sandbox/SharedBattle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

}  // namespace
