// Terrain files against an independent implementation of the binary stream: .NET's binary
// formatter on Mono (tests/peer/TerrainPeer.cs, compiled with mcs at build time). A file the
// game writes reads in the peer with every value bit for bit; a file the peer writes (two
// terrains, the list's spare capacity, a null grid, subnormal and negative-zero heights) loads
// in the game with every value bit for bit.
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/platform/DataDirectory.h"
#include "engine/terrain/Terrain.h"
#include "game/terrain/GrassFromPaint.h"
#include "game/terrain/TerrainFile.h"
#include "game/terrain/TerrainSaving.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

using namespace Groundwright;
namespace fs = std::filesystem;

namespace {

std::string Bits(float f) {
    uint32_t u = 0;
    std::memcpy(&u, &f, sizeof u);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", u);
    return buf;
}

// The peer's dump format.
std::string Dump(const TerrainFileData& file) {
    std::ostringstream s;
    const size_t n = file.terrains.size();
    const int32_t capacity = file.listCapacity > 0 ? file.listCapacity : (n == 0 ? 0 : std::max<int32_t>(4, int32_t(std::bit_ceil(n))));
    s << "terrains " << n << " capacity " << capacity << '\n';
    for (const TerrainSaveData& d : file.terrains) {
        s << "pos " << Bits(d.posX) << ' ' << Bits(d.posZ) << '\n';
        s << "size " << d.mapSizeX << ' ' << d.mapSizeY << ' ' << d.mapSizeZ << '\n';
        s << "heightMap " << d.heightDims[0] << ' ' << d.heightDims[1];
        for (float f : d.heightMap) s << ' ' << Bits(f);
        s << "\nsplatMap " << d.splatDims[0] << ' ' << d.splatDims[1] << ' ' << d.splatDims[2];
        for (float f : d.splatMap) s << ' ' << Bits(f);
        s << '\n';
        if (!d.hasDetailMap) {
            s << "detailMap null\n";
        } else {
            s << "detailMap " << d.detailDims[0] << ' ' << d.detailDims[1];
            for (int32_t v : d.detailMap) s << ' ' << v;
            s << '\n';
        }
    }
    return s.str();
}

// The peer's Sample(), the same formulas.
TerrainFileData PeerSample() {
    TerrainFileData file;
    for (int t = 0; t < 2; ++t) {
        const int res = t == 0 ? 33 : 17, a = t == 0 ? 16 : 8, layers = 3;
        TerrainSaveData d;
        d.posX = 128.5f * float(t) - 0.25f;
        d.posZ = -64.75f;
        d.mapSizeX = t == 0 ? 512 : 128;
        d.mapSizeY = t == 0 ? 60 : 30;
        d.mapSizeZ = t == 0 ? 512 : 256;
        d.heightDims = {res, res};
        for (int i = 0; i < res; ++i)
            for (int j = 0; j < res; ++j) d.heightMap.push_back(float((i * 37 + j * 11 + t * 5) % 129) / 128.0f);
        d.heightMap[0] = 5.877472e-39f;
        d.heightMap[1] = std::numeric_limits<float>::denorm_min();
        d.heightMap[2] = -0.0f;
        d.splatDims = {a, a, layers};
        for (int i = 0; i < a; ++i)
            for (int j = 0; j < a; ++j)
                for (int k = 0; k < layers; ++k) d.splatMap.push_back(float((i * 7 + j * 3 + k * 13 + t) % 17) / 16.0f);
        if (t == 0) {
            d.hasDetailMap = true;
            d.detailDims = {a, a};
            for (int i = 0; i < a; ++i)
                for (int j = 0; j < a; ++j) d.detailMap.push_back((i * j + t) % 7);
        }
        file.terrains.push_back(std::move(d));
    }
    return file;
}

// What the game writes: one terrain, grids that are not square, every kind of float.
TerrainFileData GameSample() {
    TerrainFileData file;
    TerrainSaveData d;
    d.posX = 1024.125f;
    d.posZ = -3.0e-7f;
    d.mapSizeX = 512;
    d.mapSizeY = 60;
    d.mapSizeZ = 384;
    d.heightDims = {9, 13};
    for (int i = 0; i < 9 * 13; ++i) d.heightMap.push_back(std::ldexp(float(i * 2654435761u % 1000003u), -20));
    d.heightMap[5] = 1.0f / 3.0f;
    d.heightMap[6] = std::numeric_limits<float>::denorm_min();
    d.heightMap[7] = -0.0f;
    d.heightMap[8] = std::numeric_limits<float>::max();
    d.splatDims = {4, 5, 2};
    for (int i = 0; i < 4 * 5 * 2; ++i) d.splatMap.push_back(float(i % 3) * 0.1f);
    d.hasDetailMap = true;
    d.detailDims = {3, 7};
    for (int i = 0; i < 21; ++i) d.detailMap.push_back(i * 1000003 - 7);
    file.terrains.push_back(std::move(d));
    return file;
}

struct PeerRun {
    int exitCode = -1;
    std::string out, err;
};

class TerrainPeerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vx-peer-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    PeerRun Peer(const std::string& mode, const fs::path& file) {
        const fs::path out = dir / "peer-out.txt", err = dir / "peer-err.txt";
        const std::string cmd = std::string("'") + VX_MONO_PATH + "' '" + VX_TERRAIN_PEER_PATH + "' " + mode + " '" +
                                file.string() + "' >'" + out.string() + "' 2>'" + err.string() + "'";
        const int status = std::system(cmd.c_str());
        PeerRun r;
        r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = ReadAll(out);
        r.err = ReadAll(err);
        return r;
    }
    fs::path dir;
};

TEST_F(TerrainPeerTest, AFileTheGameWritesReadsInThePeerBitForBit) {
    const TerrainFileData data = GameSample();
    vx::DataDirectory root(dir);
    ASSERT_TRUE(SaveTerrainFile(root, "Peer", data).ok());
    const PeerRun r = Peer("dump", dir / "PeerTERRAIN.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Dump(data));
    EXPECT_NE(r.out.find("terrains 1 capacity 4\n"), std::string::npos);

    // Without a grass grid too.
    TerrainFileData noDetail = data;
    noDetail.terrains[0].hasDetailMap = false;
    noDetail.terrains[0].detailDims = {0, 0};
    noDetail.terrains[0].detailMap.clear();
    ASSERT_TRUE(SaveTerrainFile(root, "NoGrass", noDetail).ok());
    const PeerRun r2 = Peer("dump", dir / "NoGrassTERRAIN.txt");
    ASSERT_EQ(r2.exitCode, 0) << r2.err;
    EXPECT_EQ(r2.out, Dump(noDetail));
}

// What the terrain setter of a map whose grass follows its paint writes: the grass grid with
// the rest, read by the peer value for value.
TEST_F(TerrainPeerTest, TheSettersFileWithItsGrassReadsInThePeer) {
    vx::Scene scene("Scene_Peer_Test");
    scene.MakeCurrent();
    auto data = std::make_shared<vx::TerrainData>();
    data->SetHeightmapResolution(17);
    data->SetSize({32.0f, 8.0f, 32.0f});
    data->SetTerrainLayers({vx::TerrainLayer{"Meadow"}, vx::TerrainLayer{"LushGrass"}});
    data->SetAlphamapResolution(16);
    data->SetDetailResolution(16, 8);
    data->SetDetailPrototypes({vx::DetailPrototype{}});
    std::vector<float> paint(16 * 16 * 2);
    for (size_t c = 0; c < 16 * 16; ++c) {  // lush fading out along each row
        paint[c * 2] = float(c % 16) / 15.0f;
        paint[c * 2 + 1] = 1.0f - paint[c * 2];
    }
    data->SetAlphamaps(0, 0, 16, 16, paint);
    ASSERT_TRUE(GrowGrassFromPaint(*data, 16, 16).ok());
    vx::GameObject* map = scene.CreateObject("Map");
    auto* setter = map->AddComponent<TerrainSetter>();
    setter->_Terrain = map->AddComponent<vx::Terrain>(data);
    setter->_DefaultTerrainTemplate = std::make_shared<const vx::TerrainData>(*data);
    setter->_IsCustomLevelVariant = true;
    const TerrainFileData file = setter->Export();
    ASSERT_TRUE(file.terrains.at(0).hasDetailMap);
    vx::DataDirectory root(dir);
    ASSERT_TRUE(SaveTerrainFile(root, "Grown", file).ok());
    const PeerRun r = Peer("dump", dir / "GrownTERRAIN.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Dump(file));
    EXPECT_NE(r.out.find("detailMap 16 16 6 5 5 4 4 3 3 3 2 2 1 1 1 0 0 0 6 5 "), std::string::npos);  // row by row
}

TEST_F(TerrainPeerTest, AFileThePeerWritesLoadsInTheGameBitForBit) {
    const PeerRun w = Peer("write", dir / "FromPeerTERRAIN.txt");
    ASSERT_EQ(w.exitCode, 0) << w.err;
    vx::DataDirectory root(dir);
    TerrainFileData loaded;
    bool found = false;
    const vx::Status st = LoadTerrainFile(root, "FromPeer", loaded, found);
    ASSERT_TRUE(st.ok()) << st.error();
    ASSERT_TRUE(found);
    ASSERT_EQ(loaded.terrains.size(), 2u);
    EXPECT_EQ(loaded.listCapacity, 4);  // two entries, two empty slots
    EXPECT_EQ(Dump(loaded), Dump(PeerSample()));
    // And the peer agrees about its own file.
    const PeerRun r = Peer("dump", dir / "FromPeerTERRAIN.txt");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, Dump(loaded));
}

// What another tool's formatter writes for other classes (a hashtable root holding an object
// with a delegate, the shape of a deserialisation attack) is refused with one line, nothing read.
TEST_F(TerrainPeerTest, AForeignGraphFromTheFormatterIsRefused) {
    const PeerRun w = Peer("foreign", dir / "ForeignTERRAIN.txt");
    ASSERT_EQ(w.exitCode, 0) << w.err;
    vx::DataDirectory root(dir);
    TerrainFileData loaded = PeerSample();
    const TerrainFileData before = loaded;
    bool found = false;
    const vx::Status st = LoadTerrainFile(root, "Foreign", loaded, found);
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.error().find("ForeignTERRAIN.txt"), std::string::npos) << st.error();
    EXPECT_NE(st.error().find("System.Collections.Hashtable"), std::string::npos) << st.error();
    EXPECT_EQ(st.error().find('\n'), std::string::npos) << st.error();
    EXPECT_EQ(loaded, before);
}

TEST_F(TerrainPeerTest, ThePeerFailsOnADamagedFile) {
    // A damaged file: the peer's own reader fails too (the test's check that a dump is real).
    std::ofstream(dir / "BadTERRAIN.txt", std::ios::binary) << "not a gzip stream";
    EXPECT_NE(Peer("dump", dir / "BadTERRAIN.txt").exitCode, 0);
}

}  // namespace
