// Shared battles (".vexilla", a bundle of a scene or a replay): a checked file or one message
// naming it (input that is no gzip is taken as the bundle's stream); what is accepted holds a usable name and the parts its kind needs.
#include "FuzzCheck.h"
#include "content/Content.h"
#include "content/sandbox/SandboxCatalogue.h"
#include "engine/platform/Gzip.h"
#include "content/sandbox/SandboxScenes.h"
#include "game/sandbox/SharedBattle.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The word tables too: a refused name's reason is said in words.
    static const bool content = [] {
        std::string error;
        return content::RegisterContent(error);
    }();
    VX_FUZZ_CHECK(content, "the content does not load");
    static const SharedBattle::Checks checks{content::SandboxCatalogue::Default().Entries(), content::SandboxSceneNames()};
    // A mutated gzip stream rarely passes its checksum: input that is no gzip is compressed
    // first, so the bundle and its parts are explored too.
    std::vector<uint8_t> packed;
    std::span<const uint8_t> bytes{data, size};
    if (!vx::LooksLikeGzip(bytes) && vx::GzipCompress(bytes, packed, 1)) bytes = packed;
    SharedBattle::Shared shared;
    const vx::Status st = SharedBattle::ReadShared(bytes, "fuzz.vexilla", checks, shared);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "fuzz.vexilla");
        VX_FUZZ_CHECK(st.error().find('\n') == std::string::npos, "a message of more than one line");
        VX_FUZZ_CHECK(shared.kind.empty() && shared.name.empty(), "a refused file leaves something behind");
        return 0;
    }
    VX_FUZZ_CHECK(!CheckSaveName(shared.name), "an accepted file with a name that cannot be a save");
    if (shared.kind == SharedBattle::kSceneKind)
        VX_FUZZ_CHECK(shared.record._NameOfSave == shared.name && !shared.items.empty(), "a scene without its parts");
    else
        VX_FUZZ_CHECK(shared.kind == SharedBattle::kReplayKind && !shared.replay.empty(), "a replay without its file");
    return 0;
}
