// The preference store's file: any text is a store (all good entries kept, the bad ones set
// aside with a message each) or one message; a store read back from its own text is the same
// store, byte for byte.
#include "FuzzCheck.h"
#include "engine/platform/Preferences.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = vxfuzz::Text(data, size);
    vx::PreferenceStore lenient;
    std::vector<std::string> setAside;
    const vx::Status st = lenient.Deserialize(text, &setAside, "prefs.json");
    vx::PreferenceStore strict;
    const vx::Status strictSt = strict.Deserialize(text, nullptr, "prefs.json");
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "prefs.json");
        VX_FUZZ_CHECK(!strictSt, "the strict read takes what the lenient one refused");
        VX_FUZZ_CHECK(lenient.Count() == 0, "a refused store keeps entries");
        return 0;
    }
    for (const std::string& problem : setAside) vxfuzz::CheckMessage(problem, "prefs.json");
    VX_FUZZ_CHECK(strictSt.ok() == setAside.empty(), "the strict read disagrees about bad entries");
    if (strictSt) VX_FUZZ_CHECK(strict.Serialize() == lenient.Serialize(), "two reads of one text differ");

    const std::string written = lenient.Serialize();
    vx::PreferenceStore reread;
    const vx::Status again = reread.Deserialize(written, nullptr, "prefs.json");
    VX_FUZZ_CHECK(again.ok(), "a saved store does not read back");
    VX_FUZZ_CHECK(reread.Serialize() == written, "a saved store reads back different");
    VX_FUZZ_CHECK(reread.FormatLines() == lenient.FormatLines(), "printed lines differ after a save");
    return 0;
}
