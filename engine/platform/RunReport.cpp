/*
 * Builds a tree of JSON values in memory and turns it into one line of text. RunReport owns the
 * root object; ReportObject writes straight into a node of that tree through an untyped pointer,
 * so the header needs no JSON library. Nested objects come from Object, and nothing reaches the
 * disk until Write, which saves what ToJson returns at that moment.
 */
#include "engine/platform/RunReport.h"

#include "engine/platform/DataDirectory.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace vx {

namespace {
using Json = nlohmann::ordered_json;

Json& Node(void* node) { return *static_cast<Json*>(node); }
const Json& Node(const void* node) { return *static_cast<const Json*>(node); }
}  // namespace

struct RunReport::Impl {
    Json root = Json::object();
};

ReportObject ReportObject::Object(std::string_view key) {
    Json& self = Node(node_);
    Json& child = self[std::string(key)];
    // A missing key has just been added as null, so this test covers both a new key and a value of
    // another kind; an existing object keeps its members.
    if (!child.is_object()) child = Json::object();
    return ReportObject(&child);
}

void ReportObject::SetInt(std::string_view key, int64_t value) { Node(node_)[std::string(key)] = value; }

void ReportObject::SetNumber(std::string_view key, double value) {
    if (std::isfinite(value))
        Node(node_)[std::string(key)] = value;
    else
        SetNull(key);
}

void ReportObject::SetString(std::string_view key, std::string_view value) {
    Node(node_)[std::string(key)] = std::string(value);
}

void ReportObject::SetBool(std::string_view key, bool value) { Node(node_)[std::string(key)] = value; }

void ReportObject::SetNull(std::string_view key) { Node(node_)[std::string(key)] = nullptr; }

void ReportObject::SetStrings(std::string_view key, const std::vector<std::string>& values) {
    Json list = Json::array();
    for (const std::string& v : values) list.push_back(v);
    Node(node_)[std::string(key)] = std::move(list);
}

void ReportObject::SetInts(std::string_view key, const std::vector<int64_t>& values) {
    Json list = Json::array();
    for (int64_t v : values) list.push_back(v);
    Node(node_)[std::string(key)] = std::move(list);
}

void ReportObject::SetNumbers(std::string_view key, const std::vector<double>& values) {
    Json list = Json::array();
    for (double v : values) {
        // Null holds the place of a value JSON cannot express, so indexes still match the input:
        // 1.5, NaN, 2 gives [1.5,null,2].
        if (std::isfinite(v))
            list.push_back(v);
        else
            list.push_back(nullptr);
    }
    Node(node_)[std::string(key)] = std::move(list);
}

bool ReportObject::Has(std::string_view key) const { return Node(static_cast<const void*>(node_)).contains(key); }

RunReport::RunReport() : impl_(std::make_unique<Impl>()) {}
RunReport::~RunReport() = default;

ReportObject RunReport::Root() { return ReportObject(&impl_->root); }

// Indent -1 selects the compact form. The default error handler would throw on bad UTF-8 rather
// than return text.
std::string RunReport::ToJson() const {
    // Names typed by players may hold bytes that are not UTF-8; they become U+FFFD.
    return impl_->root.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Status RunReport::Write(const std::filesystem::path& file) const { return WriteFileAtomic(file, ToJson() + "\n"); }

}  // namespace vx
