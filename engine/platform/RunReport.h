// RunReport: the JSON object an app run writes when it ends (--report FILE).
//
// The engine fills the fields every run has (scene, frames, seconds, panels); the game and each
// later module add their own through the app's report hooks, so none of them edits the others.
// Keys keep the order in which they were first set; setting a key again replaces its value.
// The file is one line of JSON, written atomically.
#pragma once

#include "engine/platform/Status.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One JSON object inside a report: a light handle, valid while its report lives.
class ReportObject {
public:
    // The object under `key`, created when missing (a value of another kind there is replaced).
    ReportObject Object(std::string_view key);
    void SetInt(std::string_view key, int64_t value);
    // A number; NaN and infinities become null.
    void SetNumber(std::string_view key, double value);
    void SetString(std::string_view key, std::string_view value);
    void SetBool(std::string_view key, bool value);
    void SetNull(std::string_view key);
    void SetStrings(std::string_view key, const std::vector<std::string>& values);
    void SetInts(std::string_view key, const std::vector<int64_t>& values);
    // A list of numbers; NaN and infinities become null.
    void SetNumbers(std::string_view key, const std::vector<double>& values);
    bool Has(std::string_view key) const;

private:
    friend class RunReport;
    explicit ReportObject(void* node) : node_(node) {}
    void* node_;  // the JSON object it stands for
};

class RunReport {
public:
    RunReport();
    ~RunReport();
    RunReport(const RunReport&) = delete;
    RunReport& operator=(const RunReport&) = delete;

    // The report's top-level object.
    ReportObject Root();
    // The report as one line of JSON (no newline).
    std::string ToJson() const;
    // Writes ToJson() and a newline to `file`, atomically (the folder must exist).
    Status Write(const std::filesystem::path& file) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace vx
