// The shared command line: every value checked where it is read, one line per problem.

#include "engine/app/App.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using ::testing::HasSubstr;

namespace {

// Parses args (without the program name) with no game options.
bool Parse(std::vector<std::string> args, vx::AppOptions& out, std::string& error) {
    args.insert(args.begin(), "vexilla");
    std::vector<char*> argv;
    // The pointers go into the strings' own buffers, so they are taken only after the insert,
    // which may move the strings. args must then stay unchanged until the parse returns.
    for (std::string& a : args) argv.push_back(a.data());
    // argc leaves out this closing null, as for main: a lone "--script" gives argc 2 and three
    // entries in argv.
    argv.push_back(nullptr);
    return vx::ParseAppOptions(static_cast<int>(args.size()), argv.data(), out, vx::AppHooks{}, error);
}

TEST(AppOptions, BadValuesAreRefusedWithOneLineNamingTheOption) {
    struct Case {
        std::vector<std::string> args;
        const char* message;  // part of the error
    };
    // The numeric overflow cases sit one past the limit: 9223372036854775808 is INT64_MAX + 1 and
    // 18446744073709551616 is UINT64_MAX + 1. The 5000-byte path is also one overlong part, yet
    // the total length is the problem expected in the message. Offsets count from zero, so the
    // newline in "/tmp/a\nb" is at 6.
    const Case cases[] = {
        {{"--frames", "99999999999999999999999"}, "--frames needs a whole number"},
        {{"--frames", "9223372036854775808"}, "at most 9223372036854775807"},
        {{"--frames", " 5"}, "--frames needs a whole number"},
        {{"--frames", "5 "}, "--frames needs a whole number"},
        {{"--frames", "+5"}, "--frames needs a whole number"},
        {{"--frames", "-1"}, "--frames needs a whole number"},
        {{"--frames", "0x10"}, "--frames needs a whole number"},
        {{"--frames", ""}, "--frames needs a value, got an empty one"},
        {{"--seed", "18446744073709551616"}, "--seed needs a whole number"},
        {{"--seed", "x"}, "--seed needs a whole number"},
        {{"--scene", ""}, "--scene needs a value, got an empty one"},
        {{"--data-dir", ""}, "--data-dir needs a value, got an empty one"},
        {{"--data-dir", std::string(5000, 'd')}, "--data-dir: path of 5000 bytes, longer than 4095"},
        {{"--data-dir", "/tmp/" + std::string(300, 'd')}, "--data-dir: a part of the path is 300 bytes"},
        {{"--data-dir", "/tmp/a\nb"}, "--data-dir: path has a control character (byte 0x0a at 6)"},
        {{"--report", "out\x1b[2J.json"}, "--report: path has a control character (byte 0x1b"},
        {{"--screenshot", ""}, "--screenshot needs a value"},
        {{"--script", ""}, "--script needs a value"},
        {{"--script"}, "--script needs a value"},
    };
    for (const Case& c : cases) {
        // The size check covers the lone "--script", which has no args[1]; the cut to 40
        // characters keeps the 5000-byte path out of the trace.
        SCOPED_TRACE(c.args.front() + " '" + (c.args.size() > 1 ? c.args[1].substr(0, 40) : "") + "'");
        vx::AppOptions options;
        std::string error;
        EXPECT_FALSE(Parse(c.args, options, error));
        EXPECT_THAT(error, HasSubstr(c.message));
        // The path holding a newline would break this if the message echoed it raw.
        EXPECT_EQ(error.find('\n'), std::string::npos) << "raw newline in: " << error;
        EXPECT_LT(error.size(), 300u) << "a long value is not echoed whole";
    }
}

TEST(AppOptions, TheLargestValuesAreTakenExactly) {
    vx::AppOptions options;
    std::string error;
    ASSERT_TRUE(Parse({"--frames", "9223372036854775807", "--seed", "18446744073709551615"}, options, error)) << error;
    EXPECT_EQ(options.frames, INT64_MAX);
    EXPECT_EQ(options.seed, UINT64_MAX);
    // options is reused, so the 0 must overwrite the INT64_MAX left by the first parse. Leading
    // zeros are accepted: "007" reads as 7.
    ASSERT_TRUE(Parse({"--frames", "0", "--seed", "007"}, options, error)) << error;
    EXPECT_EQ(options.frames, 0);
    EXPECT_EQ(options.seed, 7u);
}

}  // namespace
