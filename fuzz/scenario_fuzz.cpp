// vexilla-sim scenarios: any text is a scenario within its limits or one message naming the file.
#include "FuzzCheck.h"
#include "apps/vexilla-sim/Scenario.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    sim::Scenario scenario;
    std::string error;
    if (!sim::ParseScenario(std::string(vxfuzz::Text(data, size)), "battle.json", scenario, error)) {
        vxfuzz::CheckMessage(error, "battle.json");
        return 0;
    }
    long long soldiers = 0;
    // Positions are measured from the map's centre: with a mapSize of 200, x and z must each lie
    // within -100 to 100.
    const float half = scenario.mapSize * 0.5f;
    for (const sim::SoldierBlock& b : scenario.soldiers) {
        // Widened before multiplying, so a large block's product is not cut short by a narrower
        // type.
        soldiers += static_cast<long long>(b.rows) * b.columns;
        float x = 0.0f, z = 0.0f;
        // Indices count from 0, so this is the soldier in the block's last row and last column.
        sim::BlockSoldierPosition(b, b.rows - 1, b.columns - 1, x, z);
        VX_FUZZ_CHECK(std::isfinite(x) && std::isfinite(z) && std::fabs(x) <= half && std::fabs(z) <= half,
                      "a soldier off the map");
    }
    VX_FUZZ_CHECK(soldiers <= sim::kMaxScenarioSoldiers, "more soldiers than a scenario may have");
    VX_FUZZ_CHECK(std::isfinite(scenario.maxSeconds) && scenario.maxSeconds > 0.0f, "a bad time limit");
    // Starts at 1 to compare neighbours; equal times pass, and so does a list of none or one.
    for (size_t i = 1; i < scenario.orders.size(); ++i)
        VX_FUZZ_CHECK(scenario.orders[i - 1].at <= scenario.orders[i].at, "orders out of time order");
    return 0;
}
