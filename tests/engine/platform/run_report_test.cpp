// The run report: fields in the order they were set, nested objects, replaced values, the
// file written in one piece, and the writability check made before a run.

#include "engine/platform/DataDirectory.h"
#include "engine/platform/RunReport.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vx {
namespace {

TEST(RunReport, FieldsKeepTheirOrderAndNestedObjectsAreShared) {
    RunReport report;
    ReportObject root = report.Root();
    root.SetString("scene", "Scene_Battle_Meadow");
    root.SetInt("frames", 120);
    root.SetNumber("seconds", 2.0);
    root.SetNull("winner");
    root.SetStrings("panels", {"StrategyCanvas"});
    ReportObject ally = root.Object("ally");
    ally.SetInt("alive", 18);
    ally.Object("units").Object("Legionary").SetInt("count", 18);
    // A second hand on the same object adds to it, and a key set again is replaced in place.
    root.Object("ally").Object("units").Object("Legionary").SetInt("health", 120);
    root.SetInt("frames", 121);
    root.SetBool("done", true);
    root.SetNumber("bad", std::nan(""));
    EXPECT_TRUE(root.Has("ally"));
    EXPECT_FALSE(root.Has("enemy"));
    EXPECT_EQ(report.ToJson(),
              R"({"scene":"Scene_Battle_Meadow","frames":121,"seconds":2.0,"winner":null,"panels":["StrategyCanvas"],)"
              R"("ally":{"alive":18,"units":{"Legionary":{"count":18,"health":120}}},"done":true,"bad":null})");
    // A value of another kind under a key asked for as an object becomes an object.
    root.Object("frames").SetInt("n", 1);
    EXPECT_NE(report.ToJson().find(R"("frames":{"n":1})"), std::string::npos);
}

TEST(RunReport, IsWrittenAsOneLineAndReplacesAnOldFile) {
    test::TempDir temp;
    const fs::path file = temp.path() / "report.json";
    std::ofstream(file) << "old and longer than the new report";
    RunReport report;
    report.Root().SetString("scene", "A\nB");
    ASSERT_TRUE(report.Write(file));
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "{\"scene\":\"A\\nB\"}\n");
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);
}

TEST(CheckFileWritable, RefusesWhatAWriteWouldRefuseAndLeavesNothingBehind) {
    test::TempDir temp;
    EXPECT_TRUE(CheckFileWritable(temp.path() / "report.json"));
    std::ofstream(temp.path() / "old.json") << "x";
    EXPECT_TRUE(CheckFileWritable(temp.path() / "old.json"));
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);

    Status noFolder = CheckFileWritable(temp.path() / "missing" / "report.json");
    EXPECT_FALSE(noFolder);
    EXPECT_NE(noFolder.error().find("missing"), std::string::npos) << noFolder.error();
    fs::create_directory(temp.path() / "folder");
    EXPECT_FALSE(CheckFileWritable(temp.path() / "folder"));
    if (::geteuid() != 0) {  // root writes anywhere
        fs::create_directory(temp.path() / "locked");
        fs::permissions(temp.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(CheckFileWritable(temp.path() / "locked" / "report.json"));
        fs::permissions(temp.path() / "locked", fs::perms::owner_all);
    }
}

}  // namespace
}  // namespace vx
