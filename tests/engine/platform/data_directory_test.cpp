/*
 * Exercises a file store confined to one root folder, together with the path checks and whole-file
 * functions that go with it. The fixture tests give the store a root inside a fresh temporary
 * folder and compare its answers with what is really on disk, read back without the store. They
 * cover exact round trips, refused paths, writes that fail part-way, listing, deletion and
 * leftover temporaries. Some tests change state of the whole process, such as environment
 * variables, a signal handler, a resource limit or the current root, and put it back before they
 * end.
 */
#include "engine/platform/DataDirectory.h"

#include "TempDir.h"

#include <csignal>
#include <cstdlib>
#include <fstream>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using vx::DataDirectory;
using vx::DirectoryEntry;
using vx::Status;

namespace {

// Reads the file without going through DataDirectory, so a fault in the store's own Read cannot
// hide a wrong file. A file that cannot be opened gives an empty string.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Shows everything in the folder, including the temporaries that List leaves out. Directory
// iteration has no fixed order, hence the sort.
std::vector<std::string> RawNames(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class DataDirectoryTest : public ::testing::Test {
protected:
    // The order of these members matters: rootPath is built from temp, and dir from rootPath.
    // Destruction runs the other way, so the folder is removed last.
    vx::test::TempDir temp;
    fs::path rootPath = temp.path() / "data";
    DataDirectory dir{rootPath};
};

TEST_F(DataDirectoryTest, WriteCreatesRootAndFoldersAndReadsBackExactBytes) {
    EXPECT_FALSE(fs::exists(rootPath));  // created on demand, not by the constructor
    // The explicit length of 25 keeps the NUL and what follows it. Without it the string would end
    // after 17 bytes.
    const std::string bytes("line one\nline two\0binary\xff", 25);
    ASSERT_TRUE(dir.Write("Saves/Camp.txt", bytes)) << dir.Write("Saves/Camp.txt", bytes).error();
    EXPECT_TRUE(fs::is_directory(rootPath / "Saves"));
    EXPECT_TRUE(dir.Exists("Saves/Camp.txt"));
    EXPECT_TRUE(dir.IsDirectory("Saves"));
    EXPECT_FALSE(dir.IsDirectory("Saves/Camp.txt"));

    std::string read;
    ASSERT_TRUE(dir.Read("Saves/Camp.txt", read));
    EXPECT_EQ(read, bytes);

    // Shorter content over longer content shows that nothing of the old file remains at the end.
    ASSERT_TRUE(dir.Write("Saves/Camp.txt", "short"));
    ASSERT_TRUE(dir.Read("Saves/Camp.txt", read));
    EXPECT_EQ(read, "short");
    // No temporaries stay behind after successful writes.
    EXPECT_THAT(RawNames(rootPath / "Saves"), ::testing::ElementsAre("Camp.txt"));
}

TEST_F(DataDirectoryTest, ReadOfMissingFileFailsNamingIt) {
    // The old text must be gone after a failed read, so a caller cannot take it for the file's
    // content.
    std::string read = "stale";
    Status s = dir.Read("Saves/Nope.txt", read);
    EXPECT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::HasSubstr("Nope.txt"));
    EXPECT_TRUE(read.empty());
}

TEST_F(DataDirectoryTest, PathsThatEscapeTheRootAreRefusedEverywhere) {
    // With the root in place, "../outside.txt" leads to a real file. A refusal below then comes
    // from the path rule and not from a missing file.
    ASSERT_TRUE(dir.EnsureRoot());
    std::ofstream(temp.path() / "outside.txt") << "secret";
    // The backslash counts as a separator here, and "a/.." is refused although it only leads back
    // to the root. The explicit lengths keep the NUL bytes inside the strings.
    const std::string unsafe[] = {
        "../outside.txt", "Saves/../../outside.txt", "..", "a/..", "/etc/passwd", "/",
        "Saves\\..\\x.txt", std::string("Camp\0../../outside.txt", 23), std::string("\0", 1),
    };
    for (const std::string& path : unsafe) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(vx::IsSafeRelativePath(path));
        std::string read;
        EXPECT_FALSE(dir.Read(path, read));
        EXPECT_TRUE(read.empty());
        Status w = dir.Write(path, "overwritten");
        EXPECT_FALSE(w);
        // The word "refused" tells a rejected path from an ordinary write error.
        EXPECT_THAT(w.error(), ::testing::HasSubstr("refused"));
        EXPECT_FALSE(dir.Exists(path));
        EXPECT_FALSE(dir.Delete(path));
        EXPECT_FALSE(dir.CreateDirectory(path));
        std::vector<DirectoryEntry> list;
        EXPECT_FALSE(dir.List(path, list));
    }
    // The file outside is unchanged, nothing new lies beside it, and the refused calls left no
    // folders in the root.
    EXPECT_EQ(Slurp(temp.path() / "outside.txt"), "secret");
    EXPECT_THAT(RawNames(temp.path()), ::testing::ElementsAre("data", "outside.txt"));
    EXPECT_TRUE(RawNames(rootPath).empty());
}

TEST_F(DataDirectoryTest, OrdinaryNamesAreAccepted) {
    // Only a whole component of ".." is an escape, so names that merely begin with or contain two
    // dots pass, as do "." inside a path and a slash at the end.
    for (std::string path : {"Camp.txt", "Saves/My Camp (2).txt", "a/./b.txt", "..hidden", "x..y/z", "Saves/"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(vx::IsSafeRelativePath(path));
    }
    ASSERT_TRUE(dir.Write("..hidden", "ok"));
    EXPECT_TRUE(fs::exists(rootPath / "..hidden"));
}

TEST(PlainFileName, AcceptsOnlyASingleComponent) {
    struct Case {
        std::string name;
        bool plain;
    } cases[] = {{"Camp", true},        {"My save 2", true}, {"..x", true},  {"", false},
                 {".", false},          {"..", false},       {"a/b", false}, {"a\\b", false},
                 {std::string("a\0b", 3), false}};
    // This rule is stricter than the one for relative paths: "a/b" is a fine path but not a plain
    // name, because it has two components.
    for (const Case& c : cases) EXPECT_EQ(vx::IsPlainFileName(c.name), c.plain) << c.name;
}

// A write that fails part-way (here: the file size limit is hit) must leave the previous file
// exactly as it was and no temporary behind.
TEST_F(DataDirectoryTest, FailedWriteLeavesPreviousFileIntact) {
    ASSERT_TRUE(dir.Write("prefs.json", "previous content"));

    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignoring it
    // turns the event into a failed write that the store can report.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Only the soft limit is lowered, because an unprivileged process may raise that again but not
    // the hard one. At 4096 bytes the 1 MiB write fails after it has begun.
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    Status s = dir.Write("prefs.json", std::string(1 << 20, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and handler are restored before the checks, so a failing check cannot leave them
    // changed for later tests.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::HasSubstr("prefs.json"));
    EXPECT_EQ(Slurp(rootPath / "prefs.json"), "previous content");
    EXPECT_THAT(RawNames(rootPath), ::testing::ElementsAre("prefs.json"));
}

TEST_F(DataDirectoryTest, WriteOverAFolderFailsAndKeepsTheFolder) {
    ASSERT_TRUE(dir.Write("Saves/Camp.txt", "camp"));
    EXPECT_FALSE(dir.Write("Saves", "not a folder"));
    // An empty path stands for the root itself, which is no file to write to.
    EXPECT_FALSE(dir.Write("", "the root"));
    std::string read;
    ASSERT_TRUE(dir.Read("Saves/Camp.txt", read));
    EXPECT_EQ(read, "camp");
    EXPECT_THAT(RawNames(rootPath), ::testing::ElementsAre("Saves"));
}

TEST_F(DataDirectoryTest, DeleteAndListBehave) {
    ASSERT_TRUE(dir.Write("Saves/b.txt", "b"));
    ASSERT_TRUE(dir.Write("Saves/a.txt", "a"));
    ASSERT_TRUE(dir.CreateDirectory("Saves/Sub"));
    ASSERT_TRUE(dir.CreateDirectory("Saves/Sub"));  // again: still ok
    // A temporary left by an interrupted write is not shown.
    std::ofstream(rootPath / "Saves" / ".c.txt.tmp-1-0") << "partial";

    std::vector<DirectoryEntry> list;
    ASSERT_TRUE(dir.List("Saves", list));
    // Four entries are on disk, but the temporary does not count. The file b.txt was written
    // before a.txt, so the order below is not that of creation.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name, "Sub");
    EXPECT_TRUE(list[0].isDirectory);
    EXPECT_EQ(list[1].name, "a.txt");
    EXPECT_FALSE(list[1].isDirectory);
    EXPECT_EQ(list[2].name, "b.txt");

    EXPECT_TRUE(dir.Delete("Saves/a.txt"));
    EXPECT_FALSE(dir.Exists("Saves/a.txt"));
    EXPECT_TRUE(dir.Delete("Saves/a.txt"));  // already gone: fine
    EXPECT_FALSE(dir.Delete(""));            // never the root
    // "." is another way to name the root and is refused like the empty path.
    EXPECT_FALSE(dir.Delete("."));
    EXPECT_TRUE(fs::is_directory(rootPath));

    // The list still holds three entries from the call above, and a failed listing must empty it.
    EXPECT_FALSE(dir.List("Missing", list));
    EXPECT_TRUE(list.empty());
}

TEST_F(DataDirectoryTest, CreateDirectoryFailsWhenAFileIsInTheWay) {
    ASSERT_TRUE(dir.Write("Saves", "file"));
    EXPECT_FALSE(dir.CreateDirectory("Saves"));
    // The write would need Saves as a folder, and the existing file must not be replaced to make
    // room for it.
    EXPECT_FALSE(dir.Write("Saves/Camp.txt", "x"));
}

TEST(DataDirectoryRoot, FollowsXdgDataHomeAndFallsBackToHome) {
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    const char* oldHome = std::getenv("HOME");
    // The values are copied because setenv may invalidate the pointers getenv returned. The
    // pointers are then only compared with null, to tell an unset variable from an empty one.
    std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

    ::setenv("HOME", "/home/tester", 1);
    ::setenv("XDG_DATA_HOME", "/var/xdg", 1);
    EXPECT_EQ(DataDirectory::DefaultRoot(), fs::path("/var/xdg/vexilla"));
    ::setenv("XDG_DATA_HOME", "relative/xdg", 1);  // not absolute: ignored
    EXPECT_EQ(DataDirectory::DefaultRoot(), fs::path("/home/tester/.local/share/vexilla"));
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(DataDirectory::DefaultRoot(), fs::path("/home/tester/.local/share/vexilla"));

    // The test ends with XDG_DATA_HOME unset, so it is set again only if it existed. HOME is still
    // set at this point and needs the else branch to remove it.
    if (oldXdg) ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    if (oldHome) ::setenv("HOME", savedHome.c_str(), 1);
    else ::unsetenv("HOME");
}

TEST(DataDirectoryRoot, CurrentCanBeReRooted) {
    vx::test::TempDir temp;
    // The slash at the end must be dropped: as paths, "override/" and "override" do not compare
    // equal.
    DataDirectory::SetCurrentRoot(temp.path() / "override/");
    EXPECT_EQ(DataDirectory::Current().Root(), temp.path() / "override");
    ASSERT_TRUE(DataDirectory::Current().Write("x.txt", "1"));
    EXPECT_TRUE(fs::exists(temp.path() / "override" / "x.txt"));
    // The current root is shared by the whole process, and this temporary folder disappears at the
    // end of the scope.
    DataDirectory::SetCurrentRoot(DataDirectory::DefaultRoot());
}

}  // namespace

namespace {

// Only regular files are read or replaced: a FIFO is refused at once (never waited on) and
// stays a FIFO, a file over the cap is refused before it is read, and a name as long as a name
// may be still gets its atomic write (the temporary's name is cut to fit).
TEST_F(DataDirectoryTest, OnlyRegularFilesWithinTheirCapAreReadOrReplaced) {
    const fs::path fifo = temp.path() / "pipe.json";
    // Opening a FIFO for reading normally waits for a writer, and there is none here, so a read
    // without the file type check would hang instead of failing.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    std::string text;
    Status s = vx::ReadWholeFile(fifo, text);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::HasSubstr("not a regular file"));
    s = vx::WriteFileAtomic(fifo, "x");
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::HasSubstr("not a regular file"));
    EXPECT_FALSE(vx::CheckFileWritable(fifo));
    EXPECT_TRUE(fs::is_fifo(fifo));

    ASSERT_TRUE(vx::WriteFileAtomic(temp.path() / "big.json", std::string(5000, 'x')));
    // The file has 5000 bytes, so a cap of 4999 is one too small, while the cap of 5000 below is
    // just enough: the limit itself is allowed.
    s = vx::ReadWholeFile(temp.path() / "big.json", text, 4999);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error(), ::testing::HasSubstr("larger than 4999 bytes"));
    EXPECT_TRUE(text.empty());
    EXPECT_TRUE(vx::ReadWholeFile(temp.path() / "big.json", text, 5000));
    EXPECT_EQ(text.size(), 5000u);

    // 255 bytes is the usual limit for one name on Linux file systems, so any suffix added to the
    // full name would make the temporary impossible to create.
    const std::string longest(255, 'n');
    ASSERT_TRUE(vx::CheckFileWritable(temp.path() / longest));
    ASSERT_TRUE(vx::WriteFileAtomic(temp.path() / longest, "long"));
    EXPECT_TRUE(vx::ReadWholeFile(temp.path() / longest, text));
    EXPECT_EQ(text, "long");
}

}  // namespace

namespace {

// Saves killed half way leave ".<file>.tmp-<pid>-<n>" in their folder, whatever file they were
// writing; those of dead processes go, those of running ones, other dot files and the saves stay.
TEST_F(DataDirectoryTest, StaleTemporariesOfAFolderGoWhateverFileTheyWereWriting) {
    ASSERT_TRUE(dir.Write("Saves/Camp.txt", "saved"));
    pid_t dead = fork();
    // _exit ends the child at once, without running the test program's exit handlers a second
    // time.
    if (dead == 0) _exit(0);
    // Waiting also reaps the child. Until then its process id would still exist and its
    // temporaries could pass for those of a running process.
    waitpid(dead, nullptr, 0);
    // The parent of this test process serves as the running one, so the sweep has to spare files
    // of other live processes too, not only its own.
    const std::string d = std::to_string(dead), live = std::to_string(getppid());
    for (const std::string& name : {".Camp.txt.tmp-" + d + "-0", ".Other.txt.tmp-" + d + "-7", ".x.tmp-" + live + "-1",
                                    std::string(".hidden"), std::string(".y.tmp-nopid-2")})
        std::ofstream(rootPath / "Saves" / name) << "partial";
    // The two files with the dead id go, whatever their names and final numbers (0 and 7). The one
    // with "nopid" stays because no process id can be read from it.
    EXPECT_EQ(dir.RemoveStaleTemporariesIn("Saves"), 2);
    EXPECT_THAT(RawNames(rootPath / "Saves"),
                ::testing::ElementsAre(".hidden", ".x.tmp-" + live + "-1", ".y.tmp-nopid-2", "Camp.txt"));
    // A path that leaves the root and a folder that does not exist both count as nothing removed.
    EXPECT_EQ(dir.RemoveStaleTemporariesIn("../"), 0);
    EXPECT_EQ(dir.RemoveStaleTemporariesIn("Missing"), 0);
}

}  // namespace
