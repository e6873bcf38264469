#include "engine/platform/Json.h"

#include "TempDir.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using vx::JsonDocument;
using vx::JsonRecord;
using vx::Status;
using ::testing::HasSubstr;

namespace {

const char* kUnits = R"({
  "Items": [
    {"_Name": "Hastatus", "_Health": 100, "_Speed": 3.5},
    {"_Name": "Sagittarius",
     "_Health": "lots",
     "_Speed": 2},
    {"_Name": "Eques", "_Helth": 80, "_Speed": 6}
  ]
})";

TEST(JsonDocument, SyntaxErrorNamesFileLineAndColumn) {
    JsonDocument doc;
    Status s = JsonDocument::Parse("{\n  \"a\": 1,\n  \"b\": tru\n}", "units.json", doc);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::StartsWith("units.json:3:"));
    EXPECT_THAT(s.error(), HasSubstr("invalid literal"));
    EXPECT_THAT(s.error(), ::testing::Not(HasSubstr("json.exception")));

    s = JsonDocument::Parse("[1, 2,\n", "short.json", doc);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::StartsWith("short.json:2:"));
}

TEST(JsonDocument, RefusesHostileNestingWithoutCrashing) {
    JsonDocument doc;
    std::string deep = "{\"a\":\n" + std::string(100000, '[') + std::string(100000, ']') + "}";
    Status s = JsonDocument::Parse(deep, "deep.json", doc);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::StartsWith("deep.json:2: nested deeper than"));
    EXPECT_TRUE(doc.Root().is_null());
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(JsonDocument::Parse(fine, "ok.json", doc));
}

TEST(JsonDocument, RemembersTheLineOfEveryValue) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(kUnits, "units.json", doc));
    EXPECT_EQ(doc.LineOf(""), 1);
    EXPECT_EQ(doc.LineOf("/Items"), 2);
    EXPECT_EQ(doc.LineOf("/Items/0"), 3);
    EXPECT_EQ(doc.LineOf("/Items/1"), 4);
    EXPECT_EQ(doc.LineOf("/Items/1/_Health"), 5);
    EXPECT_EQ(doc.LineOf("/Items/1/_Speed"), 6);
    EXPECT_EQ(doc.LineOf("/Items/2/_Helth"), 7);
    EXPECT_EQ(doc.LineOf("/Items/9"), 0);
    EXPECT_EQ(doc.Where("/Items/1/_Speed"), "units.json:6");

    // Keys with pointer-special characters and escapes are addressed as JSON pointers spell them.
    ASSERT_TRUE(JsonDocument::Parse("\xEF\xBB\xBF{\"a/b\":\n{\"t~\\u0041\": [\n1]}}", "odd.json", doc));
    EXPECT_EQ(doc.LineOf("/a~1b"), 2);  // a value's line is where the value starts, not its key
    EXPECT_EQ(doc.LineOf("/a~1b/t~0A"), 2);
    EXPECT_EQ(doc.LineOf("/a~1b/t~0A/0"), 3);
}

TEST(JsonRecord, ReadsFieldsAndNamesTheFirstBadOne) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(kUnits, "units.json", doc));
    std::vector<JsonRecord> records;
    ASSERT_TRUE(vx::JsonRecords(doc, "/Items", records));
    ASSERT_EQ(records.size(), 3u);

    std::string name;
    int32_t health = 0;
    float speed = 0;
    EXPECT_TRUE(records[0].String("_Name", name) && records[0].Int("_Health", health) && records[0].Float("_Speed", speed));
    EXPECT_EQ(name, "Hastatus");
    EXPECT_EQ(health, 100);
    EXPECT_EQ(speed, 3.5f);
    EXPECT_TRUE(records[0].ok());

    JsonRecord& archer = records[1];
    EXPECT_TRUE(archer.Float("_Speed", speed));  // an integer is a valid float
    EXPECT_EQ(speed, 2.0f);
    EXPECT_FALSE(archer.Int("_Health", health));
    EXPECT_EQ(archer.error(), "units.json:5: field \"_Health\": expected an integer, found a string");
    EXPECT_FALSE(archer.String("_Name", name));  // reads after a failure fail too
    EXPECT_EQ(archer.error(), "units.json:5: field \"_Health\": expected an integer, found a string");

    JsonRecord& rider = records[2];
    EXPECT_FALSE(rider.Int("_Health", health));
    EXPECT_EQ(rider.error(), "units.json:7: missing field \"_Health\"");
    JsonRecord rider2(doc, "/Items/2");
    EXPECT_FALSE(rider2.OnlyFields({"_Name", "_Health", "_Speed"}));
    EXPECT_EQ(rider2.error(), "units.json:7: field \"_Helth\": unknown field");
}

TEST(JsonRecord, TypeAndRangeChecks) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(
        R"({"big": 3000000000, "neg": -2147483648, "whole": 4.0, "half": 4.5, "flag": true, "huge": 1e300, "s": "x"})",
        "r.json", doc));
    struct Case {
        const char* field;
        bool ok;
        int32_t value;
    } ints[] = {{"big", false, 0}, {"neg", true, INT32_MIN}, {"whole", true, 4}, {"half", false, 0}, {"flag", false, 0}};
    for (const Case& c : ints) {
        JsonRecord r(doc, "");
        int32_t v = 0;
        EXPECT_EQ(r.Int(c.field, v), c.ok) << c.field;
        if (c.ok) EXPECT_EQ(v, c.value);
        else EXPECT_THAT(r.error(), HasSubstr(c.field));
    }
    JsonRecord r(doc, "");
    float f = 0;
    EXPECT_FALSE(r.Float("huge", f));
    EXPECT_THAT(r.error(), HasSubstr("float range"));

    JsonRecord opt(doc, "");
    int32_t kept = 17;
    bool flag = false;
    std::string s;
    EXPECT_TRUE(opt.OptionalInt("absent", kept));
    EXPECT_EQ(kept, 17);
    EXPECT_TRUE(opt.OptionalBool("flag", flag));
    EXPECT_TRUE(flag);
    EXPECT_FALSE(opt.OptionalString("flag", s));

    JsonRecord notObject(doc, "/s");
    EXPECT_FALSE(notObject.ok());
    EXPECT_THAT(notObject.error(), HasSubstr("expected an object, found a string"));

    std::vector<JsonRecord> records;
    Status st = vx::JsonRecords(doc, "/s", records);
    EXPECT_FALSE(st);
    EXPECT_THAT(st.error(), HasSubstr("r.json:1"));
    EXPECT_FALSE(vx::JsonRecords(doc, "/Items", records));
}

TEST(JsonDocument, LoadNamesTheMissingFile) {
    vx::test::TempDir temp;
    JsonDocument doc;
    Status s = JsonDocument::Load(temp.path() / "armies.json", doc);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), HasSubstr("armies.json"));

    std::ofstream(temp.path() / "bad.json") << "{\"a\":\n\n}";
    s = JsonDocument::Load(temp.path() / "bad.json", doc);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), HasSubstr((temp.path() / "bad.json").string() + ":3:"));
}

TEST(JsonWriter, FloatsHaveAPointAndReadBackExactly) {
    EXPECT_EQ(vx::FormatJsonFloat(1.0f), "1.0");
    EXPECT_EQ(vx::FormatJsonFloat(-3.0f), "-3.0");
    EXPECT_EQ(vx::FormatJsonFloat(0.45f), "0.45");
    EXPECT_EQ(vx::FormatJsonFloat(1e20f), "1.0e+20");
    EXPECT_EQ(vx::FormatJsonFloat(std::nanf("")), "null");
    EXPECT_EQ(vx::FormatJsonFloat(INFINITY), "null");

    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        float value = std::bit_cast<float>(bits(rng));
        if (!std::isfinite(value)) continue;
        std::string text = vx::JsonObjectWriter().Float("_PositionX", value).Text();
        JsonDocument doc;
        ASSERT_TRUE(JsonDocument::Parse(text, "w.json", doc)) << text;
        JsonRecord r(doc, "");
        float back = 0;
        ASSERT_TRUE(r.Float("_PositionX", back)) << text;
        ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;
    }
}

TEST(JsonWriter, WritesCompactObjectsInCallOrder) {
    std::string text = vx::JsonObjectWriter()
                           .Int("_IndexOfSandboxItem", -1)
                           .Float("_PositionX", 2.5f)
                           .Bool("_On", false)
                           .String("_CheckpointText", "say \"ave\"\n\xff")
                           .Text();
    EXPECT_EQ(text, "{\"_IndexOfSandboxItem\":-1,\"_PositionX\":2.5,\"_On\":false,"
                    "\"_CheckpointText\":\"say \\\"ave\\\"\\n\xEF\xBF\xBD\"}");
    EXPECT_EQ(vx::JsonObjectWriter().Text(), "{}");
}

}  // namespace
