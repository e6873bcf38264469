// vexilla-terrain: terrain files to and from plain JSON, for scripts, modders and map tools.
//
//   vexilla-terrain to-json FILE OUT.json
//   vexilla-terrain from-json IN.json FILE
//
// Exit 0 on success, 2 with one line on stderr for a bad file, 1 for bad arguments.
#include "engine/platform/DataDirectory.h"
#include "game/terrain/TerrainFile.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

int Usage() {
    std::fprintf(stderr, "usage: vexilla-terrain to-json FILE OUT.json | from-json IN.json FILE\n");
    return 1;
}

int Bad(const std::string& message) {
    std::string line = message;
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stderr, "vexilla-terrain: %s\n", line.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Usage();
    std::string_view mode = argv[1];
    std::string in = argv[2], out = argv[3];
    std::string bytes;
    if (mode == "to-json") {
        if (vx::Status s = vx::ReadWholeFile(in, bytes); !s) return Bad(s.error());
        Groundwright::TerrainFileData data;
        std::vector<uint8_t> raw(bytes.begin(), bytes.end());
        if (vx::Status s = Groundwright::Serialization::DeserializeCompressed(raw, data); !s)
            return Bad(in + ": " + s.error());
        if (vx::Status s = vx::WriteFileAtomic(out, Groundwright::TerrainFileToJson(data)); !s) return Bad(s.error());
        return 0;
    }
    if (mode == "from-json") {
        if (vx::Status s = vx::ReadWholeFile(in, bytes); !s) return Bad(s.error());
        Groundwright::TerrainFileData data;
        if (vx::Status s = Groundwright::TerrainFileFromJson(bytes, in, data); !s) return Bad(s.error());
        std::vector<uint8_t> file;
        if (vx::Status s = Groundwright::Serialization::SerializeCompressed(data, file); !s) return Bad(s.error());
        if (vx::Status s = vx::WriteFileAtomic(out, std::string_view(reinterpret_cast<const char*>(file.data()), file.size())); !s)
            return Bad(s.error());
        return 0;
    }
    return Usage();
}
