// The balance table of vexilla-sim (--matrix) on a few unit types: the shape of its JSON, rates
// that are shares of whole and half battles, the same table with one battle at a time or many,
// the text form's verdict matching the JSON's, and bad options refused with one line.
#include "tests/apps/BinaryRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

namespace {

using nlohmann::json;

class Matrix : public vxtest::TempFolderTest {
protected:
    vxtest::RunResult Sim(const std::string& args) { return RunBinary(VEXILLA_SIM_PATH, args); }
    static constexpr const char* kFew = "--matrix --units Legionary,Scorpio,Tribesman,Slinger --seeds 1 --budget 200 --max-seconds 90";
};

TEST_F(Matrix, AFewTypesGiveTheSameTableWithOneOrManyBattlesAtOnce) {
    const vxtest::RunResult many = Sim(std::string(kFew) + " --jobs 4 --json");
    ASSERT_EQ(many.exitCode, 0) << many.err;
    const json t = json::parse(many.out, nullptr, false);
    ASSERT_FALSE(t.is_discarded()) << many.out;
    EXPECT_EQ(t["romans"], json::array({"Legionary", "Scorpio"}));
    EXPECT_EQ(t["barbarians"], json::array({"Tribesman", "Slinger"}));
    EXPECT_EQ(t["roman_prices"], json::array({10, 100}));
    EXPECT_EQ(t["battles"], 2 * 2 * 2);
    ASSERT_EQ(t["roman_win_rate"].size(), 2u);
    for (size_t r = 0; r < 2; ++r) {
        ASSERT_EQ(t["roman_win_rate"][r].size(), 2u);
        double overall = 0.0;
        for (size_t b = 0; b < 2; ++b) {
            // Two battles a pairing (one per side), each won, lost or half: quarters only.
            const double v = t["roman_win_rate"][r][b].get<double>();
            EXPECT_GE(v, 0.0);
            EXPECT_LE(v, 1.0);
            EXPECT_DOUBLE_EQ(v * 4.0, std::round(v * 4.0));
            overall += v / 2.0;
        }
        EXPECT_NEAR(t["roman_overall"][r].get<double>(), overall, 1e-3);
    }
    // The battles are the same however many run at once.
    const vxtest::RunResult one = Sim(std::string(kFew) + " --jobs 1 --json");
    ASSERT_EQ(one.exitCode, 0) << one.err;
    EXPECT_EQ(one.out, many.out);

    // The text: a row per Roman type, and the verdict the JSON gives.
    const vxtest::RunResult text = Sim(std::string(kFew) + " --jobs 4");
    ASSERT_EQ(text.exitCode, 0) << text.err;
    EXPECT_NE(text.out.find("Legionary (10)"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Scorpio (100)"), std::string::npos) << text.out;
    EXPECT_EQ(t["dominant"].empty(), text.out.find("No unit type dominates its price band") != std::string::npos) << text.out;
    for (const json& d : t["dominant"])
        EXPECT_NE(text.out.find(d["unit"].get<std::string>() + " dominates"), std::string::npos) << text.out;
}

TEST_F(Matrix, BadOptionsAreOneLineAndExitTwo) {
    const char* cases[] = {"--matrix --units Legionary,Nobody", "--matrix --units Legionary,Triarius",
                           "--matrix --seeds 0",               "--matrix --jobs x",
                           "--seeds 2",                        "--matrix --budget -5",
                           "--matrix x.json",                  "--matrix --units ''"};
    for (const char* args : cases) {
        const vxtest::RunResult r = Sim(args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << args << ": " << r.err;
    }
}

}  // namespace
