#include "content/ArmyData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using Rank = GlobalEnums::Rank;

// The game's two armies: every unit type in rank order, with a battle template, a first-person
// template and a name in each of the fourteen languages.
TEST(ArmyData, BothArmiesHaveEveryUnitTypeInRankOrder) {
    ArmyData& data = ArmyData::Default();
    for (const char* name : {ArmyData::kRomans, ArmyData::kBarbarians}) {
        SCOPED_TRACE(name);
        Army* army = data.FindArmy(name);
        ASSERT_NE(army, nullptr);
        ASSERT_EQ(army->_AllRanks.size(), size_t(GlobalEnums::kRankCount));
        for (size_t r = 0; r < army->_AllRanks.size(); ++r) {
            const Ranks* unit = army->_AllRanks[r];
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(unit->_Rank, Rank(r));
            EXPECT_TRUE(unit->_TemplateSoldiersRank.IsSet());
            EXPECT_TRUE(unit->_TemplateForFPS.IsSet());
            EXPECT_GT(unit->_Health, 0);
            EXPECT_GT(unit->_Damage, 0);
            EXPECT_GT(unit->_RecruitmentPrice, 0);
            ASSERT_EQ(unit->_LocalizedNames.size(), ArmyData::kLanguageCount);
            EXPECT_EQ(unit->_LocalizedNames[0], unit->_Name);  // language 0 is English
            for (const std::string& t : unit->_LocalizedBenefits) EXPECT_FALSE(t.empty());
            EXPECT_EQ(unit->_LocalizedBenefits[0], unit->_Benefits);
            EXPECT_EQ(unit->_LocalizedBenefits.size(), ArmyData::kLanguageCount);
            EXPECT_NE(data.FindStatsByTemplate(unit->_TemplateSoldiersRank.GetName()), nullptr);
        }
    }
    // The two armies share no record: each side's unit types are its own.
    EXPECT_NE(data.FindArmy(ArmyData::kRomans)->_AllRanks[0], data.FindArmy(ArmyData::kBarbarians)->_AllRanks[0]);
}

// A rough guard on the tuning: per coin of recruitment price, no melee type outclasses the
// others by more than a factor of two. Strength of a side of N soldiers grows with
// N * health * damage / attack period, and N is the budget over the price.
TEST(ArmyData, NoMeleeTypeDominatesAtItsPrice) {
    ArmyData& data = ArmyData::Default();
    for (const char* name : {ArmyData::kRomans, ArmyData::kBarbarians}) {
        SCOPED_TRACE(name);
        std::vector<double> value;
        for (const Ranks* unit : data.FindArmy(name)->_AllRanks) {
            const UnitSoldierStats* s = data.FindStatsByTemplate(unit->_TemplateSoldiersRank.GetName());
            ASSERT_NE(s, nullptr);
            if (s->kind != UnitSoldierStats::Kind::Melee) continue;
            const double perSoldier = double(unit->_Health) * unit->_Damage / s->attackPeriod;
            value.push_back(std::sqrt(perSoldier) / unit->_RecruitmentPrice);
        }
        ASSERT_GE(value.size(), 3u);
        const auto [lo, hi] = std::minmax_element(value.begin(), value.end());
        EXPECT_LT(*hi / *lo, 2.0);
    }
}

namespace {

// A data folder with one valid unit and army that each case breaks in one place.
class BrokenData : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() / ("vx_armydata_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "armies");
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void Write(const std::string& file, const std::string& text) { std::ofstream(dir / file) << text; }
    std::string Load() {
        ArmyData data;
        vx::Status s = ArmyData::Load(dir.string(), {"test"}, data);
        return s ? std::string() : s.error();
    }
    static std::string Unit(const std::string& id, const std::string& rank, const std::string& extra = "") {
        return "  {\"id\": \"" + id + "\", \"name\": \"N\", \"rank\": \"" + rank +
               "\", \"recruitment_price\": 10,\n   \"health\": 100, \"damage\": 20, \"template\": \"T_" + id + "\"" +
               extra + "}";
    }
    std::filesystem::path dir;
};

}  // namespace

// Every problem is reported with the file, the line, the record and the field.
TEST_F(BrokenData, ErrorsNameFileLineRecordAndField) {
    struct Case {
        std::string units, army;
        std::vector<std::string> expect;  // substrings of the message
    };
    const std::string okArmy = "{\"name\": \"test\", \"units\": [\"a\", \"b\"]}";
    const std::string okUnits = "{\"units\": [\n" + Unit("a", "Peasant") + ",\n" + Unit("b", "Pikeman") + "\n]}";
    const Case cases[] = {
        // a gold price given as text, in the second record (its fields start on line 5)
        {"{\"units\": [\n" + Unit("a", "Peasant") + ",\n" + Unit("b", "Pikeman", ", \"price_gold\": \"lots\"") + "\n]}",
         okArmy, {"units.json:5", "\"price_gold\"", "unit record 1", "\"b\""}},
        {"{\"units\": [\n" + Unit("a", "Sergeant") + "\n]}", okArmy, {"units.json:2", "\"rank\"", "Sergeant", "\"a\""}},
        {"{\"units\": [\n" + Unit("a", "Peasant", ", \"helth\": 5") + "\n]}", okArmy, {"units.json", "helth", "\"a\""}},
        {"{\"units\": [\n" + Unit("a", "Peasant", ", \"soldier\": {\"kind\": \"flying\", \"range\": 60, "
                                                "\"speed\": 8, \"attack_period\": 1}") + "\n]}",
         okArmy, {"units.json", "\"kind\"", "\"a\""}},
        {okUnits, "{\"name\": \"test\", \"units\": [\"b\", \"a\"]}", {"test.json", "units", "entry 0", "Peasant"}},
        {okUnits, "{\"name\": \"test\", \"units\": [\"a\", \"zzz\"]}", {"test.json", "entry 1", "zzz"}},
        {"{\"units\": [\n" + Unit("a", "Peasant") + ",\n" + Unit("a", "Pikeman") + "\n]}", okArmy,
         {"units.json:4", "\"id\"", "twice"}},
        {"{\"units\": [\n" + Unit("a", "Peasant") + "\n", okArmy, {"units.json:"}},  // syntax error
    };
    for (const Case& c : cases) {
        Write("units.json", c.units);
        Write("armies/test.json", c.army);
        const std::string error = Load();
        ASSERT_FALSE(error.empty()) << c.units;
        for (const std::string& part : c.expect) EXPECT_NE(error.find(part), std::string::npos) << error << "\n  lacks " << part;
    }
    // The intact files load.
    Write("units.json", okUnits);
    Write("armies/test.json", okArmy);
    EXPECT_EQ(Load(), "");
}
