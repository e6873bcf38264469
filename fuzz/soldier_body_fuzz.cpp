// The soldier body (soldier_body.json): the body or one message naming the file.
#include "FuzzCheck.h"
#include "content/templates/SoldierTemplates.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vx::Status st = content::CheckSoldierBody(vxfuzz::Text(data, size), "soldier_body.json");
    if (!st) vxfuzz::CheckMessage(st.error(), "soldier_body.json");
    return 0;
}
