/*
 * Stores a line in a bounded history first, then passes it to the sink if one is set, or else to
 * stderr unless quiet.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <deque>

namespace vx::Log {
namespace {
std::function<void(LogLevel, std::string_view)> g_sink;
std::deque<std::string> g_recent;
bool g_quiet = false;
constexpr size_t kRecentMax = 256;
}  // namespace

void Write(LogLevel level, std::string_view line) {
    g_recent.emplace_back(line);
    if (g_recent.size() > kRecentMax) g_recent.pop_front();
    if (g_sink) {
        g_sink(level, line);
        return;
    }
    // Quiet does not reach an installed sink, which has returned above.
    if (g_quiet) return;
    const char* prefix = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
    // A string_view need not end in a null byte, so its length bounds the print.
    std::fprintf(stderr, "%s%.*s\n", prefix, static_cast<int>(line.size()), line.data());
}

void SetSink(std::function<void(LogLevel, std::string_view)> sink) { g_sink = std::move(sink); }
void SetQuiet(bool quiet) { g_quiet = quiet; }
std::vector<std::string> Recent() { return {g_recent.begin(), g_recent.end()}; }
void ClearRecent() { g_recent.clear(); }

}  // namespace vx::Log
