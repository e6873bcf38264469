// Terrain files: exact round trips, the stream's layout, hostile inputs and the file names.
#include "engine/platform/DataDirectory.h"
#include "engine/platform/Gzip.h"
#include "engine/platform/Nrbf.h"
#include "game/terrain/TerrainFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

using namespace Groundwright;

namespace {

// Values come from a generator with a fixed seed, so equal arguments build equal terrains and a
// test can rebuild its expected data. The sizes are uneven on purpose: 512 against 513 for the
// map, aRes against aRes + 1 for the detail grid, so swapped axes show up. Without detail,
// hasDetailMap keeps its default and the detail dimensions are not set.
TerrainSaveData MakeTerrain(int res, int aRes, int layers, bool detail, uint32_t seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0.0f, 1.0f);
    TerrainSaveData t;
    t.posX = -256.5f;
    t.posZ = 1.0e-7f;
    t.mapSizeX = 512;
    t.mapSizeY = 60;
    t.mapSizeZ = 513;
    t.heightDims = {res, res};
    for (int i = 0; i < res * res; ++i) t.heightMap.push_back(u(rng));
    t.splatDims = {aRes, aRes, layers};
    for (int i = 0; i < aRes * aRes * layers; ++i) t.splatMap.push_back(u(rng));
    if (detail) {
        t.hasDetailMap = true;
        t.detailDims = {aRes, aRes + 1};
        for (int i = 0; i < aRes * (aRes + 1); ++i) t.detailMap.push_back(int32_t(rng() % 7));
    }
    return t;
}

// Each terrain differs in height resolution (5, 9, 13, ...) and seed, so records stored in the
// wrong order do not compare equal. Even indices carry a detail map and odd ones do not, so two or
// more terrains cover both forms.
TerrainFileData MakeFile(int count) {
    TerrainFileData f;
    for (int k = 0; k < count; ++k) f.terrains.push_back(MakeTerrain(5 + 4 * k, 4, 3, k % 2 == 0, 7u + k));
    return f;
}

// A fatal assertion needs a function returning void, so a failed write is only recorded here and
// the caller still gets whatever bytes were produced.
std::vector<uint8_t> Stream(const TerrainFileData& f) {
    std::vector<uint8_t> out;
    EXPECT_TRUE(Serialization::Serialize(f, out).ok());
    return out;
}

// Offset of the first match at or after `from`, or npos.
size_t Find(const std::vector<uint8_t>& b, std::string_view s, size_t from = 0) {
    // The sum is on the left because b.size() - s.size() would wrap around when the text is longer
    // than the data.
    for (size_t i = from; i + s.size() <= b.size(); ++i)
        if (std::memcmp(b.data() + i, s.data(), s.size()) == 0) return i;
    return std::string::npos;
}

}  // namespace

TEST(TerrainFile, CompressedRoundTripIsExactAndStable) {
    for (int count : {0, 1, 2, 5}) {
        TerrainFileData f = MakeFile(count);
        // The float just above 0.5 differs from it in the last bit only, so any rounding on the
        // way breaks the equality below. The size test keeps the empty file from being indexed.
        f.terrains.size() > 0 ? (void)(f.terrains[0].heightMap[1] = std::nextafter(0.5f, 1.0f)) : (void)0;
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(Serialization::SerializeCompressed(f, bytes).ok());
        ASSERT_TRUE(vx::LooksLikeGzip(bytes));
        TerrainFileData back;
        vx::Status s = Serialization::DeserializeCompressed(bytes, back);
        ASSERT_TRUE(s.ok()) << s.error();
        EXPECT_EQ(back.terrains, f.terrains) << count;
        // Equal bytes also require the gzip wrapper to hold nothing that varies between runs, such
        // as a time stamp.
        std::vector<uint8_t> again;
        ASSERT_TRUE(Serialization::SerializeCompressed(back, again).ok());
        EXPECT_EQ(again, bytes) << "a read file writes back byte for byte, " << count << " terrains";
    }
}

// The opening records, byte for byte as the published record layout gives them.
TEST(TerrainFile, StreamOpensWithHeaderLibraryAndRootClass) {
    std::vector<uint8_t> b = Stream(MakeFile(1));
    const uint8_t header[] = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_GT(b.size(), sizeof(header));
    EXPECT_EQ(0, std::memcmp(b.data(), header, sizeof(header)));
    // The header takes 17 bytes, so the library record starts at offset 17.
    size_t p = sizeof(header);
    EXPECT_EQ(b[p], 12);                              // BinaryLibrary
    EXPECT_EQ(b[p + 1], 2);                           // id 2
    // Comparing a single byte with the whole length works only for names under 128 bytes; longer
    // ones need a second prefix byte.
    EXPECT_EQ(b[p + 5], kTerrainLibraryName.size());  // 7-bit length prefix
    // Steps over one record type byte, four id bytes, one length byte and the name itself.
    p += 6 + kTerrainLibraryName.size();
    EXPECT_EQ(b[p], 5);  // ClassWithMembersAndTypes
    EXPECT_EQ(b[p + 1], 1);
    EXPECT_EQ(b[p + 5], std::string_view("Groundwright.TerrainFileData").size());
    EXPECT_NE(Find(b, "System.Collections.Generic.List`1[[Groundwright.TerrainSaveData, "), std::string::npos);
    EXPECT_NE(Find(b, "_items"), std::string::npos);
    EXPECT_NE(Find(b, "System.Single[,,]"), std::string::npos);
    EXPECT_EQ(b.back(), 11);  // MessageEnd
}

// A list of one terrain has capacity 4: one reference then a run of three nulls.
TEST(TerrainFile, ListItemsAreCapacityLongWithNullsAfterTheCount) {
    std::vector<uint8_t> b = Stream(MakeFile(1));
    // The byte 2 after the name, the start of the library id, singles out the array's item type.
    // Within the list's type name the same text is followed by a comma.
    size_t p = Find(b, "Groundwright.TerrainSaveData\x02\x00\x00\x00");
    ASSERT_NE(p, std::string::npos);
    // The array's header sits just before: BinaryArray, id 4, single, rank 1, length 4, Class.
    size_t start = p - 1 - 1 - 4 - 4 - 1 - 4 - 1;
    // These 15 bytes stop just before the name's one-byte length prefix, which is the sixteenth
    // byte that `start` steps back over.
    const uint8_t head[] = {7, 4, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 4};
    EXPECT_EQ(0, std::memcmp(b.data() + start, head, sizeof(head)));
    // Skips the item type's name and the four bytes of its library id, landing on the first item.
    size_t q = p + std::string_view("Groundwright.TerrainSaveData").size() + 4;
    const uint8_t items[] = {9, 5, 0, 0, 0, 13, 3};
    EXPECT_EQ(0, std::memcmp(b.data() + q, items, sizeof(items)));
}

TEST(TerrainFile, ReadsAnyLibraryNameForTheTwoClasses) {
    std::vector<uint8_t> b = Stream(MakeFile(2));
    // Same length, another name: a file written by another tool.
    std::string other(kTerrainLibraryName.size(), 'x');
    // Exactly 15 characters replace 15, so the length stays the same and the length prefixes in
    // the stream remain true.
    other.replace(0, 15, "Assembly-CSharp");
    // The name can occur more than once, as the list's generic type name embeds it too. The loop
    // ends because each pass removes one occurrence and the replacement does not contain the name.
    for (size_t p; (p = Find(b, kTerrainLibraryName)) != std::string::npos;)
        std::memcpy(b.data() + p, other.data(), other.size());
    TerrainFileData back;
    vx::Status s = Serialization::Deserialize(b, back);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(back.terrains, MakeFile(2).terrains);
}

namespace {

// A stream with one terrain whose parts a test can replace.
struct Forge {
    std::string rootClass = "Groundwright.TerrainFileData";
    // Length of the list's item array. Bytes() raises it to the number of terrains written, so it
    // can't be too small for them.
    int32_t capacity = 1;
    // The count the list claims, written as given and independent of the terrains really present.
    int32_t size = 1;
    // Used for every dimension of the height grid, not just the first.
    int32_t heightLen = 2;
    int32_t heightRank = 2;
    bool insertMethodCall = false;
    // Writes a second terrain, object 6, pointing at the same grids 7 and 8. A test must also set
    // size to 2 for the list to count it.
    bool secondTerrainSharesGrids = false;
    bool trailing = false;
    // When not 0, replaces the splat grid's reference, normally 7.
    int32_t missingRef = 0;

    // Object ids are fixed: 1 root, 3 list, 4 item array, 5 and 6 terrains, 7 splat grid, 8 height
    // grid; 2 is the library. Member values must follow their class record in the declared order,
    // and the objects they refer to come later in the stream.
    std::vector<uint8_t> Bytes() const {
        const std::string lib = "L";
        const std::string list = "System.Collections.Generic.List`1[[Groundwright.TerrainSaveData, L]]";
        using vx::NrbfBinaryType;
        using vx::NrbfPrimitive;
        auto prim = [](NrbfPrimitive p) { return vx::NrbfMemberType{NrbfBinaryType::Primitive, p, {}, 0}; };
        auto sys = [](std::string n) { return vx::NrbfMemberType{NrbfBinaryType::SystemClass, NrbfPrimitive::Int32, n, 0}; };
        vx::NrbfWriter w;
        w.Header(1);
        if (insertMethodCall) w.Bytes().push_back(21);
        w.Library(2, lib);
        w.ClassRecord(1, rootClass, {{"terrains", sys(list)}}, false, 2);
        w.Reference(3);
        w.ClassRecord(3, list,
                      {{"_items", {NrbfBinaryType::Class, NrbfPrimitive::Int32, "Groundwright.TerrainSaveData[]", 2}},
                       {"_size", prim(NrbfPrimitive::Int32)},
                       {"_version", prim(NrbfPrimitive::Int32)}},
                      true, 0);
        w.Reference(4);
        w.Int32(size);
        w.Int32(1);
        int32_t n = secondTerrainSharesGrids ? 2 : 1;
        w.ClassArray(4, std::max(capacity, n), "Groundwright.TerrainSaveData", 2);
        for (int32_t k = 0; k < n; ++k) w.Reference(5 + k);
        w.Nulls(size_t(std::max(capacity, n) - n));
        for (int32_t k = 0; k < n; ++k) {
            // The first terrain spells out the class layout; a second one only names object 5 as
            // its pattern, and its values follow in the same order.
            if (k == 0)
                w.ClassRecord(5, "Groundwright.TerrainSaveData",
                              {{"posX", prim(NrbfPrimitive::Single)}, {"posZ", prim(NrbfPrimitive::Single)},
                               {"mapSizeX", prim(NrbfPrimitive::Int32)}, {"mapSizeY", prim(NrbfPrimitive::Int32)},
                               {"mapSizeZ", prim(NrbfPrimitive::Int32)}, {"splatMap", sys("System.Single[,,]")},
                               {"heightMap", sys("System.Single[,]")}, {"detailMap", sys("System.Int32[,]")}},
                              false, 2);
            else
                w.ClassWithId(6, 5);
            w.Single(1.5f);
            w.Single(2.5f);
            w.Int32(10);
            w.Int32(20);
            w.Int32(30);
            w.Reference(missingRef ? missingRef : 7);
            w.Reference(8);
            // No detail map, which must read back as hasDetailMap false.
            w.Null();
        }
        // 1 x 1 x 2 cells, hence the two values that follow.
        const int32_t splat[] = {1, 1, 2};
        w.PrimitiveArray(7, splat, NrbfPrimitive::Single);
        w.Single(0.25f);
        w.Single(0.75f);
        std::vector<int32_t> dims(size_t(heightRank), heightLen);
        w.PrimitiveArray(8, dims, NrbfPrimitive::Single);
        // At most four values are written whatever length is claimed: the default 2 x 2 is
        // complete, while 4000 x 4000 claims 16,000,000 and leaves the data short. The 64-bit
        // product keeps 0x7fffffff squared from overflowing.
        for (int i = 0; i < 4 && int64_t(i) < int64_t(heightLen) * heightLen; ++i) w.Single(0.5f);
        w.End();
        std::vector<uint8_t> b = w.Bytes();
        if (trailing) b.push_back(0);
        return b;
    }
};

}  // namespace

// The unchanged forgery must be accepted; otherwise the refusals in the next test could come from
// the forgery itself and not from the one thing each case alters.
TEST(TerrainFile, ForgedStreamReads) {
    TerrainFileData f;
    vx::Status s = Serialization::Deserialize(Forge{}.Bytes(), f);
    ASSERT_TRUE(s.ok()) << s.error();
    ASSERT_EQ(f.terrains.size(), 1u);
    EXPECT_EQ(f.terrains[0].mapSizeZ, 30);
    EXPECT_EQ(f.terrains[0].splatMap, (std::vector<float>{0.25f, 0.75f}));
    EXPECT_FALSE(f.terrains[0].hasDetailMap);
}

TEST(TerrainFile, HostileStreamsAreRefusedWithTheirOffset) {
    struct Case {
        const char* name;
        Forge forge;
        const char* expected;
    };
    std::vector<Case> cases;
    auto add = [&](const char* name, auto change, const char* expected) {
        Forge f;
        change(f);
        cases.push_back({name, f, expected});
    };
    add("foreign root class", [](Forge& f) { f.rootClass = "System.Windows.Data.ObjectDataProvider"; }, "is not accepted");
    // Only the case of the last letter differs, so class names have to match exactly.
    add("misspelt class", [](Forge& f) { f.rootClass = "Groundwright.TerrainFileDatA"; }, "is not accepted");
    add("method call record", [](Forge& f) { f.insertMethodCall = true; }, "found MethodCall");
    // This length and the next fail on different checks: this one exceeds a limit on the claimed
    // size, while 4000 passes that limit and fails for want of data.
    add("huge lengths", [](Forge& f) { f.heightLen = 0x7fffffff; }, "more than");
    add("length past the data", [](Forge& f) { f.heightLen = 4000; }, "runs past the end");
    add("negative length", [](Forge& f) { f.heightLen = -1; }, "0 or more");
    // With length 1 the array is 1 x 1 x 1 and its single value is present, so only the rank is
    // wrong.
    add("wrong rank for height", [](Forge& f) { f.heightRank = 3; f.heightLen = 1; }, "expected heightMap");
    add("size past capacity", [](Forge& f) { f.size = 3; }, "does not fit");
    add("shared grids", [](Forge& f) { f.secondTerrainSharesGrids = true; f.size = 2; }, "referenced twice");
    add("trailing bytes", [](Forge& f) { f.trailing = true; }, "end of the stream");
    add("missing object", [](Forge& f) { f.missingRef = 99; }, "does not hold");
    for (const Case& c : cases) {
        TerrainFileData out;
        // The record starts out filled, so the comparison at the end can tell an untouched record
        // from a cleared one.
        out.terrains.push_back(MakeTerrain(3, 2, 1, false, 1));
        TerrainFileData before = out;
        vx::Status s = Serialization::Deserialize(c.forge.Bytes(), out);
        ASSERT_FALSE(s.ok()) << c.name;
        EXPECT_NE(s.error().find(c.expected), std::string::npos) << c.name << ": " << s.error();
        // rfind from position 0 can match only at the start, so this checks that the message
        // begins with the offset.
        EXPECT_EQ(s.error().rfind("offset ", 0), 0u) << c.name << ": " << s.error();
        EXPECT_EQ(out, before) << c.name << ": a refused file leaves the record untouched";
    }
}

// Covers each shorter prefix, from no bytes at all to a stream lacking just its last byte, so the
// closing record is required too.
TEST(TerrainFile, EveryTruncationIsRefused) {
    std::vector<uint8_t> b = Stream(MakeFile(2));
    for (size_t n = 0; n < b.size(); ++n) {
        TerrainFileData out;
        vx::Status s = Serialization::Deserialize(std::span(b.data(), n), out);
        ASSERT_FALSE(s.ok()) << n;
        EXPECT_NE(s.error().find("offset"), std::string::npos) << s.error();
    }
}

TEST(TerrainFile, ALongStringLengthIsRefusedBeforeReading) {
    std::vector<uint8_t> b = Stream(MakeFile(1));
    // 17 header bytes, then the record type and a four-byte id, which gives the offset 22 expected
    // in the message.
    size_t p = 17 + 5;  // the library name's length prefix
    ASSERT_EQ(b[p], kTerrainLibraryName.size());
    // Seven bits per byte, lowest first: four full bytes give 28 set bits and the last adds three,
    // making 2147483647. The name behind the prefix stays in place, so only the claimed length is
    // wrong.
    const uint8_t huge[] = {0xff, 0xff, 0xff, 0xff, 0x07};
    b.erase(b.begin() + long(p));
    b.insert(b.begin() + long(p), std::begin(huge), std::end(huge));
    TerrainFileData out;
    vx::Status s = Serialization::Deserialize(b, out);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("offset 22: the library name of 2147483647 bytes is longer"), std::string::npos) << s.error();
}

TEST(TerrainFile, CompressedDamageAndBombsAreRefused) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Serialization::SerializeCompressed(MakeFile(1), bytes).ok());
    TerrainFileData out;
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() / 2));
    EXPECT_FALSE(Serialization::DeserializeCompressed(cut, out).ok());
    // The same bytes load below with the default limit, so it is the limit of 64 that refuses them
    // here and not damage.
    vx::Status s = Serialization::DeserializeCompressed(bytes, out, 64);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("gzip"), std::string::npos) << s.error();
    EXPECT_TRUE(Serialization::DeserializeCompressed(bytes, out).ok());
}

TEST(TerrainFile, JsonRoundTripIsExact) {
    TerrainFileData f = MakeFile(3);
    // A tiny exponent and a fraction binary can't hold exactly: both come back equal only if the
    // text carries enough digits.
    f.terrains[0].heightMap[0] = 1.0e-30f;
    f.terrains[0].heightMap[1] = 0.1f;
    std::string json = TerrainFileToJson(f);
    TerrainFileData back;
    vx::Status s = TerrainFileFromJson(json, "t.json", back);
    ASSERT_TRUE(s.ok()) << s.error();
    EXPECT_EQ(back.terrains, f.terrains);
    EXPECT_EQ(TerrainFileToJson(back), json);
    // The middle of the three terrains has no detail map, and it is written as null rather than
    // left out.
    EXPECT_NE(json.find("\"detailMap\": null"), std::string::npos);
}

// The second height row has one value where the first has two. It stands on the second line of the
// text, which the message must name.
TEST(TerrainFile, JsonErrorsNameTheirPlace) {
    TerrainFileData out;
    vx::Status s = TerrainFileFromJson(
        "{\"terrains\": [{\"posX\": 0, \"posZ\": 0, \"mapSizeX\": 1, \"mapSizeY\": 1, \"mapSizeZ\": 1,\n"
        "\"heightMap\": [[0.5, 1], [0.5]], \"splatMap\": [], \"detailMap\": null}]}",
        "t.json", out);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("t.json:2"), std::string::npos) << s.error();
}

TEST(TerrainFile, SaveNamesStayInsideTheDataDirectory) {
    struct Case {
        std::string name;
        bool ok;
    };
    // The explicit length 3 keeps the zero byte in the name, as a plain literal would end at it.
    // "x..y" has no separator, yet two dots inside a name are refused as well.
    const Case cases[] = {{"AutoSave", true},      {"My Hills 2", true},        {"", false},
                          {"..", false},           {"a/b", false},              {"a\\b", false},
                          {"../x", false},         {std::string("a\0b", 3), false}, {"tab\there", false},
                          {std::string(300, 'a'), false}, {"x..y", false}};
    for (const Case& c : cases) {
        std::string path;
        EXPECT_EQ(TerrainFilePath(c.name, path).ok(), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(path, c.name + "TERRAIN.txt");
        }
    }
}

TEST(TerrainFile, SaveAndLoadByName) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time apart, and the removal clears
    // what an earlier run may have left under the same id.
    fs::path root = fs::temp_directory_path() / ("vx-terrain-" + std::to_string(::getpid()));
    fs::remove_all(root);
    vx::DataDirectory dir(root);
    TerrainFileData f = MakeFile(1);
    ASSERT_TRUE(SaveTerrainFile(dir, "AutoSave", f).ok());
    EXPECT_TRUE(fs::exists(root / "AutoSaveTERRAIN.txt"));
    TerrainFileData back;
    bool found = false;
    ASSERT_TRUE(LoadTerrainFile(dir, "AutoSave", back, found).ok());
    EXPECT_TRUE(found);
    EXPECT_EQ(back.terrains, f.terrains);

    TerrainFileData untouched = back;
    // A missing file is not an error: the call succeeds and only `found` tells the difference.
    ASSERT_TRUE(LoadTerrainFile(dir, "Nothing", back, found).ok());
    EXPECT_FALSE(found);
    EXPECT_FALSE(SaveTerrainFile(dir, "../escape", f).ok());
    EXPECT_FALSE(fs::exists(root.parent_path() / "escapeTERRAIN.txt"));

    // Written directly, with the suffix spelled out, to put contents under the name "Bad" that
    // SaveTerrainFile would not produce.
    ASSERT_TRUE(dir.Write("BadTERRAIN.txt", "not gzip").ok());
    vx::Status s = LoadTerrainFile(dir, "Bad", back, found);
    EXPECT_FALSE(s.ok());
    EXPECT_NE(s.error().find("BadTERRAIN.txt"), std::string::npos) << s.error();
    // Holds for both loads since the copy was taken: neither the missing file nor the unreadable
    // one may change the record.
    EXPECT_EQ(back, untouched);
    fs::remove_all(root);
}
