// The replays kept in the data directory: one per battle's end, numbered on, the last 20 kept;
// a kept replay reads back as it was written.
#include "engine/core/Scene.h"
#include "engine/input/RunJournal.h"
#include "engine/platform/DataDirectory.h"
#include "game/battle/BattleReplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(ReplayFiles, EveryBattleEndKeepsOneAndOnlyTheLastTwentyStay) {
    std::string pattern = (fs::temp_directory_path() / "vx-replays-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path root = pattern;
    vx::DataDirectory::SetCurrentRoot(root);
    vx::RunJournal& journal = vx::CurrentRunJournal();
    const vx::RunJournal before = journal;
    journal = vx::RunJournal{};
    journal.seed = 7;
    journal.startArguments = {"--level", "Level3"};
    journal.frames = 240;
    journal.events = {R"({"at": 0.5, "key_down": "Space"})"};

    vx::Scene scene;
    EXPECT_EQ(SaveBattleReplay(scene, true), "Replays/replay-000001.json");
    for (int i = 0; i < 23; ++i) SaveBattleReplay(scene, false);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(root / kReplayFolder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 20u);
    EXPECT_EQ(names.front(), "replay-000005.json");
    EXPECT_EQ(names.back(), "replay-000024.json");

    Replay back;
    std::string error;
    ASSERT_TRUE(ReadReplay((root / kReplayFolder / names.back()).string(), back, error)) << error;
    EXPECT_EQ(back.seed, 7u);
    EXPECT_EQ(back.arguments, journal.startArguments);
    EXPECT_EQ(back.frames, 240);
    EXPECT_EQ(back.result.winner, "enemy");
    EXPECT_NE(back.eventsJson.find("Space"), std::string::npos);

    // Outside an app run there is no input to keep: nothing is written.
    journal.frames = 0;
    EXPECT_EQ(SaveBattleReplay(scene, true), "");
    journal = before;
    std::error_code ec;
    fs::remove_all(root, ec);
}

}  // namespace
