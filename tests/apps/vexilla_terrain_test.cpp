// vexilla-terrain, the real binary: file -> JSON -> file gives the same bytes; bad files exit 2
// with one line.
#include "BinaryRun.h"

#include "game/terrain/TerrainFile.h"

#include <algorithm>
#include <fstream>

namespace {
namespace fs = std::filesystem;

// Runs the terrain converter as a separate process and judges it by its exit code, its error text
// and the files in the test's folder. The round-trip test packs Sample() with the engine's own
// serializer, has the binary turn that file into JSON and back, and compares the bytes. The other
// test feeds it broken or absent input and checks how it refuses.
class VexillaTerrain : public vxtest::TempFolderTest {
protected:
    // The stream is a temporary, so it is flushed and closed when the statement ends, before the
    // binary is started on the file.
    void WriteBytes(const fs::path& p, const std::vector<uint8_t>& b) {
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }
    std::string Bin() const { return VEXILLA_TERRAIN_PATH; }
};

// The arrays fit their dims: 3x3 gives 9 heights, 2x2x2 gives 8 splat values, 2x2 gives 4 detail
// values. 1/3 has no finite decimal form, so the JSON must carry enough digits to give the same
// float back.
Groundwright::TerrainFileData Sample() {
    Groundwright::TerrainFileData f;
    Groundwright::TerrainSaveData t;
    t.posX = 12.25f;
    t.posZ = -3.0f;
    t.mapSizeX = 512;
    t.mapSizeY = 60;
    t.mapSizeZ = 512;
    t.heightDims = {3, 3};
    t.heightMap = {0.0f, 0.1f, 0.2f, 0.3f, 1.0f / 3.0f, 0.5f, 0.6f, 0.7f, 1.0f};
    t.splatDims = {2, 2, 2};
    t.splatMap = {1, 0, 0.25f, 0.75f, 0.5f, 0.5f, 0, 1};
    t.hasDetailMap = true;
    t.detailDims = {2, 2};
    t.detailMap = {6, 1, 0, 3};
    f.terrains.push_back(t);
    // Only the flag and posX change (12.25 + 512 = 524.25), so one file holds a terrain with the
    // detail flag set and one with it clear.
    t.hasDetailMap = false;
    t.posX = 524.25f;
    f.terrains.push_back(t);
    return f;
}

}  // namespace

TEST_F(VexillaTerrain, FileToJsonAndBackIsByteExact) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(Groundwright::Serialization::SerializeCompressed(Sample(), bytes).ok());
    WriteBytes(dir / "HillsTERRAIN.txt", bytes);
    auto r = RunBinary(Bin(), "to-json '" + (dir / "HillsTERRAIN.txt").string() + "' '" + (dir / "h.json").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::string json = vxtest::ReadAll(dir / "h.json");
    EXPECT_NE(json.find("\"mapSizeY\": 60"), std::string::npos) << json;
    EXPECT_NE(json.find("[[6,1],[0,3]]"), std::string::npos) << json;
    r = RunBinary(Bin(), "from-json '" + (dir / "h.json").string() + "' '" + (dir / "Back.txt").string() + "'");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::ifstream in(dir / "Back.txt", std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    std::vector<uint8_t> back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(back, bytes);
}

TEST_F(VexillaTerrain, BadFilesExitTwoWithOneLine) {
    Write("junk.txt", "this is not a terrain");
    Write("bad.json", "{\"terrains\": [{\"posX\": \"left\"}]}");
    for (const std::string& args : {"to-json '" + (dir / "junk.txt").string() + "' '" + (dir / "o.json").string() + "'",
                                    "from-json '" + (dir / "bad.json").string() + "' '" + (dir / "o.txt").string() + "'",
                                    "to-json '" + (dir / "missing").string() + "' '" + (dir / "o.json").string() + "'"}) {
        auto r = RunBinary(Bin(), args);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Only the from-json case names o.txt, so its absence shows that rejected JSON leaves no
        // terrain file behind.
        EXPECT_FALSE(fs::exists(dir / "o.txt"));
    }
    // An unknown command word gives 1, which keeps it apart from the 2 for bad files.
    EXPECT_EQ(RunBinary(Bin(), "sideways a b").exitCode, 1);
}
