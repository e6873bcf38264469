// The barracks end to end in the real binary, headless: a prepared store gives the player gold,
// a script buys unit type 4, upgrades two types, equips the new one into the fifth deployment
// button and leaves; --print-prefs then shows what the barracks stored.

#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using vxtest::RunResult;

class BarracksApp : public vxtest::TempFolderTest {
protected:
    RunResult Run(const std::string& args) {
        return RunBinary(VEXILLA_PATH, args + " --data-dir '" + (dir / "data").string() + "'");
    }
    // A store holding only this much gold, as a player who has won some battles.
    void PrepareStore(int gold) {
        fs::remove_all(dir / "data");
        fs::create_directories(dir / "data");
        std::ofstream(dir / "data" / "prefs.json")
            << R"({"format": "vexilla-prefs", "version": 1, "entries": [{"int": )" << gold << R"(, "key": "GoldKey"}]})";
    }
    std::map<std::string, std::string> Prefs() {
        RunResult r = Run("--print-prefs");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        std::map<std::string, std::string> m;
        std::istringstream in(r.out);
        for (std::string line; std::getline(in, line);)
            if (auto eq = line.find('='); eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
        return m;
    }
};

TEST_F(BarracksApp, BuyUpgradeEquipAndLeaveAreStoredInTheSidesOwnLists) {
    // Past the opening fade: buy type 4 (it is selected then), raise it a level, raise type 1
    // two levels, put type 4 on the fifth button, leave.
    const std::string script = R"([
 {"at": 1.3, "click": "OpenBuyPopupButton4"}, {"at": 1.5, "click": "PressYesBuyPopupButton"},
 {"at": 1.7, "click": "UpgradeUnitButton"},
 {"at": 1.9, "click": "SelectUnitButton1"}, {"at": 2.0, "click": "UpgradeUnitButton"}, {"at": 2.1, "click": "UpgradeUnitButton"},
 {"at": 2.3, "click": "SelectUnitButton4"}, {"at": 2.4, "click": "EquipUnitButton"},
 {"at": 2.6, "click": "EquipUnitToButtonButton5"},
 {"at": 4.4, "click": "LeaveBarracksMenuButton"}, {"at": 5.0, "quit": true}])";
    const fs::path path = Write("barracks.json", script);
    struct Case {
        const char* side;
        const char* own;    // the side's key prefix
        const char* other;  // the other side's
    } cases[] = {{"barbarians", "Us", "Uk"}, {"romans", "Uk", "Us"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        PrepareStore(1000);
        RunResult r = Run(std::string("--headless --scene Scene_Barracks --side ") + c.side + " --script '" +
                          path.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto p = Prefs();
        const std::string own = c.own, other = c.other;
        EXPECT_EQ(p["GoldKey"], "200");  // 1000 - 500 for the type - 3 x 100 for the levels
        EXPECT_EQ(p[own + "UnitsUnlockedKey4"], "1");
        EXPECT_EQ(p[own + "UnitsUnlockedKey5"], "0");
        EXPECT_EQ(p[own + "UnitLevelsKey4"], "2");
        EXPECT_EQ(p[own + "UnitLevelsKey1"], "3");
        EXPECT_EQ(p[own + "UnitLevelsKey0"], "1");
        const char* slots[] = {"1", "2", "3", "4", "5", "0"};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(p[own + "SlotUnitsKey" + std::to_string(i)], slots[i]) << i;
        // The other side's lists are untouched.
        EXPECT_EQ(p[other + "UnitsUnlockedKey4"], "0");
        EXPECT_EQ(p[other + "UnitLevelsKey1"], "1");
        EXPECT_EQ(p[other + "SlotUnitsKey4"], "0");
    }
}

TEST_F(BarracksApp, APurchaseTheGoldCannotPayForOpensNoQuestionAndStoresNothing) {
    PrepareStore(400);
    // The question never opens, so its button is not there to press.
    const fs::path path = Write("short.json", R"([
 {"at": 1.3, "click": "OpenBuyPopupButton4"}, {"at": 1.5, "click": "PressYesBuyPopupButton", "if_present": true},
 {"at": 1.7, "click": "UpgradeUnitButton"}, {"at": 2.0, "quit": true}])");
    RunResult r = Run("--headless --scene Scene_Barracks --script '" + path.string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto p = Prefs();
    EXPECT_EQ(p["GoldKey"], "300");  // only the upgrade was paid for
    EXPECT_EQ(p["UsUnitsUnlockedKey4"], "0");
    EXPECT_EQ(p["UsUnitLevelsKey0"], "2");

    const fs::path strict = Write("strict.json", R"([
 {"at": 1.3, "click": "OpenBuyPopupButton5"}, {"at": 1.5, "click": "PressYesBuyPopupButton"}])");
    r = Run("--headless --scene Scene_Barracks --script '" + strict.string() + "'");
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_NE(r.err.find("PressYesBuyPopupButton"), std::string::npos) << r.err;
}

TEST_F(BarracksApp, TheSideOfAStartedSceneIsChecked) {
    RunResult r = Run("--headless --scene Scene_Barracks --side gauls --frames 5");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find("unknown side 'gauls'"), std::string::npos) << r.err;
}

// The camp notice board in the real binary: read to the end it pays 500 gold once and the
// store keeps it; closed early it pays nothing.
TEST_F(BarracksApp, TheNoticeBoardPaysOnlyForANoticeReadToTheEnd) {
    struct Case {
        const char* name;
        const char* script;
        const char* gold;
    } cases[] = {
        {"read to the end", R"([{"at": 1.3, "click": "PlayRewardedAdButton"}, {"at": 9.0, "quit": true}])", "540"},
        {"closed early",
         R"([{"at": 1.3, "click": "PlayRewardedAdButton"}, {"at": 4.0, "click": "CloseAdButton"}, {"at": 9.0, "quit": true}])",
         "40"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrepareStore(40);
        const fs::path path = Write("notice.json", c.script);
        RunResult r = Run("--headless --scene Scene_Barracks --script '" + path.string() + "'");
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(Prefs()["GoldKey"], c.gold);
    }
}

}  // namespace
