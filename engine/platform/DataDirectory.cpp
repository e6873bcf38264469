/*
 * Reads, writes, lists and deletes files below one root folder on a POSIX system. The
 * DataDirectory methods turn a relative path into a real one through Resolve and hand the work to
 * the whole-file helpers, which also take arbitrary real paths. Writes go to a temporary beside
 * the target and are renamed over it; the names of these temporaries carry the process id, which
 * the sweeping methods later use to tell leftovers from writes in progress. The current directory
 * object is a process-wide slot, created on first use or replaced by SetCurrentRoot.
 */
#include "engine/platform/DataDirectory.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace vx {
namespace {

std::string ErrnoText(int err) { return std::generic_category().message(err); }

std::string Quote(const fs::path& p) { return "'" + p.string() + "'"; }

// Closes a descriptor on scope exit unless released.
struct FdGuard {
    int fd = -1;
    ~FdGuard() {
        if (fd >= 0) ::close(fd);
    }
};

// Writes all bytes, retrying on EINTR and short writes. Returns 0 or an errno value.
int WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            // Interrupted before anything was written, so the same bytes are tried again.
            if (errno == EINTR) continue;
            return errno;
        }
        // After a short write only the rest is sent: 4 of 10 bytes taken leaves 6 for the next
        // round.
        data += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

// Together with the pid it makes temporary names unique; atomic, so two threads writing at once
// get different numbers.
std::atomic<unsigned> g_tempCounter{0};

// ".<name>." that starts the names of a file's write temporaries; a long name is cut so the
// temporary's name stays within the 255 bytes a name may have.
std::string TemporaryStem(const fs::path& file) { return "." + file.filename().string().substr(0, 200) + "."; }

// Fails when `file` (after its links) exists and is something other than a regular file.
Status RefuseSpecialFile(const fs::path& file, const fs::path& named) {
    struct stat st {};
    // A missing file passes because it is about to be created. A folder passes too and is left to
    // other steps: CheckFileWritable tests for it itself, and in WriteFileAtomic the rename fails
    // on it.
    if (::stat(file.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return Status::Ok();
    return Status::Fail("cannot write " + Quote(named) + ": not a regular file (a device, FIFO or socket)");
}

// Temporaries of atomic writes are named ".<target>.tmp-<pid>-<n>"; a crash may leave one behind,
// and listings hide them.
bool IsWriteTemporary(const std::string& name) {
    return name.size() > 1 && name[0] == '.' && name.find(".tmp-") != std::string::npos;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Path checks

bool IsSafeRelativePath(std::string_view path) {
    // C calls end a path at the first zero byte, so what follows it would be checked here but not
    // used there.
    if (path.find('\0') != std::string_view::npos) return false;
    if (path.find('\\') != std::string_view::npos) return false;
    if (!path.empty() && path.front() == '/') return false;
    size_t start = 0;
    // `<=` lets an empty path and the empty piece after a trailing slash through the loop once;
    // for "a/" the last round looks at "" at position 2 and then stops. Whole pieces are compared,
    // so "a..b" is accepted while "a/../b" is refused even though it would end up inside.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool IsPlainFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    // The length 3 is given explicitly; without it the view would end at the zero byte and that
    // character would not be searched for.
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// Checks only the form of a path: its length, control characters and the length of each piece
// between slashes. Absolute paths and ".." pass, unlike in IsSafeRelativePath.
Status CheckUserPath(std::string_view path) {
    if (path.empty()) return Status::Fail("empty path");
    if (path.size() > kMaxPathBytes)
        return Status::Fail("path of " + std::to_string(path.size()) + " bytes, longer than " +
                            std::to_string(kMaxPathBytes));
    for (size_t i = 0; i < path.size(); ++i) {
        // Unsigned, so UTF-8 bytes from 0x80 up do not count as control characters.
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (c < 0x20 || c == 0x7f) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02x", c);
            return Status::Fail("path has a control character (byte " + std::string(code) + " at " + std::to_string(i) + ")");
        }
    }
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Lengths are in bytes, not letters, and a piece of exactly the limit is still accepted.
        if (end - start > kMaxNameBytes)
            return Status::Fail("a part of the path is " + std::to_string(end - start) + " bytes, longer than " +
                                std::to_string(kMaxNameBytes));
        start = end + 1;
    }
    return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// Whole-file helpers on real paths

Status ReadWholeFile(const fs::path& file, std::string& out, size_t maxBytes) {
    out.clear();
    // O_NONBLOCK: opening a FIFO must not wait for a writer; it is refused below.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return Status::Fail("cannot open " + Quote(file) + ": " + ErrnoText(errno));
    FdGuard guard{fd};
    // Asks the open descriptor and not the path, so the checks hold for the very file that is
    // read, even if the name is given to another one meanwhile.
    struct stat st {};
    if (::fstat(fd, &st) != 0) return Status::Fail("cannot read " + Quote(file) + ": " + ErrnoText(errno));
    if (S_ISDIR(st.st_mode)) return Status::Fail("cannot read " + Quote(file) + ": it is a directory");
    if (!S_ISREG(st.st_mode)) return Status::Fail("cannot read " + Quote(file) + ": not a regular file");
    // Also gives the memory back, since up to maxBytes may already have been collected when the
    // limit is hit.
    auto tooLarge = [&] {
        out.clear();
        out.shrink_to_fit();
        return Status::Fail("cannot read " + Quote(file) + ": larger than " + std::to_string(maxBytes) + " bytes");
    };
    // The negative case is tested first because the cast would turn it into a huge number.
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > maxBytes) return tooLarge();
    // A regular file's reads never block; the flag only mattered for opening.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (st.st_size > 0) out.reserve(static_cast<size_t>(st.st_size));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Kept before the clean-up and the building of the message, either of which may change
            // errno.
            int err = errno;
            out.clear();
            return Status::Fail("cannot read " + Quote(file) + ": " + ErrnoText(err));
        }
        if (n == 0) break;
        // The size from fstat is only a first guess: a file may grow while it is read, and some,
        // such as those under /proc on Linux, report 0 and still have content. The limit is
        // therefore applied to the bytes that really arrive.
        if (out.size() + static_cast<size_t>(n) > maxBytes) return tooLarge();
        out.append(buffer, static_cast<size_t>(n));
    }
    return Status::Ok();
}

// Anyone opening the file sees either the old content or the complete new one, because the new
// bytes get the final name only after they are written and flushed. On a failure up to the rename
// the old file stays as it was and the temporary is removed.
Status WriteFileAtomic(const fs::path& named, std::string_view bytes) {
    if (named.filename().empty()) return Status::Fail("cannot write " + Quote(named) + ": no file name");
    // A link is kept: the file it points to (through any chain of links) is the one replaced.
    fs::path file = named;
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        // symlink_status looks at the link itself. A name that does not exist is no link either
        // and ends the loop, so a link to a missing file gets that file created.
        if (!fs::is_symlink(fs::symlink_status(file, ec))) break;
        // Follows up to 40 links and then gives up, which also ends circles such as a link
        // pointing to itself.
        if (hops == 40) return Status::Fail("cannot write " + Quote(named) + ": too many levels of links");
        const fs::path target = fs::read_symlink(file, ec);
        if (ec) return Status::Fail("cannot write " + Quote(named) + ": " + ec.message());
        // A relative target counts from the folder of the link, not from the working directory:
        // /d/a pointing to sub/b means /d/sub/b.
        file = target.is_absolute() ? target : file.parent_path() / target;
    }
    if (file.filename().empty()) return Status::Fail("cannot write " + Quote(named) + ": no file name");
    // Only a file is replaced: a device, a FIFO or a socket under the name stays what it is.
    if (Status s = RefuseSpecialFile(file, named); !s) return s;
    // A bare file name has an empty parent, which cannot be opened as a folder.
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    // The temporary lives beside the target so the rename stays on one file system.
    const fs::path temp = dir / (TemporaryStem(file) + "tmp-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(g_tempCounter.fetch_add(1)));

    // O_EXCL refuses a name that is already there, so a leftover with the same pid and number is
    // not written into.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail("cannot write " + Quote(file) + ": " + ErrnoText(errno));
    // The error number comes in by value, so the close and unlink below cannot change what is
    // reported.
    auto fail = [&](const char* step, int err) {
        if (fd >= 0) ::close(fd);
        ::unlink(temp.c_str());
        return Status::Fail("cannot write " + Quote(file) + " (" + step + "): " + ErrnoText(err));
    };
    if (int err = WriteAll(fd, bytes.data(), bytes.size())) return fail("write", err);
    // Must come before the rename: otherwise a crash could leave the final name pointing at data
    // that had not reached the disk.
    if (::fsync(fd) != 0) return fail("flush", errno);
    int closeResult = ::close(fd);
    // Marks the descriptor as gone even when close reported an error. A second close in `fail`
    // could hit a file that another thread has just been given under the same number.
    fd = -1;
    if (closeResult != 0) return fail("close", errno);
    // Replaces an existing target in one step, so there is no moment without a file under the
    // name.
    if (::rename(temp.c_str(), file.c_str()) != 0) return fail("rename", errno);

    // Make the rename itself durable; a failure here leaves a complete file, so it is not an error.
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return Status::Ok();
}

// Tries the write without touching the target: an empty probe file is made in its folder and
// removed at once. Success describes this moment only; the write itself can still fail.
Status CheckFileWritable(const fs::path& file) {
    if (file.filename().empty()) return Status::Fail("cannot write " + Quote(file) + ": no file name");
    std::error_code ec;
    if (fs::is_directory(file, ec)) return Status::Fail("cannot write " + Quote(file) + ": it is a folder");
    if (Status s = RefuseSpecialFile(file, file); !s) return s;
    const fs::path dir = file.has_parent_path() ? file.parent_path() : fs::path(".");
    if (!fs::is_directory(dir, ec)) return Status::Fail("cannot write " + Quote(file) + ": no folder " + Quote(dir));
    // The same first step as WriteFileAtomic: a new file beside the target.
    const fs::path probe = dir / (TemporaryStem(file) + "probe-" + std::to_string(::getpid()) + "-" +
                                  std::to_string(g_tempCounter.fetch_add(1)));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail("cannot write " + Quote(file) + ": " + ErrnoText(errno));
    ::close(fd);
    ::unlink(probe.c_str());
    return Status::Ok();
}

// ---------------------------------------------------------------------------------------------
// DataDirectory

namespace {
// Created on first use, so it also works when called from the initialisers of other globals.
std::unique_ptr<DataDirectory>& CurrentSlot() {
    static std::unique_ptr<DataDirectory> current;
    return current;
}
}  // namespace

DataDirectory::DataDirectory(fs::path root) {
    std::error_code ec;
    // Made absolute at construction, so a later change of the working directory does not move the
    // root.
    fs::path absolute = fs::absolute(root, ec);
    root_ = (ec ? root : absolute).lexically_normal();
    // "dir/" normalises to "dir/" with an empty file name; drop the trailing separator.
    if (root_.has_relative_path() && root_.filename().empty()) root_ = root_.parent_path();
}

fs::path DataDirectory::DefaultRoot() {
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
        return fs::path(xdg) / "vexilla";
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        // Without a usable HOME the user database is asked; if that gives nothing either, the
        // working directory serves.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) homeDir = ".";
    return fs::path(homeDir) / ".local" / "share" / "vexilla";
}

DataDirectory& DataDirectory::Current() {
    auto& slot = CurrentSlot();
    if (!slot) slot = std::make_unique<DataDirectory>(DefaultRoot());
    return *slot;
}

// Destroys the previous object, so references obtained from Current() earlier must not be used
// after this.
void DataDirectory::SetCurrentRoot(const fs::path& root) { CurrentSlot() = std::make_unique<DataDirectory>(root); }

Status DataDirectory::EnsureRoot() const {
    std::error_code ec;
    // Tested ahead of the creation to give a plainer message than the system's when a file holds
    // the name.
    if (fs::exists(root_, ec) && !fs::is_directory(root_, ec))
        return Status::Fail("data directory " + Quote(root_) + " is not a folder");
    fs::create_directories(root_, ec);
    if (ec) return Status::Fail("cannot create data directory " + Quote(root_) + ": " + ec.message());
    if (!fs::is_directory(root_, ec))
        return Status::Fail("data directory " + Quote(root_) + " is not a folder");
    return Status::Ok();
}

// Turns a relative path into one below the root; it works on the text alone and does not require
// that the file exists.
Status DataDirectory::Resolve(std::string_view relative, fs::path& out) const {
    if (!IsSafeRelativePath(relative)) {
        std::string shown(relative);
        // A zero byte would cut the message short wherever it is used as a C string.
        std::replace(shown.begin(), shown.end(), '\0', '?');
        return Status::Fail("refused path '" + shown + "': paths must stay inside the data directory");
    }
    // With root /d, "saves//a.txt" becomes /d/saves/a.txt. Both "" and "." come out as /d, the
    // latter after normalising to "/d/" and losing its slash below, so callers can compare with
    // root_ to recognise the root itself.
    out = relative.empty() ? root_ : (root_ / fs::path(std::string(relative))).lexically_normal();
    if (out.has_relative_path() && out.filename().empty()) out = out.parent_path();
    return Status::Ok();
}

Status DataDirectory::Read(std::string_view relative, std::string& out, size_t maxBytes) const {
    out.clear();
    fs::path file;
    if (Status s = Resolve(relative, file); !s) return s;
    return ReadWholeFile(file, out, maxBytes);
}

Status DataDirectory::Write(std::string_view relative, std::string_view bytes) const {
    fs::path file;
    if (Status s = Resolve(relative, file); !s) return s;
    // Catches "" and "."; going on would take the parent folder of the root as the place to write.
    if (file == root_) return Status::Fail("cannot write the data directory itself as a file");
    if (Status s = EnsureRoot(); !s) return s;
    std::error_code ec;
    // Missing folders on the way are created, so callers need not call CreateDirectory first.
    fs::create_directories(file.parent_path(), ec);
    if (ec) return Status::Fail("cannot create folder " + Quote(file.parent_path()) + ": " + ec.message());
    return WriteFileAtomic(file, bytes);
}

bool DataDirectory::Exists(std::string_view relative) const {
    fs::path p;
    // A refused path answers false just like a missing one; the reason is lost here.
    if (!Resolve(relative, p)) return false;
    std::error_code ec;
    return fs::exists(p, ec);
}

bool DataDirectory::IsDirectory(std::string_view relative) const {
    fs::path p;
    if (!Resolve(relative, p)) return false;
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Creates missing parents as well and succeeds when the folder is already there.
Status DataDirectory::CreateDirectory(std::string_view relative) const {
    fs::path p;
    if (Status s = Resolve(relative, p); !s) return s;
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) return Status::Fail("cannot create folder " + Quote(p) + ": " + ec.message());
    if (!fs::is_directory(p, ec)) return Status::Fail("cannot create folder " + Quote(p) + ": a file is in the way");
    return Status::Ok();
}

Status DataDirectory::Delete(std::string_view relative) const {
    fs::path p;
    if (Status s = Resolve(relative, p); !s) return s;
    if (p == root_) return Status::Fail("refused to delete the data directory itself");
    std::error_code ec;
    // Removing something that does not exist sets no error, so it counts as success. A folder is
    // removed only when empty; otherwise the error is reported.
    fs::remove(p, ec);
    if (ec) return Status::Fail("cannot delete " + Quote(p) + ": " + ec.message());
    return Status::Ok();
}

namespace {

// The pid of a temporary's "<pid>-<n>" tail; -1 when it is none.
long TemporaryPid(std::string_view rest) {
    const size_t dash = rest.find('-');
    // Needs at least one digit before the dash: "412-3" gives 412, while "-3" and "412" give -1.
    if (dash == 0 || dash == std::string_view::npos) return -1;
    long pid = 0;
    for (char c : rest.substr(0, dash))
        if (c < '0' || c > '9' || pid > 1 << 30) return -1;
        else pid = pid * 10 + (c - '0');
    return pid;
}

// Removes the entries of `folder` that `tail` takes for temporaries (it gives their "<pid>-<n>"
// tail) of processes that no longer run.
int RemoveStale(const fs::path& folder, const std::function<bool(std::string_view name, std::string_view& rest)>& tail) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    // A folder that is missing or cannot be read simply has nothing to remove.
    if (ec) return 0;
    int removed = 0;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        std::string_view rest;
        if (!tail(name, rest)) continue;
        const long pid = TemporaryPid(rest);
        // For kill, 0 and negative values mean process groups, so they must not get through to it.
        // Files with our own pid are kept because another thread may be writing one. Below, only
        // ESRCH counts as proof that the process is gone; EPERM means it runs under another user.
        if (pid <= 0 || pid == ::getpid()) continue;
        // A process that still runs may be writing it right now.
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code typeEc;
        if (!it->is_regular_file(typeEc)) continue;
        // Counts actual removals only, so a file that another process deleted first is not
        // included.
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

}  // namespace

int DataDirectory::RemoveStaleTemporaries(std::string_view relative) const {
    fs::path file;
    // The root itself is left out, as its temporaries would lie in the parent folder, outside the
    // data directory.
    if (!Resolve(relative, file) || file == root_) return 0;
    const std::string prefix = TemporaryStem(file);
    return RemoveStale(file.parent_path(), [&](std::string_view name, std::string_view& rest) {
        // For "a.txt" the prefix is ".a.txt.", so ".a.txt.tmp-412-3" leaves "tmp-412-3", and the
        // step below cuts that to "412-3".
        if (name.rfind(prefix, 0) != 0) return false;
        // ".tmp-<pid>-<n>" of a write, ".probe-<pid>-<n>" of a writability check.
        rest = name.substr(prefix.size());
        if (rest.rfind("tmp-", 0) == 0) rest.remove_prefix(4);
        else if (rest.rfind("probe-", 0) == 0) rest.remove_prefix(6);
        else return false;
        return true;
    });
}

int DataDirectory::RemoveStaleTemporariesIn(std::string_view folder) const {
    fs::path dir;
    if (!Resolve(folder, dir)) return 0;
    return RemoveStale(dir, [](std::string_view name, std::string_view& rest) {
        if (!IsWriteTemporary(std::string(name))) return false;
        // The last ".tmp-" is the one the write added; the target's own name may contain another.
        // From ".x.tmp-old.tmp-412-3" this takes "412-3". The check above makes sure there is one,
        // so rfind finds it.
        rest = name.substr(name.rfind(".tmp-") + 5);
        return true;
    });
}

Status DataDirectory::CheckWritable() const {
    if (Status s = EnsureRoot(); !s) return s;
    // The pid and the counter keep checks running at the same time from colliding on one probe
    // name.
    const fs::path probe = root_ / (".data.probe-" + std::to_string(::getpid()) + "-" +
                                    std::to_string(g_tempCounter.fetch_add(1)));
    int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return Status::Fail("cannot write in data directory " + Quote(root_) + ": " + ErrnoText(errno));
    // A write that succeeds proves more than a create: a full disk still lets a file be made.
    const int err = WriteAll(fd, "probe\n", 6);
    ::close(fd);
    ::unlink(probe.c_str());
    // Looked at only after the probe is closed and deleted, so a failed write does not leave it
    // behind.
    if (err != 0) return Status::Fail("cannot write in data directory " + Quote(root_) + ": " + ErrnoText(err));
    return Status::Ok();
}

// Lists the direct entries only, without descending into folders.
Status DataDirectory::List(std::string_view relative, std::vector<DirectoryEntry>& out) const {
    out.clear();
    fs::path p;
    if (Status s = Resolve(relative, p); !s) return s;
    std::error_code ec;
    fs::directory_iterator it(p, ec);
    if (ec) return Status::Fail("cannot list " + Quote(p) + ": " + ec.message());
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        DirectoryEntry entry;
        entry.name = it->path().filename().string();
        if (IsWriteTemporary(entry.name)) continue;
        std::error_code typeEc;
        // If the type cannot be determined, the entry stays in the list as a non-folder.
        entry.isDirectory = it->is_directory(typeEc);
        out.push_back(std::move(entry));
    }
    // An error on the way discards what was collected, so callers get a whole listing or none.
    if (ec) {
        out.clear();
        return Status::Fail("cannot list " + Quote(p) + ": " + ec.message());
    }
    // The system returns entries in no fixed order; sorting by bytes makes the result repeatable
    // and puts "B" before "a".
    std::sort(out.begin(), out.end(), [](const DirectoryEntry& a, const DirectoryEntry& b) { return a.name < b.name; });
    return Status::Ok();
}

}  // namespace vx
