// The bundle: several named files as one gzip member, read back strictly.
#include "engine/platform/Bundle.h"
#include "engine/platform/Gzip.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

namespace {

Bytes Of(std::string_view text) { return {text.begin(), text.end()}; }

// The uncompressed stream of a bundle, written field by field so that a test can lie in any
// of them.
struct Raw {
    // Each writer method appends here and returns the object, so a stream can be built as one
    // chained expression.
    Bytes b;
    Raw& Text(std::string_view t) {
        b.insert(b.end(), t.begin(), t.end());
        return *this;
    }
    Raw& U16(uint32_t v) {
        // The low byte goes first: U16(40) writes 40, then 0. Anything above 16 bits is lost.
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
        return *this;
    }
    Raw& U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    // The length written here is always the true one for short names. A test that needs a false
    // length calls U16 and Text separately.
    Raw& Name(std::string_view t) { return U16(uint32_t(t.size())).Text(t); }
    // The stream starts with the marker text, the version and the kind. The cases below continue
    // it with a part count and then, for each part, a name, a 32-bit size and that many bytes.
    Raw& Header(uint32_t version = vx::kBundleVersion, std::string_view kind = "scene") {
        return Text("VXBUNDLE").U32(version).Name(kind);
    }
    // EXPECT is used because ASSERT cannot appear in a function that returns a value.
    Bytes Gzip() const {
        Bytes out;
        EXPECT_TRUE(vx::GzipCompress(b, out));
        return out;
    }
};

TEST(Bundle, PartsComeBackByteForByteInTheirOrder) {
    vx::Bundle in;
    in.kind = "scene";
    // 70000 is more than 16 bits can hold, so a part size cut to 16 bits would show up.
    Bytes binary(70000);
    // Multiplying by 7 runs through all 256 byte values, including zero and newline, and the
    // shifted term changes the pattern every 512 bytes so that a misplaced block does not go
    // unnoticed.
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = uint8_t(i * 7 + (i >> 9));
    in.parts = {{"items.txt", Of("{\"Items\":[]}")}, {"terrain.txt", binary}, {"empty", {}}};
    Bytes file;
    ASSERT_TRUE(vx::WriteBundle(in, file));
    EXPECT_TRUE(vx::LooksLikeGzip(file));
    vx::Bundle out;
    // The second ReadBundle in the message runs only if the first one failed.
    ASSERT_TRUE(vx::ReadBundle(file, "a.vexilla", out)) << vx::ReadBundle(file, "a.vexilla", out).error();
    EXPECT_EQ(out.kind, "scene");
    ASSERT_EQ(out.parts.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(out.parts[i].name, in.parts[i].name);
        EXPECT_EQ(out.parts[i].bytes, in.parts[i].bytes);
    }
    ASSERT_NE(out.Find("terrain.txt"), nullptr);
    EXPECT_EQ(out.Find("nothing"), nullptr);
}

TEST(Bundle, TheWriterRefusesWhatTheReaderWouldRefuse) {
    // In order: no kind, a kind with a path, a part name with a path, the same name twice, and a
    // name that is too long.
    const vx::Bundle cases[] = {
        {"", {}},
        {"Scene/..", {}},
        {"scene", {{"../x.txt", {}}}},
        {"scene", {{"a", {}}, {"a", {}}}},
        {"scene", {{std::string(200, 'a'), {}}}},
    };
    for (const vx::Bundle& b : cases) {
        Bytes file;
        EXPECT_FALSE(vx::WriteBundle(b, file)) << b.kind;
        EXPECT_TRUE(file.empty());
    }
}

// Each damaged or hostile bundle is refused with a message naming the file; nothing is read.
TEST(Bundle, DamagedAndHostileBundlesAreRefused) {
    Bytes good;
    ASSERT_TRUE(vx::WriteBundle({"scene", {{"items.txt", Of("{}")}}}, good));
    // Half the file is missing, including the check sum and length that end a gzip member.
    Bytes cut(good.begin(), good.begin() + good.size() / 2);
    Bytes flipped = good;
    flipped[flipped.size() / 2] ^= 0x40;
    // 2 MiB of one letter packs into very little, so the file is small but unpacks to twice the
    // cap passed to ReadBundle below.
    const Bytes bomb = Raw().Header().U32(1).Name("items.txt").U32(0).Text(std::string(2u << 20, 'x')).Gzip();

    struct Case {
        const char* what;
        Bytes file;
        const char* message;
    };
    // Most cases break a single field. The huge size, 0xFFFFFFF0, is 4294967280 with just two
    // bytes behind it, and the size cut off has two of its four bytes. The name with NUL needs its
    // explicit length of 3, or it would end as a plain "a".
    const Case cases[] = {
        {"not gzip", Of("{\"Items\":[]}"), "no gzip data"},
        {"empty", {}, "no gzip data"},
        {"cut short", cut, "a.vexilla"},
        {"a flipped bit", flipped, "a.vexilla"},
        {"no header", Raw().Text("PK\3\4 not ours").Gzip(), "no bundle header"},
        {"a later version", Raw().Header(2).U32(0).Gzip(), "bundle version 2"},
        {"version zero", Raw().Header(0).U32(0).Gzip(), "bundle version 0"},
        {"a kind with a path", Raw().Header(1, "../scene").U32(0).Gzip(), "no kind"},
        {"a kind cut off", Raw().Text("VXBUNDLE").U32(1).U16(40).Text("sce").Gzip(), "cut off"},
        {"too many parts", Raw().Header().U32(0xFFFFFFFFu).Gzip(), "at most 16"},
        {"a traversal name", Raw().Header().U32(1).Name("../../.bashrc").U32(1).Text("x").Gzip(), "no plain file name"},
        {"an absolute name", Raw().Header().U32(1).Name("/etc/passwd").U32(1).Text("x").Gzip(), "no plain file name"},
        {"a name with NUL", Raw().Header().U32(1).Name(std::string_view("a\0b", 3)).U32(0).Gzip(), "no plain file name"},
        {"a name with a newline", Raw().Header().U32(1).Name("a\nb").U32(0).Gzip(), "no plain file name"},
        {"an empty name", Raw().Header().U32(1).Name("").U32(0).Gzip(), "no plain file name"},
        {"a part twice", Raw().Header().U32(2).Name("a").U32(0).Name("a").U32(0).Gzip(), "comes twice"},
        {"a huge size", Raw().Header().U32(1).Name("items.txt").U32(0xFFFFFFF0u).Text("{}").Gzip(), "claims 4294967280 bytes"},
        {"a size cut off", Raw().Header().U32(1).Name("items.txt").U16(3).Gzip(), "cut off"},
        {"fewer parts than counted", Raw().Header().U32(3).Name("a").U32(0).Gzip(), "cut off"},
        {"bytes after the last part", Raw().Header().U32(0).Text("tail").Gzip(), "4 bytes after the last part"},
        {"more than the cap unpacked", bomb, "a.vexilla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vx::Bundle out;
        // Values are left in the output on purpose, so the check at the end shows that a failed
        // read clears it.
        out.kind = "left over";
        // The last argument caps the unpacked size at 1 MiB.
        const vx::Status st = vx::ReadBundle(c.file, "a.vexilla", out, 1u << 20);
        ASSERT_FALSE(st);
        EXPECT_THAT(st.error(), HasSubstr("a.vexilla"));
        EXPECT_THAT(st.error(), HasSubstr(c.message));
        // The message must stay on one line even when the refused name itself contains a newline.
        EXPECT_EQ(st.error().find('\n'), std::string::npos);
        EXPECT_TRUE(out.kind.empty() && out.parts.empty());
    }
}

}  // namespace
