// Input scripts (--script): any text is a script or one message naming file and line; a script
// plays out in order, each event once, and its clicks become taps.
#include "FuzzCheck.h"
#include "engine/input/ScriptPlayer.h"

#include <cmath>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::ScriptPlayer player;
    const vx::Status st = vx::ScriptPlayer::Parse(vxfuzz::Text(data, size), "script.json", player);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "script.json:");
        VX_FUZZ_CHECK(player.Events().empty(), "a refused script keeps events");
        return 0;
    }
    double last = 0.0;
    for (const vx::ScriptEvent& e : player.Events()) {
        VX_FUZZ_CHECK(std::isfinite(e.at) && e.at >= last && e.at <= 86400.0, "event times out of order or range");
        VX_FUZZ_CHECK(e.line >= 1, "an event without a line");
        last = e.at;
    }
    // Played at a coarse clock: every event comes out once, in order.
    size_t played = 0;
    vx::ScriptTaps taps;
    bool toggle = false;
    const vx::ScriptTaps::Locate locate = [&toggle](const std::string&, vx::Vec2& at) {
        at = vx::Vec2(1.0f, 2.0f);
        return toggle = !toggle;
    };
    std::vector<vx::InputEvent> out;
    std::string missing;
    for (double t = 0.0; !player.Finished() && t <= player.EndTime() + 1.0; t += std::max(0.25, player.EndTime() / 64)) {
        for (const vx::InputEvent& e : player.Poll(t)) {
            ++played;
            if (e.type == vx::InputEventType::Click) taps.Add(e);
        }
        out.clear();
        taps.Frame(locate, out, missing);
    }
    VX_FUZZ_CHECK(player.Finished() && played == player.Events().size(), "events lost or played twice");
    return 0;
}
