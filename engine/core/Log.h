// Debug log: one line per event, to stderr by default; tests can capture the lines.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class LogLevel { Info, Warning, Error };

namespace Log {
// Writes one line. Cost: one sink call.
void Write(LogLevel level, std::string_view line);
inline void Info(std::string_view line) { Write(LogLevel::Info, line); }
inline void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
inline void Error(std::string_view line) { Write(LogLevel::Error, line); }
// Replaces the sink (nullptr restores stderr). The sink sees every line.
void SetSink(std::function<void(LogLevel, std::string_view)> sink);
// Silences the default stderr sink (lines are still kept in Recent()).
void SetQuiet(bool quiet);
// The last lines written (at most 256), oldest first; for tests.
std::vector<std::string> Recent();
void ClearRecent();
}  // namespace Log

}  // namespace vx

// Streams into one info line: VX_LOG("PLAYING LEVEL WITH INDEX : " << n);
#define VX_LOG(expr)                                     \
    do {                                                 \
        std::ostringstream vx_log_stream_;               \
        vx_log_stream_ << expr;                          \
        ::vx::Log::Info(vx_log_stream_.str());           \
    } while (0)
#define VX_WARN(expr)                                    \
    do {                                                 \
        std::ostringstream vx_log_stream_;               \
        vx_log_stream_ << expr;                          \
        ::vx::Log::Warning(vx_log_stream_.str());        \
    } while (0)
#define VX_ERROR(expr)                                   \
    do {                                                 \
        std::ostringstream vx_log_stream_;               \
        vx_log_stream_ << expr;                          \
        ::vx::Log::Error(vx_log_stream_.str());          \
    } while (0)
