// Every kind of data file is read through one reader, and a bad value in any of them is
// reported, not thrown, as one line that names the file, the line and the field. Each case
// breaks one value of the real file as authored and reads it back.
#include "content/ArmyData.h"
#include "content/levels/CampaignLevels.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "content/templates/FpsTemplates.h"
#include "content/templates/SoldierTemplates.h"
#include "engine/input/ScriptPlayer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces the first `needle` of `text` by `replacement`; returns the line it stood on (0 when
// the needle is not there, which fails the case).
int Break(std::string& text, const std::string& needle, const std::string& replacement) {
    const size_t at = text.find(needle);
    if (at == std::string::npos) return 0;
    text.replace(at, needle.size(), replacement);
    int line = 1;
    for (size_t i = 0; i < at; ++i) line += text[i] == '\n';
    return line;
}

// A copy of the content data folder in which one file can be broken.
class DataCopy {
public:
    DataCopy() {
        dir_ = fs::temp_directory_path() / ("vx_datafiles_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::copy(VX_CONTENT_DIR, dir_, fs::copy_options::recursive);
    }
    ~DataCopy() { fs::remove_all(dir_); }
    const fs::path& Dir() const { return dir_; }

private:
    fs::path dir_;
};

struct Case {
    const char* kind;
    std::string file;         // the file as named in messages
    std::string needle;       // the value broken
    std::string replacement;  // what it becomes
    std::string field;        // the field the message must name
    // Reads the broken text and returns the error ("" when it was accepted).
    std::function<std::string(const std::string& text)> read;
};

std::string ReadArmies(const std::string& relative, const std::string& text) {
    DataCopy copy;
    std::ofstream(copy.Dir() / relative, std::ios::binary) << text;
    ArmyData data;
    const vx::Status st = ArmyData::Load(copy.Dir().string(), {ArmyData::kRomans, ArmyData::kBarbarians}, data);
    if (st) return "";
    // The message names the file by the path it was read from; keep the part from the data folder.
    const std::string dir = copy.Dir().string() + "/";
    std::string error = st.error();
    if (error.rfind(dir, 0) == 0) error.erase(0, dir.size());
    return error;
}

}  // namespace

TEST(DataFiles, ABadValueInAnyKindOfFileNamesFileLineAndField) {
    const fs::path data = VX_CONTENT_DIR;
    const std::string script =
        "[\n  {\"at\": 0.5, \"pointer_down\": [10, 20]},\n  {\"at\": 1.0, \"pointer_up\": [10, 20], \"button\": 0}\n]\n";
    const Case cases[] = {
        {"unit records", "units.json", "\"health\": 100", "\"health\": \"strong\"", "health",
         [](const std::string& t) { return ReadArmies("units.json", t); }},
        {"army", "armies/romans.json", "\"small_flag\": \"flag_romans_small\"", "\"small_flag\": 3", "small_flag",
         [](const std::string& t) { return ReadArmies("armies/romans.json", t); }},
        {"campaign levels", "levels/chapter1.json", "\"budget\": 220", "\"budget\": [220]", "budget",
         [](const std::string& t) {
             content::CampaignLevels levels;
             return levels.Parse(t, "levels/chapter1.json", content::CampaignSceneNames()).error();
         }},
        {"soldier body", "soldier_body.json", "\"mass\": 16.0", "\"mass\": \"heavy\"", "mass",
         [](const std::string& t) { return content::CheckSoldierBody(t, "soldier_body.json").error(); }},
        {"sandbox catalogue", "sandbox_catalogue.json", "\"spacing\": 4.0", "\"spacing\": \"wide\"", "spacing",
         [](const std::string& t) {
             content::SandboxCatalogue catalogue;
             return content::SandboxCatalogue::Parse(t, "sandbox_catalogue.json", ArmyData::Default(), catalogue).error();
         }},
        {"sandbox catalogue entry", "sandbox_catalogue.json", "\"scenery\": \"Boat\"", "\"scenery\": \"Galley\"", "scenery",
         [](const std::string& t) {
             content::SandboxCatalogue catalogue;
             return content::SandboxCatalogue::Parse(t, "sandbox_catalogue.json", ArmyData::Default(), catalogue).error();
         }},
        {"first person", "first_person.json", "\"damage\": 45", "\"damage\": \"strong\"", "damage",
         [](const std::string& t) { return content::CheckFirstPersonData(t, "first_person.json").error(); }},
        {"first-person weapon", "first_person.json", "\"hit\": 0.38", "\"hit\": 0.9", "hit",
         [](const std::string& t) { return content::CheckFirstPersonData(t, "first_person.json").error(); }},
        {"input script", "script.json", "\"button\": 0", "\"button\": 7", "button",
         [](const std::string& t) {
             vx::ScriptPlayer player;
             return vx::ScriptPlayer::Parse(t, "script.json", player).error();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        std::string text = c.file == "script.json" ? script : Read(data / c.file);
        ASSERT_FALSE(text.empty()) << c.file;
        ASSERT_EQ(c.read(text), "") << "the file as authored is refused";
        const int line = Break(text, c.needle, c.replacement);
        ASSERT_GT(line, 0) << c.needle << " is no longer in " << c.file;
        const std::string error = c.read(text);
        ASSERT_FALSE(error.empty()) << "the broken value was accepted";
        EXPECT_EQ(error.rfind(c.file + ":" + std::to_string(line) + ":", 0), 0u) << error;
        EXPECT_NE(error.find("\"" + c.field + "\""), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << "more than one line: " << error;
    }
}
