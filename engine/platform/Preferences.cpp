#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

namespace vx {
namespace {

using nlohmann::json;

constexpr const char* kFormatName = "vexilla-prefs";
constexpr int kFormatVersion = 1;

// The UTC time as "20250131T235959Z", for backup names.
std::string UtcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm {};
    gmtime_r(&now, &tm);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &tm);
    return buffer;
}

void EscapeInto(std::string& out, std::string_view text, bool escapeEquals) {
    for (char c : text) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '=':
                if (escapeEquals) out += "\\=";
                else out += c;
                break;
            default: out += c;
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key, PrefKind kind) const {
    auto it = entries_.find(key);
    if (it == entries_.end() || it->second.kind != kind) return nullptr;
    return &it->second;
}

void PreferenceStore::SetInt(std::string_view key, int32_t value) {
    Entry e;
    e.kind = PrefKind::Int;
    e.written = ++writes_;
    e.i = value;
    entries_.insert_or_assign(std::string(key), std::move(e));
    dirty_ = true;
}

void PreferenceStore::SetFloat(std::string_view key, float value) {
    Entry e;
    e.kind = PrefKind::Float;
    e.written = ++writes_;
    e.f = value;
    entries_.insert_or_assign(std::string(key), std::move(e));
    dirty_ = true;
}

void PreferenceStore::SetString(std::string_view key, std::string_view value) {
    Entry e;
    e.kind = PrefKind::String;
    e.written = ++writes_;
    e.s = std::string(value);
    entries_.insert_or_assign(std::string(key), std::move(e));
    dirty_ = true;
}

int32_t PreferenceStore::GetInt(std::string_view key, int32_t def) const {
    const Entry* e = Find(key, PrefKind::Int);
    return e ? e->i : def;
}

float PreferenceStore::GetFloat(std::string_view key, float def) const {
    const Entry* e = Find(key, PrefKind::Float);
    return e ? e->f : def;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view def) const {
    const Entry* e = Find(key, PrefKind::String);
    return e ? e->s : std::string(def);
}

bool PreferenceStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

uint64_t PreferenceStore::WriteSequence(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? 0 : it->second.written;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = entries_.find(key);
    if (it == entries_.end()) return;
    entries_.erase(it);
    dirty_ = true;
}

void PreferenceStore::DeleteAll() {
    if (entries_.empty()) return;
    entries_.clear();
    dirty_ = true;
}

void PreferenceStore::ForEach(
    const std::function<void(const std::string&, PrefKind, const std::string&)>& fn) const {
    for (const auto& [key, e] : entries_) {
        switch (e.kind) {
            case PrefKind::Int: fn(key, e.kind, std::to_string(e.i)); break;
            case PrefKind::Float: fn(key, e.kind, FormatFloat(e.f)); break;
            case PrefKind::String: fn(key, e.kind, e.s); break;
        }
    }
}

std::string PreferenceStore::FormatLines() const {
    std::string out;
    ForEach([&](const std::string& key, PrefKind, const std::string& value) {
        EscapeInto(out, key, true);
        out += '=';
        EscapeInto(out, value, false);
        out += '\n';
    });
    return out;
}

// ---------------------------------------------------------------------------------------------
// Float text

std::string PreferenceStore::FormatFloat(float value) {
    if (std::isnan(value)) return "nan";
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool PreferenceStore::ParseFloat(std::string_view text, float& out) {
    if (text.empty()) return false;
    float value = 0.0f;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return false;
    out = value;
    return true;
}

// ---------------------------------------------------------------------------------------------
// File content

std::string PreferenceStore::Serialize() const {
    // One entry per line keeps the file readable and its diffs small.
    std::string out = "{\n  \"format\": \"" + std::string(kFormatName) + "\",\n  \"version\": " +
                      std::to_string(kFormatVersion) + ",\n  \"entries\": [";
    bool first = true;
    for (const auto& [key, e] : entries_) {
        json entry = json::object();
        entry["key"] = key;
        switch (e.kind) {
            case PrefKind::Int: entry["int"] = e.i; break;
            case PrefKind::Float: entry["float"] = FormatFloat(e.f); break;
            case PrefKind::String: entry["string"] = e.s; break;
        }
        out += first ? "\n    " : ",\n    ";
        first = false;
        // Bytes that are not UTF-8 would make the file unreadable as JSON; they become U+FFFD.
        out += entry.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

Status PreferenceStore::Deserialize(std::string_view text) {
    json root = json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (root.is_discarded()) return Status::Fail("not valid JSON");
    if (!root.is_object()) return Status::Fail("top level is not an object");
    auto format = root.find("format");
    if (format == root.end() || !format->is_string() || format->get<std::string>() != kFormatName)
        return Status::Fail("missing or wrong \"format\"");
    auto version = root.find("version");
    if (version == root.end() || !version->is_number_integer() || version->get<int64_t>() != kFormatVersion)
        return Status::Fail("unsupported \"version\"");
    auto list = root.find("entries");
    if (list == root.end() || !list->is_array()) return Status::Fail("missing \"entries\" array");

    std::map<std::string, Entry, std::less<>> parsed;
    size_t index = 0;
    for (const json& item : *list) {
        const std::string where = "entry " + std::to_string(index++);
        if (!item.is_object() || item.size() != 2) return Status::Fail(where + ": expected {\"key\", value}");
        auto key = item.find("key");
        if (key == item.end() || !key->is_string()) return Status::Fail(where + ": missing \"key\"");
        Entry e;
        if (auto v = item.find("int"); v != item.end()) {
            if (!v->is_number_integer()) return Status::Fail(where + ": \"int\" is not an integer");
            if (v->is_number_unsigned() ? v->get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max())
                                        : (v->get<int64_t>() < std::numeric_limits<int32_t>::min() ||
                                           v->get<int64_t>() > std::numeric_limits<int32_t>::max()))
                return Status::Fail(where + ": \"int\" is out of range");
            e.kind = PrefKind::Int;
            e.i = static_cast<int32_t>(v->get<int64_t>());
        } else if (auto v = item.find("float"); v != item.end()) {
            if (!v->is_string() || !ParseFloat(v->get_ref<const std::string&>(), e.f))
                return Status::Fail(where + ": \"float\" is not a float text");
            e.kind = PrefKind::Float;
        } else if (auto v = item.find("string"); v != item.end()) {
            if (!v->is_string()) return Status::Fail(where + ": \"string\" is not a string");
            e.kind = PrefKind::String;
            e.s = v->get<std::string>();
        } else {
            return Status::Fail(where + ": no \"int\", \"float\" or \"string\" value");
        }
        if (!parsed.emplace(key->get<std::string>(), std::move(e)).second)
            return Status::Fail(where + ": key \"" + key->get<std::string>() + "\" appears twice");
    }
    entries_ = std::move(parsed);
    dirty_ = false;
    return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// Binding to a file

Status PreferenceStore::ReadOnly(const DataDirectory& dir, std::string_view fileName) {
    dir_.reset();
    fileName_.clear();
    lastBackup_.clear();
    entries_.clear();
    dirty_ = false;
    const std::string name(fileName);
    if (!dir.Exists(name)) return Status::Ok();
    std::string text;
    if (Status read = dir.Read(name, text); !read) return Status::Fail("unreadable preference store: " + read.error());
    Status status = Deserialize(text);
    if (status) return status;
    std::filesystem::path where;
    if (!dir.Resolve(name, where)) where = name;
    return Status::Fail(where.string() + ": damaged preference store (" + status.error() + ")");
}

bool PreferenceStore::Open(const DataDirectory& dir, std::string fileName) {
    dir_.emplace(dir);
    fileName_ = std::move(fileName);
    entries_.clear();
    dirty_ = false;
    lastBackup_.clear();
    if (!dir_->Exists(fileName_)) return true;

    std::string text;
    Status status = dir_->Read(fileName_, text);
    if (status) {
        status = Deserialize(text);
        if (status) return true;
        status = Status::Fail(fileName_ + ": " + status.error());
    }

    // Keep the unusable file for inspection and start from defaults.
    std::string stem = fileName_;
    if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) stem.resize(dot);
    std::string backup = stem + ".bak-" + UtcStamp();
    for (int n = 2; dir_->Exists(backup) && n < 1000; ++n) backup = stem + ".bak-" + UtcStamp() + "-" + std::to_string(n);
    std::filesystem::path from, to;
    std::error_code ec;
    if (dir_->Resolve(fileName_, from) && dir_->Resolve(backup, to)) std::filesystem::rename(from, to, ec);
    else ec = std::make_error_code(std::errc::invalid_argument);
    if (!ec) {
        lastBackup_ = backup;
        VX_WARN("preferences: damaged store (" << status.error() << "); kept it as " << backup
                                               << " and started from defaults");
    } else {
        VX_ERROR("preferences: damaged store (" << status.error() << "); could not keep a backup ("
                                                << ec.message() << "); started from defaults");
    }
    return false;
}

Status PreferenceStore::Save() {
    if (!dir_) {
        dirty_ = false;
        return Status::Ok();
    }
    Status status = dir_->Write(fileName_, Serialize());
    if (status) dirty_ = false;
    return status;
}

// ---------------------------------------------------------------------------------------------
// PlayerPrefs

PreferenceStore& PlayerPrefs::Store() {
    static PreferenceStore store;
    return store;
}

Status PlayerPrefs::Save() {
    Status status = Store().Save();
    if (!status) VX_ERROR("preferences: save failed: " << status.error());
    return status;
}

}  // namespace vx
