// Nrbf: the restricted reader against streams the writer makes.
#include "engine/platform/Nrbf.h"

#include <gtest/gtest.h>

namespace {

using vx::NrbfBinaryType;
using vx::NrbfPrimitive;

// The trailing 2 is the id of the library that BoxStream declares, so a class member points at its
// library, while the primitive member n has an empty name and 0.
vx::NrbfMemberType Ref(std::string cls) { return {NrbfBinaryType::Class, NrbfPrimitive::Int32, std::move(cls), 2}; }

vx::NrbfSchema BoxSchema() {
    vx::NrbfSchema s;
    s.classes = {{"Box", false, {{"items", Ref("Box[]")}, {"n", {NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}, 0}}}},
                 {"Wrap`1[[Box, *]]", true, {}}};
    s.arrays = {{1, true, NrbfPrimitive::Single, "Box"}};
    return s;
}

// Object 1 has its member values written in declaration order: a reference to 3, then 42. Array 3
// follows, so that reference points forward. The slot and null counts are separate so that a test
// can make them disagree.
std::vector<uint8_t> BoxStream(const std::string& name, int32_t slots, int32_t nulls) {
    vx::NrbfWriter w;
    w.Header(1);
    w.Library(2, std::string(200, 'L'));  // a name longer than 127 bytes: two-byte length prefix
    w.ClassRecord(1, name, {{"items", Ref("Box[]")}, {"n", {NrbfBinaryType::Primitive, NrbfPrimitive::Int32, {}, 0}}}, false, 2);
    w.Reference(3);
    w.Int32(42);
    w.ClassArray(3, slots, "Box", 2);
    w.Nulls(size_t(nulls));
    w.End();
    return w.Bytes();
}

}  // namespace

TEST(Nrbf, NullRunsFillArraysWhateverTheirLength) {
    // 255 is the longest run a one-byte count can hold and 256 needs the wider record, so the
    // lengths sit on both sides of that change.
    for (int32_t n : {1, 2, 255, 256, 1000}) {
        vx::NrbfGraph g;
        vx::Status s = vx::NrbfRead(BoxStream("Box", n, n), BoxSchema(), g);
        ASSERT_TRUE(s.ok()) << n << ": " << s.error();
        const vx::NrbfObject* root = g.Find(1);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->members[1].i, 42);
        // For a reference member, i holds the id of the target, here 3.
        const vx::NrbfObject* arr = g.Find(root->members[0].i);
        ASSERT_NE(arr, nullptr);
        EXPECT_EQ(arr->slots.size(), size_t(n));
    }
}

TEST(Nrbf, NullRunsMayNotOverfillAnArray) {
    vx::NrbfGraph g;
    vx::Status s = vx::NrbfRead(BoxStream("Box", 3, 300), BoxSchema(), g);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("does not fit the 3 slots"), std::string::npos) << s.error();
    EXPECT_TRUE(g.objects.empty());
}

TEST(Nrbf, ReferenceSlotsHaveOneBudgetForTheWholeStream) {
    vx::NrbfSchema schema = BoxSchema();
    schema.maxReferenceSlots = 100;
    vx::NrbfGraph g;
    EXPECT_TRUE(vx::NrbfRead(BoxStream("Box", 100, 100), schema, g).ok());
    // The limit is inclusive: 100 slots pass and 101 fail.
    vx::Status s = vx::NrbfRead(BoxStream("Box", 101, 101), schema, g);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find("more than 100 references"), std::string::npos) << s.error();
}

TEST(Nrbf, LibraryWildcardMatchesOneNameOnly) {
    vx::NrbfSchema schema = BoxSchema();
    schema.classes[0].name = "Wrap`1[[Box, *]]";
    vx::NrbfGraph g;
    EXPECT_TRUE(vx::NrbfRead(BoxStream("Wrap`1[[Box, Lib, Version=1.0]]", 1, 1), schema, g).ok());
    // The star accepted "Lib, Version=1.0", comma included. It must not match an empty name, run
    // past the closing brackets into a second type argument, or excuse a trailing x or another
    // prefix.
    for (const char* bad : {"Wrap`1[[Box, ]]", "Wrap`1[[Box, A]], [[Evil, B]]", "Wrap`1[[Box, A]]x", "Other`1[[Box, A]]"}) {
        vx::Status s = vx::NrbfRead(BoxStream(bad, 1, 1), schema, g);
        EXPECT_FALSE(s.ok()) << bad;
        EXPECT_NE(s.error().find("is not accepted"), std::string::npos) << s.error();
    }
}
