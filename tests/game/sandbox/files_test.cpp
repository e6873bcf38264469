// The sandbox's files: the bytes written for a set of records, the records read back from those
// bytes (and from a file written by hand), the messages for damaged and foreign files, and the
// scene names a player may type.
#include "game/sandbox/SandboxFiles.h"
#include "engine/platform/Json.h"

#include "content/text/Words.h"
#include "game/core/SavedValues.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Builds one record from arguments in the order the keys are written: index, position, scale,
// rotation, faction, text. The tests use it both for the records they write and for those they
// expect back.
ItemData Item(int32_t index, float x, float y, float z, float s, float rx, float ry, float rz, int32_t faction,
              std::string text = "") {
    ItemData i;
    i._IndexOfSandboxItem = index;
    i._PositionX = x, i._PositionY = y, i._PositionZ = z;
    // One number scales all three axes; a test that wants them uneven changes a field afterwards,
    // as the float test does with _ScaleY.
    i._ScaleX = i._ScaleY = i._ScaleZ = s;
    i._RotationX = rx, i._RotationY = ry, i._RotationZ = rz;
    i._Faction = faction;
    i._CheckpointText = std::move(text);
    return i;
}

// Compares the stored bits, since == would let 0.0 pass for -0.0 and would call a NaN different
// from itself. A sign lost on a zero therefore counts as a difference.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Uses EXPECT throughout, so one call reports all the fields that differ and not just the first.
void ExpectSame(const ItemData& a, const ItemData& b) {
    EXPECT_EQ(a._IndexOfSandboxItem, b._IndexOfSandboxItem);
    // Both arrays must list the fields in the same order, because a failure names only the
    // position k: 0 to 2 are the place, 3 to 5 the scale, 6 to 8 the rotation. A k of 4 means
    // _ScaleY.
    const float fa[] = {a._PositionX, a._PositionY, a._PositionZ, a._ScaleX, a._ScaleY, a._ScaleZ, a._RotationX, a._RotationY, a._RotationZ};
    const float fb[] = {b._PositionX, b._PositionY, b._PositionZ, b._ScaleX, b._ScaleY, b._ScaleZ, b._RotationX, b._RotationY, b._RotationZ};
    for (int k = 0; k < 9; ++k) EXPECT_TRUE(SameBits(fa[k], fb[k])) << k << ": " << fa[k] << " vs " << fb[k];
    EXPECT_EQ(a._Faction, b._Faction);
    EXPECT_EQ(a._CheckpointText, b._CheckpointText);
}

// Records -> text, byte for byte: the wrapper, the ", " between records and none inside them,
// the keys in their order, integers as integers, floats always with a point.
TEST(SandboxFiles, ItemRecordsAreWrittenByteForByte) {
    // The text serves twice: as the expected output of writing the items, and as the input that
    // must read back to them.
    const struct Case {
        const char* what;
        std::vector<ItemData> items;
        const char* text;
    } cases[] = {
        {"no objects", {}, R"({"Items":[]})"},
        {"the example of a scenery object and an enemy soldier",
         {Item(4, 120.5f, 31.25f, 88.75f, 1.25f, 2.5f, 90.5f, 357.5f, 2), Item(17, 140.5f, 30.5f, 60.25f, 1.5f, 0.5f, 270.5f, 0.5f, 1)},
         R"({"Items":[{"_IndexOfSandboxItem":4,"_PositionX":120.5,"_PositionY":31.25,"_PositionZ":88.75,"_ScaleX":1.25,"_ScaleY":1.25,"_ScaleZ":1.25,"_RotationX":2.5,"_RotationY":90.5,"_RotationZ":357.5,"_Faction":2,"_CheckpointText":""}, {"_IndexOfSandboxItem":17,"_PositionX":140.5,"_PositionY":30.5,"_PositionZ":60.25,"_ScaleX":1.5,"_ScaleY":1.5,"_ScaleZ":1.5,"_RotationX":0.5,"_RotationY":270.5,"_RotationZ":0.5,"_Faction":1,"_CheckpointText":""}]})"},
        {"whole numbers keep their point, negatives their sign",
         {Item(0, -3.0f, 0.0f, 12.0f, 1.0f, 0.0f, 90.0f, 0.0f, 0)},
         R"({"Items":[{"_IndexOfSandboxItem":0,"_PositionX":-3.0,"_PositionY":0.0,"_PositionZ":12.0,"_ScaleX":1.0,"_ScaleY":1.0,"_ScaleZ":1.0,"_RotationX":0.0,"_RotationY":90.0,"_RotationZ":0.0,"_Faction":0,"_CheckpointText":""}]})"},
        {"a waypoint's text with quotes, a backslash and letters beyond ASCII",
         {Item(-1, 0.1f, 2.0f, 1e20f, 0.5f, 359.5f, 0.0f, 0.0f, 2, "Hold the \"ford\" \\ Tenez le gué")},
         R"({"Items":[{"_IndexOfSandboxItem":-1,"_PositionX":0.1,"_PositionY":2.0,"_PositionZ":1.0e+20,"_ScaleX":0.5,"_ScaleY":0.5,"_ScaleZ":0.5,"_RotationX":359.5,"_RotationY":0.0,"_RotationZ":0.0,"_Faction":2,"_CheckpointText":"Hold the \"ford\" \\ Tenez le gué"}]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reading starts from the literal text and not from what ToJson returned, so a mistake
        // made alike in writing and reading can't cancel itself out.
        EXPECT_EQ(JsonHelper::ToJson(c.items), c.text);
        std::vector<ItemData> back;
        const vx::Status st = JsonHelper::FromJson(c.text, "Saves/Case.txt", back);
        ASSERT_TRUE(st) << st.error();
        // Must stop the test on a mismatch, as the loop below indexes both vectors by the size of
        // back.
        ASSERT_EQ(back.size(), c.items.size());
        for (size_t i = 0; i < back.size(); ++i) ExpectSame(back[i], c.items[i]);
    }
}

TEST(SandboxFiles, TheIndexIsWrittenByteForByte) {
    SceneData a;
    a._NameOfSave = "MyBattle";
    a._SceneToLoad = "Scene_Sandbox";
    a._FactionSandbox = 1;
    a._CameraPositionX = 12.5f;
    a._CameraPositionZ = -40.0f;
    a._DayTime = 2;
    a._RainLevel = 4;
    a._FogLevel = 0;
    // Only the two names are set, so the zeros expected for this record below also pin the
    // defaults of SceneData.
    SceneData b;
    b._NameOfSave = "Coast";
    b._SceneToLoad = "Scene_SandboxCoast";
    const std::string text = JsonHelper::ToJson(std::vector<SceneData>{a, b});
    // The two raw literals join into one string; the first ends with the comma and space that
    // stand between records.
    EXPECT_EQ(text,
              R"({"Items":[{"_NameOfSave":"MyBattle","_SceneToLoad":"Scene_Sandbox","_FactionSandbox":1,"_CameraPositionX":12.5,"_CameraPositionZ":-40.0,"_DayTime":2,"_RainLevel":4,"_FogLevel":0}, )"
              R"({"_NameOfSave":"Coast","_SceneToLoad":"Scene_SandboxCoast","_FactionSandbox":0,"_CameraPositionX":0.0,"_CameraPositionZ":0.0,"_DayTime":0,"_RainLevel":0,"_FogLevel":0}]})");
    std::vector<SceneData> back;
    ASSERT_TRUE(JsonHelper::FromJson(text, "SceneData.txt", back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0]._NameOfSave, "MyBattle");
    EXPECT_EQ(back[0]._SceneToLoad, "Scene_Sandbox");
    EXPECT_EQ(back[0]._FactionSandbox, 1);
    // Exact comparison is right here: 12.5 and -40 have exact binary forms, so no rounding is
    // involved.
    EXPECT_EQ(back[0]._CameraPositionX, 12.5f);
    EXPECT_EQ(back[0]._CameraPositionZ, -40.0f);
    EXPECT_EQ(back[0]._DayTime, 2);
    EXPECT_EQ(back[0]._RainLevel, 4);
    EXPECT_EQ(back[1]._SceneToLoad, "Scene_SandboxCoast");
}

// Every float comes back as the same float, whatever its size.
TEST(SandboxFiles, FloatsReadBackToTheSameValue) {
    // The fixed seed repeats the same numbers on each run with the same standard library, so a
    // failing record can be found again by its index.
    std::mt19937 rng(1234);
    std::uniform_real_distribution<float> angle(0.0f, 360.0f), place(-2000.0f, 2000.0f);
    std::uniform_int_distribution<uint32_t> bits(0, 0xffffffffu);
    std::vector<ItemData> items;
    for (int i = 0; i < 3000; ++i) {
        // Gives heights from -20 to 20, scales from 0.5 to 1.5 and factions 0, 1 and 2 in turn.
        // C++ doesn't fix the order in which arguments are evaluated, so which draw lands in which
        // field may differ between compilers; the test doesn't depend on it.
        ItemData d = Item(i % 50, place(rng), place(rng) * 0.01f, place(rng), 0.5f + angle(rng) / 360.0f, angle(rng),
                          angle(rng), angle(rng), i % 3);
        // Arbitrary finite bit patterns too: tiny, huge and subnormal values.
        uint32_t b = bits(rng);
        float any;
        // Copies the bits unchanged. A cast from integer to float would convert the value instead
        // and never yield a subnormal.
        std::memcpy(&any, &b, sizeof any);
        // JSON has no number for infinity or NaN, so these patterns are skipped and the record
        // keeps its ordinary scale. They are 1 in 256 of all patterns, about 12 of the 3000 draws.
        if (std::isfinite(any)) d._ScaleY = any;
        items.push_back(d);
    }
    std::vector<ItemData> back;
    const vx::Status st = JsonHelper::FromJson(JsonHelper::ToJson(items), "Saves/Many.txt", back);
    ASSERT_TRUE(st) << st.error();
    ASSERT_EQ(back.size(), items.size());
    // Compared by bits, so the text must carry enough digits to tell neighbouring floats apart,
    // and must keep the sign of a negative zero.
    for (size_t i = 0; i < items.size(); ++i) ExpectSame(back[i], items[i]);
}

// A file written by hand in the same shape - spread over lines, with other spacing, keys in
// another order, an extra key and no checkpoint text - loads.
TEST(SandboxFiles, AFileWrittenByHandLoads) {
    const char* text = R"({
  "Items": [
    { "_IndexOfSandboxItem": 20, "_Faction": 2,
      "_PositionX": 10, "_PositionY": 2.5, "_PositionZ": -7.25,
      "_ScaleX": 1.2, "_ScaleY": 1.2, "_ScaleZ": 1.2,
      "_RotationX": 0, "_RotationY": 45, "_RotationZ": 0,
      "_CheckpointText": "Cross here", "_Comment": "the ford" },
    {"_IndexOfSandboxItem":3,"_PositionX":1.5,"_PositionY":0,"_PositionZ":2,"_ScaleX":1,"_ScaleY":1,"_ScaleZ":1,
     "_RotationX":0,"_RotationY":270,"_RotationZ":0,"_Faction":1}
  ]
}
)";
    std::vector<ItemData> items;
    std::vector<std::string> where;
    // The optional last argument receives one place per record, in the order of the records, so a
    // later complaint about a record can point to its line.
    const vx::Status st = JsonHelper::FromJson(text, "Saves/ByHand.txt", items, &where);
    ASSERT_TRUE(st) << st.error();
    ASSERT_EQ(items.size(), 2u);
    // Whole numbers such as 10 are accepted for float fields, and the unknown key "_Comment" is
    // passed over without an error.
    ExpectSame(items[0], Item(20, 10.0f, 2.5f, -7.25f, 1.2f, 0.0f, 45.0f, 0.0f, 2, "Cross here"));
    ExpectSame(items[1], Item(3, 1.5f, 0.0f, 2.0f, 1.0f, 0.0f, 270.0f, 0.0f, 1));
    ASSERT_EQ(where.size(), 2u);
    EXPECT_EQ(where[0], "Saves/ByHand.txt:3");
    EXPECT_EQ(where[1], "Saves/ByHand.txt:8");
}

// A damaged or foreign file is refused as a whole, with a message that names the file, the line
// and what is wrong; nothing of it is handed on.
TEST(SandboxFiles, DamagedAndForeignFilesAreRefusedWithTheirPlace) {
    const struct Case {
        const char* text;
        const char* where;
        const char* problem;
    } cases[] = {
        {"", "Saves/X.txt", ""},
        {"{\"Items\":[{\"_IndexOfSandboxItem\":4,", "Saves/X.txt:1:", ""},
        {"Dear diary, today I built a fort.", "Saves/X.txt:1:", ""},
        {"[1, 2, 3]", "Saves/X.txt", "not a sandbox file"},
        {"{\"Things\":[]}", "Saves/X.txt", "not a sandbox file"},
        {"{\"Items\":{}}", "Saves/X.txt", "not a sandbox file"},
        {"{\"Items\":[\n7]}", "Saves/X.txt:2", ""},
        {"{\"Items\":[\n{\"_IndexOfSandboxItem\":\"four\"}]}", "Saves/X.txt:2", "\"_IndexOfSandboxItem\""},
        {"{\"Items\":[{\"_IndexOfSandboxItem\":1,\"_PositionX\":1,\"_PositionY\":1,\"_PositionZ\":1,\"_ScaleX\":1,"
         "\"_ScaleY\":1,\"_ScaleZ\":1,\"_RotationX\":0,\"_RotationY\":0,\n\"_RotationZ\":0}]}",
         "Saves/X.txt:1", "\"_Faction\""},
        {"{\"Items\":[{\"_IndexOfSandboxItem\":1,\"_PositionX\":1e300,\"_PositionY\":1,\"_PositionZ\":1,\"_ScaleX\":1,"
         "\"_ScaleY\":1,\"_ScaleZ\":1,\"_RotationX\":0,\"_RotationY\":0,\"_RotationZ\":0,\"_Faction\":2}]}",
         "Saves/X.txt:1", "\"_PositionX\""},
        {"{\"Items\":[{\"_IndexOfSandboxItem\":1.5,\"_PositionX\":1,\"_PositionY\":1,\"_PositionZ\":1,\"_ScaleX\":1,"
         "\"_ScaleY\":1,\"_ScaleZ\":1,\"_RotationX\":0,\"_RotationY\":0,\"_RotationZ\":0,\"_Faction\":2}]}",
         "Saves/X.txt:1", "integer"},
        {"{\"Items\":[{\"_IndexOfSandboxItem\":1,\"_PositionX\":1,\"_PositionY\":1,\"_PositionZ\":1,\"_ScaleX\":1,"
         "\"_ScaleY\":1,\"_ScaleZ\":1,\"_RotationX\":0,\"_RotationY\":0,\"_RotationZ\":0,\"_Faction\":2,"
         "\"_CheckpointText\":3}]}",
         "Saves/X.txt:1", "\"_CheckpointText\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with a record already in the vector, so that finding it empty afterwards proves a
        // failed read clears what the caller had, and not merely that it added nothing.
        std::vector<ItemData> items = {Item(1, 0, 0, 0, 1, 0, 0, 0, 2)};
        const vx::Status st = JsonHelper::FromJson(c.text, "Saves/X.txt", items);
        ASSERT_FALSE(st);
        EXPECT_THAT(st.error(), StartsWith(c.where));
        EXPECT_THAT(st.error(), HasSubstr(c.problem));
        EXPECT_TRUE(items.empty());
    }
    std::vector<SceneData> scenes;
    // The index goes through the same checks with its own record type: a number where a scene name
    // belongs is refused, and the message names the key.
    const vx::Status st = JsonHelper::FromJson("{\"Items\":[{\"_NameOfSave\":\"A\",\n\"_SceneToLoad\":7}]}", "SceneData.txt", scenes);
    ASSERT_FALSE(st);
    EXPECT_THAT(st.error(), HasSubstr("\"_SceneToLoad\""));
}

// What a player may type as a scene name. Every refusal names its reason's word (and value).
TEST(SandboxFiles, HostileSceneNamesAreRefusedWithAReason) {
    const std::string longName(10000, 'a');
    // The length is given because a string built from the bare literal would end at the NUL and
    // become "My". The 9 counts 2 letters, the NUL and 6 letters.
    const std::string withNul("My\0Battle", 9);
    // Some names break several rules, and the expected reason fixes which check wins: "../x" also
    // begins with a dot but reports its separator, and ".." reports dots rather than a leading or
    // trailing one. Device names are matched without regard to case and by the part before the
    // dot, so "Aux.battle" is refused, with the name as typed for its argument. The lengths 64 and
    // 65 stand on either side of the limit.
    const struct Case {
        std::string name;
        const char* reason;  // "" when the name may be used
        const char* argument = "";
    } cases[] = {
        {"MyBattle", ""},
        {"Ford of the Rhine 2", ""},
        {"Bataille du gué", ""},
        {"戦い", ""},
        {"my-battle_v2.final", ""},
        {std::string(64, 'x'), ""},
        {"comfort", ""},  // names, not devices
        {"console", ""},
        {"com0", ""},
        {"", "empty"},
        {"../x", "separator"},
        {"a/b", "separator"},
        {"a\\b", "separator"},
        {"/etc/passwd", "separator"},
        {"..", "dots", ".."},
        {".", "dots", "."},
        {".hidden", "leading_dot"},
        {longName, "too_long", "64"},
        {std::string(65, 'x'), "too_long", "64"},
        {std::string(60, '\xE2'), "unreadable"},
        {"\xC0\xAF", "unreadable"},
        {"con", "reserved", "con"},
        {"CON", "reserved", "CON"},
        {"nul", "reserved", "nul"},
        {"Aux.battle", "reserved", "Aux.battle"},
        {"com1", "reserved", "com1"},
        {"LPT9", "reserved", "LPT9"},
        {withNul, "control"},
        {"tab\there", "control"},
        {"line\nbreak", "control"},
        {"what?", "windows"},
        {"a:b", "windows"},
        {"trailing.", "trailing"},
        {"trailing ", "trailing"},
        {"x.meta", "meta"},
    };
    for (const Case& c : cases) {
        // Shortens the trace so that the name of 10000 letters doesn't flood the output of a
        // failure.
        SCOPED_TRACE(c.name.size() > 80 ? c.name.substr(0, 20) + "..." : c.name);
        const SaveNameProblem problem = CheckSaveName(c.name);
        // The table holds only the last part of the word's key: "reserved" is expected as
        // "sandbox.name.reserved".
        EXPECT_EQ(problem.word, std::string(c.reason).empty() ? "" : std::string("sandbox.name.") + c.reason);
        EXPECT_EQ(problem.argument, c.argument);
    }
}

// The reasons read as sentences in the player's language, the value in its place.
TEST(SandboxFiles, ARefusalReadsInThePlayersLanguage) {
    std::string error;
    // The words must be registered before a message is asked for, since CheckSaveName yields only
    // a key and an argument, and SaveNameMessage turns these into a sentence.
    ASSERT_TRUE(content::RegisterWords(error)) << error;
    // The language is a global shared with other tests in the process, so it is set here rather
    // than taken as found.
    SavedValues::_Language = 0;
    EXPECT_EQ(SaveNameMessage(CheckSaveName("con")), "\"con\" is reserved on some systems");
    // The number shown is the limit, not the length of the 65 letters typed.
    EXPECT_EQ(SaveNameMessage(CheckSaveName(std::string(65, 'x'))), "At most 64 characters");
    EXPECT_EQ(SaveNameMessage(CheckSaveName("a/b")), "No / or \\ in a name");
    EXPECT_EQ(SaveNameMessage(CheckSaveName("MyBattle")), "");
    SavedValues::_Language = 2;
    const std::string german = SaveNameMessage(CheckSaveName(std::string(65, 'x')));
    // Checks only that the sentence changes with the language and still holds the 64, so the
    // translation can be reworded without touching this test.
    EXPECT_NE(german, "At most 64 characters");
    EXPECT_NE(german.find("64"), std::string::npos);
    // Puts the language back, or tests that run later in this process would read their messages in
    // the other one.
    SavedValues::_Language = 0;
}

// Pins the paths literally: a change to one of them would leave files already saved by players
// where the game no longer looks.
TEST(SandboxFiles, ANamedSceneLivesUnderSaves) {
    EXPECT_EQ(SandboxPaths::SaveFile("MyBattle"), "Saves/MyBattle.txt");
    EXPECT_STREQ(SandboxPaths::kAutoSaveFile, "AutoSaves/AutoSave.txt");
    EXPECT_STREQ(SandboxPaths::kSceneDataFile, "SceneData.txt");
}

}  // namespace

namespace {

// A scene of many objects is larger than the JSON layer's cap for data files, and still reads:
// the sandbox names its own cap for its files.
TEST(SandboxFiles, AFileOfTenThousandObjectsReads) {
    std::vector<ItemData> items(10000);
    // Gives each record its own number as position, so the last one can be recognised after
    // reading.
    for (size_t i = 0; i < items.size(); ++i) items[i]._PositionX = static_cast<float>(i);
    const std::string text = JsonHelper::ToJson(items);
    // Both bounds are conditions of the test: below the general cap it would prove nothing, and
    // above the sandbox's own cap a refusal would be right. A record takes over 200 bytes, mostly
    // keys, so 10000 of them make more than two million.
    ASSERT_GT(text.size(), vx::JsonDocument::kMaxTextBytes);
    ASSERT_LT(text.size(), kMaxSandboxFileBytes);
    std::vector<ItemData> back;
    const vx::Status st = JsonHelper::FromJson(text, "Saves/Big.txt", back);
    ASSERT_TRUE(st) << st.error();
    EXPECT_EQ(back.size(), items.size());
    // The last record's value shows that reading went on to the end with the order kept; a float
    // holds 9999 exactly.
    EXPECT_EQ(back.back()._PositionX, 9999.0f);
}

}  // namespace
