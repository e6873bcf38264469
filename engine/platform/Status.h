// Status: the outcome of a platform operation that can fail on outside input (files, JSON,
// compressed data). Errors are returned, never thrown; the message says what failed and where.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace vx {

class Status {
public:
    Status() = default;  // ok
    static Status Ok() { return {}; }
    static Status Fail(std::string message) {
        Status s;
        s.error_ = message.empty() ? std::string("unknown error") : std::move(message);
        return s;
    }

    bool ok() const { return error_.empty(); }
    explicit operator bool() const { return ok(); }
    // Empty when ok; otherwise one line naming the file (and line or field where known).
    const std::string& error() const { return error_; }

private:
    std::string error_;
};

// Text made safe to print as one line: control characters become \n, \r, \t or \xNN, so a
// file name or message with a newline cannot split the line or steer a terminal.
std::string PrintableLine(std::string_view text);

}  // namespace vx
