/*
 * Runs GzipCompress and GzipDecompress against each other, against fixed streams and against
 * damaged ones. Round trips show that the pair agrees, while the fixed streams show that the
 * reader also takes data its own writer did not make. The failure tests start from a good stream,
 * spoil one thing and check the message and that the output is left empty. Results come back as a
 * Status that is tested before the buffers are compared.
 */
#include "engine/platform/Gzip.h"

#include <random>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using vx::GzipCompress;
using vx::GzipDecompress;
using vx::Status;
using ::testing::HasSubstr;
using Bytes = std::vector<uint8_t>;

namespace {

// "hello, vexilla\n" and "second\n" as written by the gzip tool (gzip -n).
const Bytes kHello = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xcb, 0x48, 0xcd,
                      0xc9, 0xc9, 0xd7, 0x51, 0x28, 0x4b, 0xad, 0xc8, 0xcc, 0xc9, 0x49, 0xe4, 0x02,
                      0x00, 0x2a, 0x82, 0x5b, 0x93, 0x0f, 0x00, 0x00, 0x00};
const Bytes kSecond = {0x1f, 0x8b, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x2b, 0x4e, 0x4d, 0xce,
                       0xcf, 0x4b, 0xe1, 0x02, 0x00, 0x7e, 0xc0, 0x0f, 0x06, 0x07, 0x00, 0x00, 0x00};

std::string AsText(const Bytes& b) { return {b.begin(), b.end()}; }

// The seed fixes the sequence, so a failure repeats with the same bytes. Noise hardly compresses,
// which covers output about as long as its input.
Bytes Noise(size_t n, uint32_t seed) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& x : b) x = static_cast<uint8_t>(rng());
    return b;
}

TEST(Gzip, RoundTripsBuffersOfEveryShape) {
    Bytes text;
    for (int i = 0; i < 20000; ++i) text.push_back(static_cast<uint8_t>("legio "[i % 6]));
    const Bytes inputs[] = {{}, {0x00}, Noise(1000, 1), Noise(300000, 2), text};
    for (const Bytes& in : inputs) {
        SCOPED_TRACE(in.size());
        Bytes packed, unpacked;
        ASSERT_TRUE(GzipCompress(in, packed));
        // Even an empty input needs a 10-byte header and an 8-byte trailer.
        ASSERT_GE(packed.size(), 18u);
        EXPECT_EQ(packed[0], 0x1f);
        EXPECT_EQ(packed[1], 0x8b);
        EXPECT_EQ(packed[2], 0x08);  // deflate
        Status s = GzipDecompress(packed, unpacked);
        ASSERT_TRUE(s) << s.error();
        EXPECT_EQ(unpacked, in);
    }
    Bytes packed;
    ASSERT_TRUE(GzipCompress(text, packed, 9));
    // The text is 20000 bytes, so level 9 has to pack it into fewer than 1000.
    EXPECT_LT(packed.size(), text.size() / 20);
    // A level beyond 9 is refused, not clamped.
    EXPECT_FALSE(GzipCompress(text, packed, 12));
}

TEST(Gzip, ReadsTheGzipToolsOutputIncludingConcatenatedMembers) {
    Bytes out;
    ASSERT_TRUE(GzipDecompress(kHello, out));
    EXPECT_EQ(AsText(out), "hello, vexilla\n");
    // A gzip file may hold several members in a row; their contents come out joined.
    Bytes both = kHello;
    both.insert(both.end(), kSecond.begin(), kSecond.end());
    ASSERT_TRUE(GzipDecompress(both, out));
    EXPECT_EQ(AsText(out), "hello, vexilla\nsecond\n");
}

TEST(Gzip, DamagedInputFailsWithAClearMessage) {
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    auto modified = [](size_t index, uint8_t value) {
        Bytes b = kHello;
        b[index] = value;
        return b;
    };
    // Cuts into the 8-byte trailer, leaving two bytes of it; headerOnly ends before any compressed
    // data.
    Bytes truncated(kHello.begin(), kHello.end() - 6);
    Bytes headerOnly(kHello.begin(), kHello.begin() + 10);
    Bytes trailing = kHello;
    trailing.push_back(0x00);
    trailing.push_back(0x42);
    // In modified, index 2 is the method byte and 12 lies in the body, after the 10-byte header.
    // The trailer holds the checksum at size - 8 and the length at size - 4.
    std::vector<Case> cases = {
        {"empty", {}, "no data"},
        {"plain text", Bytes{'h', 'e', 'l', 'l', 'o'}, "not gzip"},
        {"one byte", Bytes{0x1f}, "not gzip"},
        {"wrong method", modified(2, 0x07), "corrupt"},
        {"crc mismatch", modified(kHello.size() - 8, 0x00), "corrupt"},
        {"length mismatch", modified(kHello.size() - 4, 0x10), "corrupt"},
        {"flipped body", modified(12, 0xff), "corrupt"},
        {"truncated trailer", truncated, "truncated"},
        {"header only", headerOnly, "truncated"},
        {"trailing bytes", trailing, "after the end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Filled beforehand, so the empty check below proves that a failure clears it.
        Bytes out = {1, 2, 3};
        Status s = GzipDecompress(c.data, out);
        ASSERT_FALSE(s);
        EXPECT_THAT(s.error(), ::testing::StartsWith("gzip: "));
        EXPECT_THAT(s.error(), HasSubstr(c.message));
        EXPECT_TRUE(out.empty());
    }
}

TEST(Gzip, OutputLimitStopsDecompressionBombs) {
    Bytes zeros(4 << 20, 0);
    Bytes packed, out;
    ASSERT_TRUE(GzipCompress(zeros, packed, 9));
    ASSERT_LT(packed.size(), 16u << 10);
    // The limit is 1 MiB for data that unpacks to 4 MiB, though the packed form is under 16 KiB.
    Status s = GzipDecompress(packed, out, 1 << 20);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), HasSubstr("exceeds the limit"));
    EXPECT_TRUE(out.empty());
    ASSERT_TRUE(GzipDecompress(packed, out, zeros.size()));  // exactly at the limit is fine
    EXPECT_EQ(out.size(), zeros.size());
}

}  // namespace
