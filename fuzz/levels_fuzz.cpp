// A campaign chapter file (levels/chapterN.json): levels or one message naming the file, then the
// whole-campaign check on what was read.
#include "FuzzCheck.h"
#include "FuzzContent.h"
#include "content/levels/CampaignLevels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    content::CampaignLevels levels;
    const vx::Status st = levels.Parse(vxfuzz::Text(data, size), "chapter.json", content::CampaignSceneNames());
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "chapter.json");
        return 0;
    }
    const vx::Status valid = levels.Validate();
    if (!valid) VX_FUZZ_CHECK(!valid.error().empty(), "a failure without a message");
    for (const content::CampaignLevel& l : levels.Levels()) {
        levels.Find(l.name);
        l.EnemyCount();
        levels.HostedBy(l.scene);
    }
    return 0;
}
