// An army file (armies/<name>.json), read with the game's own unit records.
#include "FuzzCheck.h"
#include "FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<ArmyData::ArmyText> army = {{"romans", "romans.json", std::string(vxfuzz::Text(data, size))}};
    ArmyData armies;
    const vx::Status st = ArmyData::Parse(vxfuzz::ShortUnits(), "units.json", army, armies);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "romans.json");
        return 0;
    }
    VX_FUZZ_CHECK(armies.Armies().size() == 1, "one army file, one army");
    return 0;
}
