// units.json, read with the game's own army files: a set of unit records or one message naming
// the file.
#include "FuzzCheck.h"
#include "FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ArmyData armies;
    const vx::Status st = ArmyData::Parse(vxfuzz::Text(data, size), "units.json", vxfuzz::RealArmies(), armies);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "json");
        VX_FUZZ_CHECK(armies.Units().empty() && armies.Armies().empty(), "a refused set keeps records");
        return 0;
    }
    for (const Ranks& r : armies.Units()) VX_FUZZ_CHECK(r._Health > 0 && r._RecruitmentPrice > 0, "a record out of range");
    return 0;
}
