// The JSON layer: any text parses to a document or to one message naming file, line and column;
// every value found by walking the tree is found again by its JSON pointer, on its own line;
// every typed read of every field answers without failing the process.
#include "FuzzCheck.h"
#include "engine/platform/Json.h"

#include <cstdint>
#include <vector>

namespace {

constexpr int kBudget = 400;  // values visited per input

void ReadEveryWay(const vx::JsonDocument& doc, const std::string& pointer, const std::string& key) {
    int32_t i = 0;
    float f = 0.0f, three[3] = {};
    bool b = false;
    std::string s;
    std::vector<float> floats;
    std::vector<std::string> strings;
    std::vector<vx::JsonRecord> records;
    // A fresh record per read: a record stops at its first failure.
    { vx::JsonRecord r(doc, pointer); r.Int(key, i); }
    { vx::JsonRecord r(doc, pointer); r.Float(key, f); }
    { vx::JsonRecord r(doc, pointer); r.Bool(key, b); }
    { vx::JsonRecord r(doc, pointer); r.String(key, s); }
    { vx::JsonRecord r(doc, pointer); r.Floats(key, three, 3); }
    { vx::JsonRecord r(doc, pointer); r.FloatList(key, floats); }
    { vx::JsonRecord r(doc, pointer); r.StringList(key, strings); }
    {
        vx::JsonRecord r(doc, pointer);
        if (r.Records(key, records))
            for (vx::JsonRecord& rec : records) rec.OnlyFields({"a", "b"});
    }
    {
        vx::JsonRecord r(doc, pointer);
        vx::JsonRecord child = r.Child(key);
        VX_FUZZ_CHECK(child.ok() == r.ok(), "a child's failure is its parent's");
    }
    vx::JsonRecord r(doc, pointer);
    r.OnlyFields({"id", "name"});
    if (!r.ok()) vxfuzz::CheckMessage(r.error(), "fuzz.json");
}

int g_reads = 0;  // typed reads left for this input

void Walk(const vx::JsonDocument& doc, const vx::JsonValue& v, int& budget) {
    if (budget-- <= 0) return;
    const vx::JsonValue again = doc.At(v.Pointer());
    VX_FUZZ_CHECK(again.Exists(), "a value is not found by its own pointer");
    VX_FUZZ_CHECK(std::string(again.TypeName()) == v.TypeName(), "a pointer finds another value");
    VX_FUZZ_CHECK(v.Line() >= 1, "a value without a line");
    VX_FUZZ_CHECK(doc.LineOf(v.Pointer()) == v.Line(), "two lines for one value");
    v.GetBool();
    v.GetNumber();
    v.GetInteger();
    if (v.IsObject()) {
        for (const std::string& key : v.Keys()) {
            if (g_reads-- > 0) ReadEveryWay(doc, v.Pointer(), key);
            Walk(doc, v.Member(key), budget);
        }
    } else if (v.IsArray()) {
        for (size_t i = 0; i < v.Size() && budget > 0; ++i) Walk(doc, v.Element(i), budget);
        std::vector<vx::JsonRecord> records;
        vx::JsonRecords(doc, v.Pointer(), records);
    } else if (budget > kBudget - 50) {
        v.Text();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    vx::JsonDocument doc;
    const vx::Status st = vx::JsonDocument::Parse(vxfuzz::Text(data, size), "fuzz.json", doc);
    if (!st) {
        vxfuzz::CheckMessage(st.error(), "fuzz.json:");
        VX_FUZZ_CHECK(doc.Root().IsNull(), "a refused text leaves a document behind");
        return 0;
    }
    int budget = kBudget;
    g_reads = 64;
    Walk(doc, doc.Root(), budget);
    return 0;
}
