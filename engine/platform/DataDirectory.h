// DataDirectory: the game's persistent data directory and the only way the game touches files.
//
// - The root is $XDG_DATA_HOME/vexilla, or ~/.local/share/vexilla when XDG_DATA_HOME is unset or
//   not absolute; the app's --data-dir replaces it. The root is created on demand (first write).
// - Every path handed in is relative to the root, with '/' separators: "Saves/Camp.txt".
//   Absolute paths, ".." components, backslashes and NUL bytes are refused, so a name typed by a
//   player can never reach outside the root. "" and "." name the root itself.
// - Writes are atomic: the bytes go to a temporary file beside the target, which is flushed to
//   disk and renamed over the target; a failed write leaves the previous file untouched.
// - Errors come back as a Status naming the file; nothing throws.
#pragma once

#include "engine/platform/Status.h"

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// True when path is a safe relative path: no NUL, no leading '/', no '\\', no ".." component.
bool IsSafeRelativePath(std::string_view path);
// True when name is a plain file name: non-empty, not "." or "..", no '/', '\\' or NUL.
bool IsPlainFileName(std::string_view name);

// A path the user typed (a command-line option): not empty, at most kMaxPathBytes bytes with no
// part over kMaxNameBytes, and no control characters (no NUL, newline, escape, DEL). The
// message says which rule was broken and never repeats the raw bytes.
constexpr size_t kMaxPathBytes = 4095;
constexpr size_t kMaxNameBytes = 255;
Status CheckUserPath(std::string_view path);

// Largest file ReadWholeFile reads unless told otherwise.
constexpr size_t kMaxReadBytes = size_t(64) << 20;
// Reads a whole file given by a real path (content loaders). Cost: one read of the file.
// Only regular files are read: a folder, a FIFO or a device fails at once (opening never
// waits), and so does a file larger than maxBytes (its size is checked before it is read and
// again while reading, so a file that grows is stopped too).
Status ReadWholeFile(const std::filesystem::path& file, std::string& out, size_t maxBytes = kMaxReadBytes);
// Atomically replaces a file given by a real path (temp + fsync + rename + directory fsync).
// The parent directory must exist. When `file` is a symbolic link the file it points to is
// replaced and the link stays; a device, FIFO or socket under the name is refused, never
// replaced.
Status WriteFileAtomic(const std::filesystem::path& file, std::string_view bytes);
// Whether WriteFileAtomic could replace `file` now: its folder exists and takes a new file, and
// `file` is not a folder. Leaves nothing behind. For output paths checked before a long run.
Status CheckFileWritable(const std::filesystem::path& file);

// One entry of a folder listing.
struct DirectoryEntry {
    std::string name;        // file or folder name, no directory part
    bool isDirectory = false;
};

class DataDirectory {
public:
    // A data directory rooted at root (made absolute; not created until needed).
    explicit DataDirectory(std::filesystem::path root);

    // $XDG_DATA_HOME/vexilla, else $HOME/.local/share/vexilla (home from the password file
    // when HOME is unset).
    static std::filesystem::path DefaultRoot();

    // The process-wide data directory; rooted at DefaultRoot() until SetCurrentRoot is called.
    static DataDirectory& Current();
    // Re-roots the process-wide data directory (the app's --data-dir).
    static void SetCurrentRoot(const std::filesystem::path& root);

    const std::filesystem::path& Root() const { return root_; }
    // Creates the root (and its parents) when missing.
    Status EnsureRoot() const;

    // Turns a relative path into a real path under the root; fails for unsafe paths.
    Status Resolve(std::string_view relative, std::filesystem::path& out) const;

    // Whole content of a file. Fails when missing, unreadable, not a regular file or larger
    // than maxBytes.
    Status Read(std::string_view relative, std::string& out, size_t maxBytes = kMaxReadBytes) const;
    // Atomically replaces (or creates) a file; missing parent folders are created.
    Status Write(std::string_view relative, std::string_view bytes) const;
    // True when the path names an existing file or folder (false for unsafe paths).
    bool Exists(std::string_view relative) const;
    bool IsDirectory(std::string_view relative) const;
    // Creates a folder and its parents; ok when it already exists.
    Status CreateDirectory(std::string_view relative) const;
    // Deletes a file or an empty folder; ok when nothing is there. The root cannot be deleted.
    Status Delete(std::string_view relative) const;
    // Removes what atomic writes of `relative` left behind when the process making them died
    // (".<name>.tmp-<pid>-<n>" of a process that no longer runs). Returns how many went.
    int RemoveStaleTemporaries(std::string_view relative) const;
    // The same for every file of a folder ("" the root): what dead processes' atomic writes
    // left behind there, whatever file they were writing.
    int RemoveStaleTemporariesIn(std::string_view folder) const;
    // Whether files can be written here now: the root is (or can be made) a folder and takes a
    // new file. Leaves nothing behind but the root itself.
    Status CheckWritable() const;
    // The entries of a folder sorted by name (byte order), so runs are repeatable.
    Status List(std::string_view relative, std::vector<DirectoryEntry>& out) const;

private:
    std::filesystem::path root_;
};

}  // namespace vx
