/*
 * Checks reading and writing JSON: JsonDocument parses a text and remembers the line of each
 * value, JsonValue walks the tree, JsonRecord reads typed fields, and JsonObjectWriter builds
 * objects. Most of the tests parse a short text and compare exact messages or line numbers, so the
 * line breaks inside the texts are part of the expectations. A JsonRecord keeps its first error
 * and fails later reads, which is why the tests make a fresh record wherever they expect another
 * error. The writer is checked by parsing its output again.
 */
#include "engine/platform/Json.h"

#include "TempDir.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <functional>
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
    // That text starts the messages of nlohmann/json's own exceptions.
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
    // After a failed parse the document holds a null root, not a partial tree.
    EXPECT_TRUE(doc.Root().IsNull());
    // 200 levels still have to pass, so the depth limit cannot be set below that.
    std::string fine = std::string(200, '[') + std::string(200, ']');
    EXPECT_TRUE(JsonDocument::Parse(fine, "ok.json", doc));
}

// Whatever the text, Parse returns a status: numbers beyond a double, broken escapes, bytes that
// are no UTF-8, a lone value, an empty text. Each message names file, line and column and what
// was wrong or expected, never the library's own wording.
TEST(JsonDocument, HostileTextsFailWithAPlaceAndAReasonAndNeverThrow) {
    struct Case {
        std::string text;
        const char* where;   // message start
        const char* reason;  // part of the message
    };
    // An empty place marks a text that must parse. The last text is built with its length, 7,
    // because it contains a zero byte that would otherwise end it; that byte is the fourth
    // character, hence column 4.
    const Case cases[] = {
        {"{\"soldiers\": [], \"max_seconds\": 1e999}", "t.json:1:", "number out of range '1e999'"},
        {"[{\"at\":\n -1e400, \"quit\": true}]", "t.json:2:", "number out of range '-1e400'"},
        {"[1e-99999]", "", ""},  // underflow is a plain zero
        {"\"\\ud800\"", "t.json:1:", "surrogate"},
        {"\"\\u12\"", "t.json:1:", "\\u"},
        {std::string("\"\xff\xfe\""), "t.json:1:", "invalid"},
        {"", "t.json:1:1:", "expected"},
        {"{\"a\": 1,}", "t.json:1:", "expected"},
        {"[1] [2]", "t.json:1:", "expected end of input"},
        {std::string("[1,\0 2]", 7), "t.json:1:4:", "unexpected end of input"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonDocument doc;
        Status s;
        // The assignment sits inside the macro, so s is still there for the checks that follow.
        EXPECT_NO_THROW(s = JsonDocument::Parse(c.text, "t.json", doc));
        if (c.where[0] == '\0') {
            EXPECT_TRUE(s) << s.error();
            continue;
        }
        ASSERT_FALSE(s);
        EXPECT_THAT(s.error(), ::testing::StartsWith(c.where));
        // The pattern has to match the whole message: file, line, column, then the reason.
        EXPECT_THAT(s.error(), ::testing::MatchesRegex("t\\.json:[0-9]+:[0-9]+: .*"));
        EXPECT_THAT(s.error(), HasSubstr(c.reason));
        EXPECT_THAT(s.error(), ::testing::Not(HasSubstr("json.exception")));
        EXPECT_EQ(s.error().find('\n'), std::string::npos);
        EXPECT_TRUE(doc.Root().IsNull());
    }
}

// A repeated key keeps its last value, and that value's line.
TEST(JsonDocument, ARepeatedKeyKeepsItsLastValueAndPlace) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse("{\"a\": [1, 2],\n \"b\": 0,\n \"a\": {\"x\":\n 3}}", "d.json", doc));
    EXPECT_TRUE(doc.At("/a").IsObject());
    EXPECT_EQ(doc.LineOf("/a"), 3);
    EXPECT_EQ(doc.LineOf("/a/x"), 4);
    // The replaced list must leave no lines behind: its first element is gone, and 0 means no such
    // value.
    EXPECT_EQ(doc.LineOf("/a/0"), 0);
    EXPECT_EQ(doc.LineOf("/b"), 2);
}

TEST(JsonDocument, RemembersTheLineOfEveryValue) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(kUnits, "units.json", doc));
    // The empty pointer names the root.
    EXPECT_EQ(doc.LineOf(""), 1);
    EXPECT_EQ(doc.LineOf("/Items"), 2);
    EXPECT_EQ(doc.LineOf("/Items/0"), 3);
    EXPECT_EQ(doc.LineOf("/Items/1"), 4);
    EXPECT_EQ(doc.LineOf("/Items/1/_Health"), 5);
    EXPECT_EQ(doc.LineOf("/Items/1/_Speed"), 6);
    EXPECT_EQ(doc.LineOf("/Items/2/_Helth"), 7);
    // There are only three items, so this pointer leads nowhere and gives 0.
    EXPECT_EQ(doc.LineOf("/Items/9"), 0);
    EXPECT_EQ(doc.Where("/Items/1/_Speed"), "units.json:6");

    // Keys with pointer-special characters and escapes are addressed as JSON pointers spell them.
    ASSERT_TRUE(JsonDocument::Parse("\xEF\xBB\xBF{\"a/b\":\n{\"t~\\u0041\": [\n1]}}", "odd.json", doc));
    EXPECT_EQ(doc.LineOf("/a~1b"), 2);  // a value's line is where the value starts, not its key
    EXPECT_EQ(doc.LineOf("/a~1b/t~0A"), 2);
    EXPECT_EQ(doc.LineOf("/a~1b/t~0A/0"), 3);
}

// Takes the three records of kUnits in turn: a good one, one with a wrong type, and one with a
// missing and an unknown field.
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

    // A reference, so the error stays with this record through the reads below.
    JsonRecord& archer = records[1];
    EXPECT_TRUE(archer.Float("_Speed", speed));  // an integer is a valid float
    EXPECT_EQ(speed, 2.0f);
    EXPECT_FALSE(archer.Int("_Health", health));
    EXPECT_EQ(archer.error(), "units.json:5: field \"_Health\": expected an integer, found a string");
    // "_Name" itself is fine here. The read fails because the record already has an error, and the
    // message still names the first one, so a caller may read many fields and check once at the
    // end.
    EXPECT_FALSE(archer.String("_Name", name));  // reads after a failure fail too
    EXPECT_EQ(archer.error(), "units.json:5: field \"_Health\": expected an integer, found a string");

    JsonRecord& rider = records[2];
    EXPECT_FALSE(rider.Int("_Health", health));
    // A missing field has no line of its own, so the message gives the line where its object
    // starts.
    EXPECT_EQ(rider.error(), "units.json:7: missing field \"_Health\"");
    // rider already holds an error that would hide the next one, so OnlyFields is tried on a new
    // record for the same object.
    JsonRecord rider2(doc, "/Items/2");
    EXPECT_FALSE(rider2.OnlyFields({"_Name", "_Health", "_Speed"}));
    EXPECT_EQ(rider2.error(), "units.json:7: field \"_Helth\": unknown field");
}

TEST(JsonRecord, TypeAndRangeChecks) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(
        R"({"big": 3000000000, "neg": -2147483648, "whole": 4.0, "half": 4.5, "flag": true, "huge": 1e300, "s": "x"})",
        "r.json", doc));
    // 3000000000 is above the int32 maximum of 2147483647, while -2147483648 is exactly the
    // minimum. 4.0 counts as an integer because nothing is lost; 4.5 does not, and neither does a
    // boolean.
    struct Case {
        const char* field;
        bool ok;
        int32_t value;
    } ints[] = {{"big", false, 0}, {"neg", true, INT32_MIN}, {"whole", true, 4}, {"half", false, 0}, {"flag", false, 0}};
    for (const Case& c : ints) {
        // One record per case, since an error from an earlier case would fail the later ones.
        JsonRecord r(doc, "");
        int32_t v = 0;
        EXPECT_EQ(r.Int(c.field, v), c.ok) << c.field;
        if (c.ok) EXPECT_EQ(v, c.value);
        else EXPECT_THAT(r.error(), HasSubstr(c.field));
    }
    JsonRecord r(doc, "");
    float f = 0;
    // 1e300 fits a double but not a float, whose largest value is about 3.4e38.
    EXPECT_FALSE(r.Float("huge", f));
    EXPECT_THAT(r.error(), HasSubstr("float range"));

    JsonRecord opt(doc, "");
    int32_t kept = 17;
    bool flag = false;
    std::string s;
    // An absent optional field is a success and leaves the variable at its default.
    EXPECT_TRUE(opt.OptionalInt("absent", kept));
    EXPECT_EQ(kept, 17);
    EXPECT_TRUE(opt.OptionalBool("flag", flag));
    EXPECT_TRUE(flag);
    // Optional only covers absence: a field that is there with the wrong type is still an error.
    EXPECT_FALSE(opt.OptionalString("flag", s));

    // A record made over something other than an object starts out failed, before any read.
    JsonRecord notObject(doc, "/s");
    EXPECT_FALSE(notObject.ok());
    EXPECT_THAT(notObject.error(), HasSubstr("expected an object, found a string"));

    std::vector<JsonRecord> records;
    Status st = vx::JsonRecords(doc, "/s", records);
    EXPECT_FALSE(st);
    EXPECT_THAT(st.error(), HasSubstr("r.json:1"));
    // This document has no "/Items", so a missing list is refused as well as one of the wrong
    // type.
    EXPECT_FALSE(vx::JsonRecords(doc, "/Items", records));
}

// Values are read without the library's types: a missing member or element is a value that
// does not exist, and every value knows its place.
TEST(JsonValue, WalksTheTreeAndKnowsWhereEachValueIs) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(kUnits, "units.json", doc));
    const vx::JsonValue items = doc.Root().Member("Items");
    ASSERT_TRUE(items.IsArray());
    EXPECT_EQ(items.Size(), 3u);
    const vx::JsonValue archer = items.Element(1);
    EXPECT_TRUE(archer.IsObject());
    EXPECT_EQ(archer.Member("_Name").GetString(), "Sagittarius");
    EXPECT_EQ(archer.Member("_Speed").GetInteger(), 2);
    EXPECT_TRUE(archer.Member("_Speed").IsInteger());
    EXPECT_FALSE(items.Element(0).Member("_Speed").IsInteger());  // 3.5
    EXPECT_DOUBLE_EQ(items.Element(0).Member("_Speed").GetNumber(), 3.5);
    EXPECT_EQ(archer.Member("_Health").Where(), "units.json:5");
    EXPECT_EQ(archer.Member("_Health").Pointer(), "/Items/1/_Health");
    // Text gives the value as JSON, quotes included, where GetString gives the bare characters.
    EXPECT_EQ(archer.Member("_Health").Text(), "\"lots\"");
    // The keys come sorted, not in file order, where "_Name" is first.
    EXPECT_EQ(archer.Keys(), (std::vector<std::string>{"_Health", "_Name", "_Speed"}));
    EXPECT_EQ(doc.At("/Items/2/_Helth").GetInteger(), 80);

    // Nothing there: every question answers "no", 0 or "".
    for (const vx::JsonValue& none : {items.Element(3), archer.Member("_Mana"), archer.Member("_Name").Member("x"),
                                      doc.At("/Items/x"), doc.At("no-slash"), vx::JsonValue()}) {
        EXPECT_FALSE(none.Exists());
        // Not even null: a value that is missing differs from one written as null.
        EXPECT_FALSE(none.IsNull() || none.IsObject() || none.IsString() || none.IsNumber());
        EXPECT_EQ(none.Size(), 0u);
        EXPECT_EQ(none.GetString(), "");
        EXPECT_EQ(none.GetNumber(), 0.0);
        EXPECT_STREQ(none.TypeName(), "nothing");
    }
    // An empty document still has a root, which is null, unlike a default JsonValue, which does
    // not exist.
    EXPECT_EQ(JsonDocument().Root().IsNull(), true);
}

TEST(JsonRecord, ListsObjectsAndNestedRecords) {
    JsonDocument doc;
    ASSERT_TRUE(JsonDocument::Parse(R"({
  "at": [1, 2.5, -3],
  "short": [1, 2],
  "times": [0.25, 0.5],
  "names": ["a", "b"],
  "mixed": ["a",
            2],
  "parts": [{"n": 1}, 7],
  "agent": {"radius": 0.5},
  "flag": true
})", "body.json", doc));
    JsonRecord r(doc, "");
    float at[3] = {};
    // The count is exact: the same call on the two numbers of "short" fails below.
    ASSERT_TRUE(r.Floats("at", at, 3));
    EXPECT_EQ(at[1], 2.5f);
    EXPECT_EQ(at[2], -3.0f);
    std::vector<float> times;
    std::vector<std::string> names;
    EXPECT_TRUE(r.FloatList("times", times) && r.StringList("names", names));
    EXPECT_EQ(times, (std::vector<float>{0.25f, 0.5f}));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
    float kept[3] = {9, 9, 9};
    // The array is left untouched when the field is absent.
    EXPECT_TRUE(r.OptionalFloats("absent", kept, 3));
    EXPECT_EQ(kept[0], 9.0f);

    // The child is a record of its own, with its own line and its own error.
    JsonRecord agent = r.Child("agent");
    float radius = 0;
    EXPECT_TRUE(agent.Float("radius", radius));
    EXPECT_EQ(radius, 0.5f);
    EXPECT_EQ(agent.Where(), "body.json:9");

    std::vector<JsonRecord> parts;
    // Succeeds although the second entry is a number: the bad entry becomes a record that carries
    // its own error, and r itself stays ok. A caller therefore has to check each record it gets.
    ASSERT_TRUE(r.Records("parts", parts));
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_TRUE(parts[0].ok());
    EXPECT_EQ(parts[1].error(), "body.json:8: expected an object, found an integer");
    EXPECT_TRUE(r.ok());

    // Each kind of list names the field and, where one entry is wrong, the line it is on.
    struct Case {
        std::function<bool(JsonRecord&)> read;
        const char* error;
    } cases[] = {
        {[](JsonRecord& x) { float v[3]; return x.Floats("short", v, 3); },
         "body.json:3: field \"short\": expected a list of 3 numbers, found [1,2]"},
        {[](JsonRecord& x) { std::vector<std::string> v; return x.StringList("mixed", v); },
         "body.json:6: field \"mixed\": entry 1: expected a string, found an integer"},
        {[](JsonRecord& x) { std::vector<float> v; return x.FloatList("names", v); },
         "body.json:5: field \"names\": entry 0: expected a number, found a string"},
        {[](JsonRecord& x) { std::vector<JsonRecord> v; return x.Records("flag", v); },
         "body.json:10: field \"flag\": expected a list of objects, found a boolean"},
        {[](JsonRecord& x) { return x.Child("flag").ok(); },
         "body.json:10: field \"flag\": expected an object, found a boolean"},
        {[](JsonRecord& x) { return x.Child("legs").ok(); }, "body.json:1: missing field \"legs\""},
    };
    for (const Case& c : cases) {
        JsonRecord x(doc, "");
        EXPECT_FALSE(c.read(x));
        EXPECT_EQ(x.error(), c.error);
    }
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
    // Whole numbers get ".0", and an exponent form gets it before the e, so a float is never
    // written like an integer.
    EXPECT_EQ(vx::FormatJsonFloat(1.0f), "1.0");
    EXPECT_EQ(vx::FormatJsonFloat(-3.0f), "-3.0");
    EXPECT_EQ(vx::FormatJsonFloat(0.45f), "0.45");
    EXPECT_EQ(vx::FormatJsonFloat(1e20f), "1.0e+20");
    // JSON has no way to write NaN or infinity, so both become null.
    EXPECT_EQ(vx::FormatJsonFloat(std::nanf("")), "null");
    EXPECT_EQ(vx::FormatJsonFloat(INFINITY), "null");

    std::mt19937 rng(12345);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns reach tiny, huge and negative values that a plain numeric range
        // would seldom hit. Patterns that are not finite are skipped, as they are written as null.
        float value = std::bit_cast<float>(bits(rng));
        if (!std::isfinite(value)) continue;
        std::string text = vx::JsonObjectWriter().Float("_PositionX", value).Text();
        JsonDocument doc;
        ASSERT_TRUE(JsonDocument::Parse(text, "w.json", doc)) << text;
        JsonRecord r(doc, "");
        float back = 0;
        ASSERT_TRUE(r.Float("_PositionX", back)) << text;
        // Compares bits, not values, because 0.0 == -0.0 would hide a lost sign.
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
    // Quotes and the line break are escaped, and the byte 0xff, which is not valid UTF-8, becomes
    // the replacement character U+FFFD, written as EF BF BD.
    EXPECT_EQ(text, "{\"_IndexOfSandboxItem\":-1,\"_PositionX\":2.5,\"_On\":false,"
                    "\"_CheckpointText\":\"say \\\"ave\\\"\\n\xEF\xBF\xBD\"}");
    EXPECT_EQ(vx::JsonObjectWriter().Text(), "{}");
}

}  // namespace
