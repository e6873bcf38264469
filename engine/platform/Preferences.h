// PreferenceStore: the per-user key-value store of the game's progress and options, and the
// PlayerPrefs facade on the process-wide store.
//
// - Entries are 32-bit integers, 32-bit floats or UTF-8 strings under a key. Setting a key
//   replaces its entry whatever its kind; a getter asked for another kind returns its default.
// - The store lives in memory; Save() writes the whole store atomically to one file in the data
//   directory (a JSON document, keys in byte order, floats as their shortest exact text, so a
//   float reads back bit for bit). Open() loads that file.
// - A damaged or unreadable file never stops the game: it is moved aside to a backup beside it
//   ("prefs.bak-<UTC time>"), the reason goes to the log, and the store starts empty so every
//   reader takes its defaults. Only a regular file of at most kMaxFileBytes is read (a FIFO or
//   a device named like the store is refused at once, never waited on).
// - A readable file with some bad entries (a wrong value, a repeated key) keeps its good
//   entries; the bad ones are set aside with one log line, and the file as it was is copied to
//   a backup.
// - An entry read as another kind (an int asked of a float) gives the caller its default and a
//   log line; the file is copied to a backup before the next save writes over it.
// - Open() removes the temporaries of saves that were killed half way.
// - A store file that is a symbolic link stays one: saves replace the file it points to.
// - Commands that only look at the store (--print-prefs) use ReadOnly(): it never renames,
//   writes or creates a file, and reports a damaged store instead of setting it aside.
// - Main thread only.
#pragma once

#include "engine/platform/DataDirectory.h"
#include "engine/platform/Status.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class PrefKind { Int, Float, String };

class PreferenceStore {
public:
    // An empty store bound to no file: Save() keeps everything in memory.
    PreferenceStore() = default;

    // Binds the store to dir/fileName and loads it, replacing the current entries. A missing
    // file gives an empty store; a damaged or unreadable one is backed up and logged (see above).
    // Returns false only when an existing file could not be used.
    bool Open(const DataDirectory& dir, std::string fileName = "prefs.json");
    bool IsBound() const { return dir_.has_value(); }
    // Loads dir/fileName without binding the store to it and without touching any file: a
    // missing file gives an empty store; a damaged or unreadable one fails, naming the file and
    // the problem, and leaves the store empty. Save() afterwards keeps everything in memory.
    Status ReadOnly(const DataDirectory& dir, std::string_view fileName = "prefs.json");
    // Name of the backup made by the last Open() ("" when none was needed).
    const std::string& LastBackup() const { return lastBackup_; }

    void SetInt(std::string_view key, int32_t value);
    void SetFloat(std::string_view key, float value);
    void SetString(std::string_view key, std::string_view value);
    // The stored value, or def when the key is missing or holds another kind.
    int32_t GetInt(std::string_view key, int32_t def = 0) const;
    float GetFloat(std::string_view key, float def = 0.0f) const;
    std::string GetString(std::string_view key, std::string_view def = {}) const;

    bool HasKey(std::string_view key) const;
    // When the key was last set: its place among all the Set calls this store has taken (1 for
    // the first), so entries can be put in the order they were written; 0 for a missing key and
    // for one that holds what Open or Deserialize read.
    uint64_t WriteSequence(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();
    size_t Count() const { return entries_.size(); }

    // Writes the whole store to its file (atomic). Ok and a no-op for an unbound store.
    Status Save();
    // True when entries changed since the last load or successful save.
    bool IsDirty() const { return dirty_; }

    // Visits every entry in key order; value is the entry's text (int in decimal, float as its
    // shortest exact text, string as stored).
    void ForEach(const std::function<void(const std::string& key, PrefKind kind, const std::string& value)>& fn) const;
    // "key=value" lines in key order (the --print-prefs output); newlines, '=' in keys and
    // backslashes are escaped so every entry stays on one line.
    std::string FormatLines() const;

    // Shortest text that reads back to exactly this float ("0.45", "1", "-inf", "nan").
    static std::string FormatFloat(float value);
    // Parses text written by FormatFloat; false unless the whole text is a float.
    static bool ParseFloat(std::string_view text, float& out);

    // The store's file content (what Save() writes), and the reverse. Parse leaves the store
    // untouched and fails with a message when the text is not a well-formed store.
    // Entries that cannot be read (a wrong value, a repeated key) fail the whole parse when
    // setAside is null; otherwise each is skipped with one message in setAside ("file:line:
    // field ... (entry N)") and the good entries are kept. fileName names the text in messages.
    std::string Serialize() const;
    Status Deserialize(std::string_view text, std::vector<std::string>* setAside = nullptr,
                       std::string_view fileName = "prefs.json");

    // Largest store file that is read; a larger one is treated as damaged.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

private:
    struct Entry {
        PrefKind kind = PrefKind::Int;
        int32_t i = 0;
        float f = 0.0f;
        std::string s;
        uint64_t written = 0;  // WriteSequence of the entry
    };
    const Entry* Find(std::string_view key, PrefKind kind) const;
    Status CopyToBackup(std::string_view text, std::string& backup);

    std::map<std::string, Entry, std::less<>> entries_;
    std::optional<DataDirectory> dir_;  // copy made by Open; none for an in-memory store
    std::string fileName_;              // store file, relative to dir_
    std::string lastBackup_;            // backup made by the last Open
    bool dirty_ = false;                // changed since the last load or save
    uint64_t writes_ = 0;               // Set calls so far
    mutable std::set<std::string, std::less<>> wrongKind_;  // keys read as another kind
    bool wrongKindKept_ = false;        // the backup for wrongKind_ was made
};

// PlayerPrefs: static facade on the process-wide store, the one the game's save code uses.
class PlayerPrefs {
public:
    // The process-wide store (unbound, in memory, until Open is called).
    static PreferenceStore& Store();
    // Binds the process-wide store to the data directory and loads it.
    static bool Open(const DataDirectory& dir) { return Store().Open(dir); }

    static void SetInt(std::string_view key, int32_t value) { Store().SetInt(key, value); }
    static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
    static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
    static int32_t GetInt(std::string_view key, int32_t def = 0) { return Store().GetInt(key, def); }
    static float GetFloat(std::string_view key, float def = 0.0f) { return Store().GetFloat(key, def); }
    static std::string GetString(std::string_view key, std::string_view def = {}) { return Store().GetString(key, def); }
    static bool HasKey(std::string_view key) { return Store().HasKey(key); }
    static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
    static void DeleteAll() { Store().DeleteAll(); }
    // Writes the store to disk; failures are logged and returned.
    static Status Save();
};

}  // namespace vx
