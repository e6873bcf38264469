// Sandbox item files ("Saves/<name>.txt", "AutoSaves/AutoSave.txt"): records or one message
// naming the file; what is read writes back to a file that reads as the same records.
#include "FuzzCheck.h"
#include "game/sandbox/SandboxFiles.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ItemData> items;
    std::vector<std::string> where;
    const vx::Status st = JsonHelper::FromJson(vxfuzz::Text(data, size), "Saves/Fuzz.txt", items, &where);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "Saves/Fuzz.txt");
        VX_FUZZ_CHECK(items.empty(), "a refused file keeps records");
        return 0;
    }
    VX_FUZZ_CHECK(where.size() == items.size(), "a record without its place");
    const std::string written = JsonHelper::ToJson(items);
    std::vector<ItemData> back;
    VX_FUZZ_CHECK(JsonHelper::FromJson(written, "again.txt", back).ok(), "a written file does not read back");
    VX_FUZZ_CHECK(back.size() == items.size() && JsonHelper::ToJson(back) == written, "a written file reads back different");
    return 0;
}
