// The sandbox's index of named scenes ("SceneData.txt"): records or one message naming the file;
// what is read writes back to a file that reads as the same records.
#include "FuzzCheck.h"
#include "game/sandbox/SandboxFiles.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<SceneData> scenes;
    const vx::Status st = JsonHelper::FromJson(vxfuzz::Text(data, size), "SceneData.txt", scenes);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "SceneData.txt");
        VX_FUZZ_CHECK(scenes.empty(), "a refused index keeps records");
        return 0;
    }
    for (const SceneData& s : scenes) CheckSaveName(s._NameOfSave);
    const std::string written = JsonHelper::ToJson(scenes);
    std::vector<SceneData> back;
    VX_FUZZ_CHECK(JsonHelper::FromJson(written, "again.txt", back).ok(), "a written index does not read back");
    VX_FUZZ_CHECK(back.size() == scenes.size() && JsonHelper::ToJson(back) == written, "a written index reads back different");
    return 0;
}
