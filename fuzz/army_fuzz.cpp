// An army file (armies/<name>.json), read against the game's own unit records.
#include "FuzzCheck.h"
#include "FuzzContent.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built on the first input and kept for the rest of the run, so later inputs skip reading the
    // unit records.
    static ArmyData* units = [] {
        auto* set = new ArmyData();
        if (!ArmyData::Parse(vxfuzz::RealFile("units.json"), "units.json", {}, *set)) std::abort();
        return set;
    }();
    Army army;
    const vx::Status st = units->ParseArmy({"romans", "romans.json", std::string(vxfuzz::Text(data, size))}, army);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "romans.json");
        VX_FUZZ_CHECK(army._AllRanks.empty(), "a refused army keeps units");
        return 0;
    }
    // Each unit's _Rank must equal its index, so the third entry must carry 2; an empty list
    // passes.
    for (size_t i = 0; i < army._AllRanks.size(); ++i)
        VX_FUZZ_CHECK(static_cast<size_t>(army._AllRanks[i]->_Rank) == i, "a unit out of its rank");
    return 0;
}
