/*
 * Keeps named int, float and string values in memory and stores them as one JSON file in a data
 * directory. Open binds the store to a file and loads it, the setters and deletes change the map
 * and mark it dirty, and Save writes the whole map back. Serialize and Deserialize are the two
 * halves of the file format. When a file can't be used in full, Open tries to keep it under a
 * backup name. Reads of the wrong kind are remembered, because Save then tries to keep a copy
 * first. PlayerPrefs shares one such store across the process.
 */
#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"
#include "engine/platform/Json.h"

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
// Compared for equality on loading. If it is raised, Open treats existing files as damaged and
// moves them aside, unless Deserialize learns to read the former version too.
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

// Keeps an entry on one line and makes the first bare '=' the separator: key "a=b" with value
// "c=d" gives a\=b=c=d. A value can leave its '=' bare, because it comes after that separator.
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

const char* KindName(PrefKind kind) {
    switch (kind) {
        case PrefKind::Int: return "an int";
        case PrefKind::Float: return "a float";
        case PrefKind::String: return "a string";
    }
    return "a value";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Entries

const PreferenceStore::Entry* PreferenceStore::Find(std::string_view key, PrefKind kind) const {
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // Kinds are not converted: an int 3 is not handed out as a float. To the getters a wrong kind
    // looks like a missing key, and both give the default.
    if (it->second.kind != kind) {
        // Told once per key: the caller gets its default, and the next save keeps a backup.
        if (wrongKind_.insert(it->first).second)
            VX_WARN("preferences: \"" << it->first << "\" holds " << KindName(it->second.kind) << ", read as "
                                      << KindName(kind) << "; the default is used");
        return nullptr;
    }
    return &it->second;
}

// Replaces the whole entry with its kind, so a key that held a string becomes an int. The store
// turns dirty and the entry gets a new sequence number even if the value is the same; the other
// setters work alike.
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

// Ignores the kind, so true doesn't promise that a given getter will find its value.
bool PreferenceStore::HasKey(std::string_view key) const { return entries_.find(key) != entries_.end(); }

// One counter serves all keys: of two keys set in this store, the one with the larger number was
// set later. 0 means the key is absent.
uint64_t PreferenceStore::WriteSequence(std::string_view key) const {
    auto it = entries_.find(key);
    return it == entries_.end() ? 0 : it->second.written;
}

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = entries_.find(key);
    // Deleting a missing key changes nothing, so dirty_ is left as it was.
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
    // Entries come in key order, as the map is sorted. The callback must not delete keys, since
    // the loop stands on an element of the map, and a number's text is a temporary that is gone
    // after the call.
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
    // Gives every NaN the same spelling; its sign and payload are dropped.
    if (std::isnan(value)) return "nan";
    char buffer[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same float:
    // 0.45f gives "0.45" and not "0.449999988".
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool PreferenceStore::ParseFloat(std::string_view text, float& out) {
    if (text.empty()) return false;
    float value = 0.0f;
    auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be one number in range. "0.45x" stops early, " 1" and "+1" fail
    // because from_chars skips neither blank nor plus, and "1e99" is too large for a float. On
    // failure out keeps its value.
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
            // Written as text because JSON numbers have no NaN or infinity; ParseFloat turns it
            // back into the same float.
            case PrefKind::Float: entry["float"] = FormatFloat(e.f); break;
            case PrefKind::String: entry["string"] = e.s; break;
        }
        out += first ? "\n    " : ",\n    ";
        first = false;
        // Bytes that are not UTF-8 would make the file unreadable as JSON; they become U+FFFD.
        out += entry.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // With no entries the bracket closes on its own line's end, which gives "entries": [].
    out += first ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

// Without setAside the first bad entry fails the whole text. With it, bad entries are skipped,
// their problems are collected and the call still succeeds. A wrong format, version or entry list
// fails in both cases. Entries are gathered in a separate map, so a failure leaves the store's
// entries and dirty_ untouched.
Status PreferenceStore::Deserialize(std::string_view text, std::vector<std::string>* setAside,
                                    std::string_view fileName) {
    if (setAside) setAside->clear();
    JsonDocument doc;
    if (Status s = JsonDocument::Parse(text, std::string(fileName), doc); !s) return s;
    const JsonValue root = doc.Root();
    const std::string where = doc.Where("");
    if (!root.IsObject()) return Status::Fail(where + ": expected an object, found " + std::string(root.TypeName()));
    const JsonValue format = root.Member("format");
    if (!format.IsString() || format.GetString() != kFormatName)
        return Status::Fail(where + ": missing or wrong \"format\" (expected \"" + kFormatName + "\")");
    const JsonValue version = root.Member("version");
    if (!version.IsInteger() || version.GetInteger() != kFormatVersion)
        return Status::Fail(where + ": unsupported \"version\" (expected " + std::to_string(kFormatVersion) + ")");
    const JsonValue list = root.Member("entries");
    if (!list.IsArray()) return Status::Fail(where + ": missing \"entries\" array");

    std::map<std::string, Entry, std::less<>> parsed;
    for (size_t i = 0; i < list.Size(); ++i) {
        JsonRecord rec(doc, list.Element(i).Pointer());
        std::string key;
        Entry e;
        rec.String("key", key);
        rec.OnlyFields({"key", "int", "float", "string"});
        // A count tells apart no value, one value and several: an entry with both "int" and
        // "float" counts 2 and is refused.
        const int values = int(rec.Has("int")) + int(rec.Has("float")) + int(rec.Has("string"));
        if (rec.ok() && values != 1) rec.Fail("key", "expected exactly one \"int\", \"float\" or \"string\" value");
        if (rec.ok() && rec.Has("int")) {
            e.kind = PrefKind::Int;
            rec.Int("int", e.i);
        } else if (rec.ok() && rec.Has("float")) {
            e.kind = PrefKind::Float;
            std::string floatText;
            if (rec.String("float", floatText) && !ParseFloat(floatText, e.f))
                rec.Fail("float", "expected a float text such as \"0.45\", found " + FormatJsonString(floatText));
        } else if (rec.ok()) {
            e.kind = PrefKind::String;
            rec.String("string", e.s);
        }
        // Of entries with the same key, the first good one stays and the later one is the bad
        // entry.
        if (rec.ok() && parsed.find(key) != parsed.end()) rec.Fail("key", "\"" + key + "\" appears twice");
        if (!rec.ok()) {
            const std::string problem = rec.error() + " (entry " + std::to_string(i) + ")";
            if (!setAside) return Status::Fail(problem);
            setAside->push_back(problem);
            continue;
        }
        parsed.emplace(std::move(key), std::move(e));
    }
    entries_ = std::move(parsed);
    // The store counts as clean even if entries were set aside; the file keeps them until the next
    // save.
    dirty_ = false;
    return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// Binding to a file

namespace {

// A file name beside `fileName` for a copy kept for inspection: "prefs.bak-<UTC time>[-n]".
std::string FreeBackupName(const DataDirectory& dir, const std::string& fileName) {
    // A dot starts an extension only if it comes after the last slash and isn't the first
    // character of the name. "a/prefs.json" becomes "a/prefs", while "a.b/prefs" and "a/.prefs"
    // stay whole.
    std::string stem = fileName;
    if (auto slash = stem.rfind('/'); slash != std::string::npos) {
        // Keep the folder part; only the name's extension is replaced.
        if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > slash + 1) stem.resize(dot);
    } else if (auto dot = stem.rfind('.'); dot != std::string::npos && dot > 0) {
        stem.resize(dot);
    }
    const std::string base = stem + ".bak-" + UtcStamp();
    std::string backup = base;
    // The stamp counts whole seconds, so a second backup within the same second takes "-2" and the
    // next one "-3".
    for (int n = 2; dir.Exists(backup) && n < 1000; ++n) backup = base + "-" + std::to_string(n);
    return backup;
}

// "3 entries set aside: first; second; ..." for one log line.
std::string SummarizeSetAside(const std::vector<std::string>& problems) {
    std::string text = std::to_string(problems.size()) + (problems.size() == 1 ? " entry" : " entries") + " set aside: ";
    const size_t shown = std::min<size_t>(problems.size(), 3);
    for (size_t i = 0; i < shown; ++i) text += (i ? "; " : "") + problems[i];
    if (problems.size() > shown) text += "; ...";
    return text;
}

}  // namespace

// Loads without binding: dir_ stays empty, so a later Save writes nothing, and this call makes no
// backup and removes no file. A missing file gives an empty store and no error, while one bad
// entry fails the load and leaves the store empty.
Status PreferenceStore::ReadOnly(const DataDirectory& dir, std::string_view fileName) {
    dir_.reset();
    fileName_.clear();
    lastBackup_.clear();
    entries_.clear();
    wrongKind_.clear();
    dirty_ = false;
    const std::string name(fileName);
    std::filesystem::path where;
    // The resolved path is used for messages only, so the bare name will do if it can't be
    // resolved.
    if (!dir.Resolve(name, where)) where = name;
    if (!dir.Exists(name)) return Status::Ok();
    std::string text;
    if (Status read = dir.Read(name, text, kMaxFileBytes); !read)
        return Status::Fail("unreadable preference store: " + read.error());
    Status status = Deserialize(text, nullptr, where.string());
    if (status) return status;
    return Status::Fail("damaged preference store: " + status.error());
}

// Needs a bound store, since it uses dir_ directly. The name is set even when the write fails, so
// callers look at it only after success.
Status PreferenceStore::CopyToBackup(std::string_view text, std::string& backup) {
    backup = FreeBackupName(*dir_, fileName_);
    return dir_->Write(backup, text);
}

// True means that the file is missing or was loaded in full; false means that entries were set
// aside or the file couldn't be used. Either way the store is bound afterwards and can be read,
// changed and saved.
bool PreferenceStore::Open(const DataDirectory& dir, std::string fileName) {
    dir_.emplace(dir);
    fileName_ = std::move(fileName);
    entries_.clear();
    wrongKind_.clear();
    wrongKindKept_ = false;
    dirty_ = false;
    lastBackup_.clear();
    // A save killed half way leaves its temporary behind; nothing will ever finish it.
    if (int removed = dir_->RemoveStaleTemporaries(fileName_); removed > 0)
        VX_LOG("preferences: removed " << removed << " temporary file(s) left by an interrupted save");
    if (!dir_->Exists(fileName_)) return true;

    std::filesystem::path file;
    if (!dir_->Resolve(fileName_, file)) file = fileName_;
    std::string text;
    Status status = dir_->Read(fileName_, text, kMaxFileBytes);
    // The move to a backup further down is reached in two ways: the file couldn't be read, or its
    // text as a whole isn't a valid store.
    if (status) {
        std::vector<std::string> setAside;
        status = Deserialize(text, &setAside, file.string());
        if (status && setAside.empty()) return true;
        if (status) {
            // The good entries are kept; the whole file, bad entries and all, is kept beside it.
            std::string backup;
            // A copy and not a move, because the original still holds the good entries and stays
            // the live file.
            if (Status kept = CopyToBackup(text, backup); kept) {
                lastBackup_ = backup;
                VX_WARN("preferences: " << SummarizeSetAside(setAside) << "; the file as it was is kept as " << backup);
            } else {
                VX_ERROR("preferences: " << SummarizeSetAside(setAside) << "; could not keep a backup (" << kept.error()
                                         << ")");
            }
            return false;
        }
    }

    // Keep the unusable file for inspection and start from defaults.
    const std::string backup = FreeBackupName(*dir_, fileName_);
    std::filesystem::path from, to;
    std::error_code ec;
    // A move needs no text, and there is none if the read failed. It also frees the name, so the
    // next Open doesn't meet the same damaged file.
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
        // An unbound store lives in memory alone, so there is nothing to write and the call
        // succeeds.
        dirty_ = false;
        return Status::Ok();
    }
    // An entry read as another kind may be a value the game no longer understands; the file
    // that holds it is kept once before it is overwritten.
    if (!wrongKind_.empty() && !wrongKindKept_ && dir_->Exists(fileName_)) {
        std::string text, backup;
        Status kept = dir_->Read(fileName_, text, kMaxFileBytes);
        if (kept) kept = CopyToBackup(text, backup);
        if (kept) {
            lastBackup_ = backup;
            VX_WARN("preferences: kept the store as " << backup << " before saving over entries read as another kind");
        } else {
            VX_ERROR("preferences: could not keep a backup before saving (" << kept.error() << ")");
        }
        // Set even if the backup failed, so it is tried once per Open, and a failed backup doesn't
        // keep the write below from going ahead.
        wrongKindKept_ = true;
    }
    Status status = dir_->Write(fileName_, Serialize());
    // After a failed write the changes still count as unsaved.
    if (status) dirty_ = false;
    return status;
}

// ---------------------------------------------------------------------------------------------
// PlayerPrefs

PreferenceStore& PlayerPrefs::Store() {
    // Created on first use, so it is ready even for code that runs during static initialisation.
    // Until Open binds it, Save writes no file.
    static PreferenceStore store;
    return store;
}

Status PlayerPrefs::Save() {
    Status status = Store().Save();
    // Logged here as well as returned, so a failure leaves a trace even if the caller ignores the
    // result.
    if (!status) VX_ERROR("preferences: save failed: " << status.error());
    return status;
}

}  // namespace vx
