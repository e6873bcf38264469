/*
 * Checks the preference store against real files in a temporary folder: typed values under string
 * keys, the JSON they are saved as, and what happens when the file is missing, damaged or not a
 * regular file. The usual path is Open to load and bind a folder, Set calls that change memory,
 * Save to write prefs.json, then a second store opening the same folder to prove what reached the
 * disk. A store that was never opened stays in memory. Failures show in the return value,
 * LastBackup and the recent log lines, which are shared by the process and so are cleared before
 * each test.
 */
#include "engine/platform/Preferences.h"

#include "engine/core/Log.h"

#include "TempDir.h"

#include <bit>
#include <cmath>
#include <fstream>
#include <limits>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using vx::DataDirectory;
using vx::PreferenceStore;
using vx::PrefKind;
using ::testing::HasSubstr;

namespace {

// Binary mode keeps the bytes as they are, so backups can be compared exactly. A file that can't
// be opened gives an empty string, not an error.
std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        vx::Log::SetQuiet(true);
        // Several tests count the recent lines exactly, so lines left by an earlier test would
        // break them.
        vx::Log::ClearRecent();
    }
    void TearDown() override { vx::Log::SetQuiet(false); }

    vx::test::TempDir temp;
    // Must stay below temp: members are initialised in declaration order and this one reads
    // temp.path().
    DataDirectory dir{temp.path()};
};

// Values that a careless text form would change: -0.0f differs from 0 in the sign bit alone, 1/3
// needs many digits, and denorm_min and max sit at the ends of the finite range. 16777217 is 2^24
// + 1, which a float can't hold, so the literal is already rounded to 16777216.
const float kFloats[] = {0.45f,
                         0.3f,
                         1.0f / 3.0f,
                         -0.0f,
                         std::numeric_limits<float>::denorm_min(),
                         std::numeric_limits<float>::max(),
                         -std::numeric_limits<float>::min(),
                         16777217.0f,
                         std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};

TEST_F(PreferencesTest, AllKindsRoundTripThroughTheFileExactly) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("GoldKey", 1250);
    store.SetInt("Min", std::numeric_limits<int32_t>::min());
    store.SetInt("Max", std::numeric_limits<int32_t>::max());
    // The keys are F0 to F9, and the reading loop below rebuilds them from the same index.
    for (size_t i = 0; i < std::size(kFloats); ++i) store.SetFloat("F" + std::to_string(i), kFloats[i]);
    store.SetFloat("NaN", std::nanf(""));
    store.SetString("Name", "Légion \"X\"\nline 2 = ok \\ 東京");
    store.SetString("Empty", "");
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.IsDirty());

    PreferenceStore again;
    ASSERT_TRUE(again.Open(dir));
    EXPECT_EQ(again.Count(), store.Count());
    EXPECT_EQ(again.GetInt("GoldKey"), 1250);
    EXPECT_EQ(again.GetInt("Min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(again.GetInt("Max"), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < std::size(kFloats); ++i) {
        // The default 99 is not in the table, so a lost key can't pass as a match.
        float got = again.GetFloat("F" + std::to_string(i), 99.0f);
        // Compared as bits because -0.0f == 0.0f would hide a lost sign.
        EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(kFloats[i])) << "float " << kFloats[i];
    }
    // NaN never equals itself, so it is kept out of the table and tested by kind.
    EXPECT_TRUE(std::isnan(again.GetFloat("NaN")));
    EXPECT_EQ(again.GetString("Name"), "Légion \"X\"\nline 2 = ok \\ 東京");
    EXPECT_TRUE(again.HasKey("Empty"));
    // The default differs from the stored value, which shows that an empty string counts as
    // present.
    EXPECT_EQ(again.GetString("Empty", "default"), "");
    EXPECT_EQ(again.FormatLines(), store.FormatLines());
}

TEST_F(PreferencesTest, EntriesAreVisitedAndWrittenInKeyOrder) {
    PreferenceStore store;
    ASSERT_TRUE(store.Open(dir));
    store.SetInt("UsSlotUnitsKey1", 3);
    store.SetFloat("LookSensitivityKey", 0.45f);
    store.SetInt("UsSlotUnitsKey0", 2);
    store.SetString("A", "first");
    store.SetInt("GoldKey", 7);

    std::vector<std::string> keys;
    std::vector<PrefKind> kinds;
    store.ForEach([&](const std::string& key, PrefKind kind, const std::string&) {
        keys.push_back(key);
        kinds.push_back(kind);
    });
    // The order comes from the keys, not from the calls: UsSlotUnitsKey1 was set first and comes
    // last.
    EXPECT_THAT(keys, ::testing::ElementsAre("A", "GoldKey", "LookSensitivityKey", "UsSlotUnitsKey0", "UsSlotUnitsKey1"));
    EXPECT_THAT(kinds, ::testing::ElementsAre(PrefKind::String, PrefKind::Int, PrefKind::Float, PrefKind::Int, PrefKind::Int));
    EXPECT_EQ(store.FormatLines(),
              "A=first\nGoldKey=7\nLookSensitivityKey=0.45\nUsSlotUnitsKey0=2\nUsSlotUnitsKey1=3\n");

    // The file holds the same order, so two saves of equal stores give equal bytes.
    ASSERT_TRUE(store.Save());
    std::string text = Slurp(temp.path() / "prefs.json");
    // The quotes are part of the search, so a bare letter A elsewhere in the text can't match.
    EXPECT_LT(text.find("\"A\""), text.find("\"GoldKey\""));
    EXPECT_LT(text.find("\"GoldKey\""), text.find("\"UsSlotUnitsKey0\""));
    EXPECT_LT(text.find("\"UsSlotUnitsKey0\""), text.find("\"UsSlotUnitsKey1\""));
    PreferenceStore reordered;
    ASSERT_TRUE(reordered.Deserialize(text));
    // Loading the text and writing it again must give the same bytes, so the form is stable across
    // load and save.
    EXPECT_EQ(reordered.Serialize(), text);
}

TEST_F(PreferencesTest, EachEntryKnowsWhenItWasLastWritten) {
    PreferenceStore store;
    store.SetInt("B", 1);
    store.SetFloat("A", 0.5f);
    store.SetString("C", "x");
    store.SetInt("B", 2);  // written again: now the latest
    // One counter serves the whole store and steps on each Set: B took 1, A 2, C 3, and the second
    // write of B moved it to 4. Zero is left to mean not written.
    EXPECT_EQ(store.WriteSequence("A"), 2u);
    EXPECT_EQ(store.WriteSequence("C"), 3u);
    EXPECT_EQ(store.WriteSequence("B"), 4u);
    EXPECT_EQ(store.WriteSequence("Missing"), 0u);
    // What a file brought in was not written by this run.
    PreferenceStore loaded;
    ASSERT_TRUE(loaded.Deserialize(store.Serialize()));
    EXPECT_EQ(loaded.WriteSequence("B"), 0u);
    loaded.SetInt("A", 3);
    // The loaded store counts for itself, so its first Set gets 1 whatever the source store had
    // reached.
    EXPECT_EQ(loaded.WriteSequence("A"), 1u);
}

TEST_F(PreferencesTest, PrintedLinesStayOneLinePerEntry) {
    PreferenceStore store;
    store.SetString("a=b", "x\ny\\z");
    // An equals sign in the key is escaped so that the first bare one ends the key. The newline
    // becomes backslash n and the backslash is doubled, which keeps the entry on one line and
    // unambiguous.
    EXPECT_EQ(store.FormatLines(), "a\\=b=x\\ny\\\\z\n");
}

TEST_F(PreferencesTest, KindsAreKeptApartAndKeysCanBeDeleted) {
    PreferenceStore store;
    store.SetFloat("Volume", 0.5f);
    EXPECT_EQ(store.GetInt("Volume", -1), -1);  // a float is not read as an int
    EXPECT_EQ(store.GetString("Volume", "none"), "none");
    EXPECT_FLOAT_EQ(store.GetFloat("Volume"), 0.5f);
    store.SetInt("Volume", 3);  // setting replaces the kind
    EXPECT_EQ(store.GetInt("Volume"), 3);
    // A key holds one value of one kind, so the earlier 0.5 is gone and the default comes back.
    EXPECT_EQ(store.GetFloat("Volume", 9.0f), 9.0f);

    EXPECT_EQ(store.GetInt("Missing", 42), 42);
    EXPECT_FALSE(store.HasKey("Missing"));
    store.DeleteKey("Volume");
    EXPECT_FALSE(store.HasKey("Volume"));
    store.SetInt("A", 1);
    store.SetInt("B", 2);
    store.DeleteAll();
    EXPECT_EQ(store.Count(), 0u);
}

TEST_F(PreferencesTest, UnboundStoreSavesNothingToDisk) {
    PreferenceStore store;
    store.SetInt("GoldKey", 5);
    EXPECT_TRUE(store.IsDirty());
    // Save reports success without a folder, so callers need not check for a binding first.
    EXPECT_TRUE(store.Save());
    EXPECT_FALSE(store.IsBound());
    EXPECT_TRUE(fs::is_empty(temp.path()));
}

TEST_F(PreferencesTest, MissingFileStartsEmptyWithoutComplaint) {
    PreferenceStore store;
    // Set before Open to show that loading replaces the contents in memory, even when there is no
    // file to load.
    store.SetInt("Stale", 1);
    EXPECT_TRUE(store.Open(dir));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_TRUE(store.LastBackup().empty());
    EXPECT_TRUE(vx::Log::Recent().empty());
}

// Each damaged file: Open reports it, keeps it as a backup with the original bytes, logs a line
// naming the backup, and the store starts from defaults; the next save writes a good file.
TEST_F(PreferencesTest, DamagedFileIsKeptAsBackupAndDefaultsAreUsed) {
    const std::string validEntry = R"({"format":"vexilla-prefs","version":1,"entries":[)";
    // The third text passes its length, 10, because it starts with a zero byte that would end a
    // plain literal: three control bytes plus the seven letters of "garbage". The other cases
    // cover wrong headers, a wrong entries type, a number out of range, brackets nested 300 deep
    // and an oversized file.
    const std::string damaged[] = {
        "",
        "{{{ not json",
        std::string("\x00\x01\x02garbage", 10),
        validEntry + R"({"key":"GoldKey","int":5})",  // truncated
        R"({"format":"other","version":1,"entries":[]})",
        R"({"format":"vexilla-prefs","version":99,"entries":[]})",
        R"({"format":"vexilla-prefs","version":1,"entries":{}})",
        validEntry + R"({"key":"GoldKey","int":1e999}]})",  // beyond a double: no exception
        validEntry + std::string(300, '[') + std::string(300, ']') + "]}",
        "[1,2,3]",
        // Larger than a store may be (read no further than its size).
        validEntry + R"({"key":"S","string":")" + std::string(PreferenceStore::kMaxFileBytes, 'x') + R"("}]})",
    };
    int n = 0;
    for (const std::string& text : damaged) {
        // Cut to 80 characters because the last text is longer than kMaxFileBytes.
        SCOPED_TRACE("case " + std::to_string(n++) + ": " + text.substr(0, 80));
        vx::test::TempDir caseDir;
        DataDirectory d(caseDir.path());
        // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
        // closed before Open reads it.
        std::ofstream(caseDir.path() / "prefs.json", std::ios::binary) << text;
        vx::Log::ClearRecent();

        PreferenceStore store;
        store.SetInt("Stale", 1);
        EXPECT_FALSE(store.Open(d));
        EXPECT_EQ(store.Count(), 0u);
        // The truncated case contains a complete GoldKey entry with 5. Getting -7 shows that
        // nothing is salvaged from a file that does not parse as a whole.
        EXPECT_EQ(store.GetInt("GoldKey", -7), -7);
        ASSERT_FALSE(store.LastBackup().empty());
        EXPECT_THAT(store.LastBackup(), ::testing::StartsWith("prefs.bak-"));
        // Holds for the oversized text too: the limit on reading must not shorten the backup.
        EXPECT_EQ(Slurp(caseDir.path() / store.LastBackup()), text);
        // The damaged file is moved, not copied, which leaves the name free for the next save.
        EXPECT_FALSE(fs::exists(caseDir.path() / "prefs.json"));
        auto lines = vx::Log::Recent();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("damaged"));
        EXPECT_THAT(lines[0], HasSubstr(store.LastBackup()));
        // The log line is for users, so the JSON library's own exception text must not leak into
        // it.
        EXPECT_THAT(lines[0], ::testing::Not(HasSubstr("json.exception")));

        store.SetInt("GoldKey", 10);
        // Open returned false but still bound the folder, otherwise this save would reach no file.
        ASSERT_TRUE(store.Save());
        PreferenceStore reread;
        EXPECT_TRUE(reread.Open(d));
        EXPECT_EQ(reread.GetInt("GoldKey"), 10);
    }
}

// One bad entry costs only itself: the good entries around it are kept, the bad one is named
// (file, line, field) in one log line, and the file as it was is copied to a backup. The store
// file stays until the next save, so a run that never saves loses nothing either.
TEST_F(PreferencesTest, ABadEntryIsSetAsideAndTheGoodOnesAreKept) {
    struct Case {
        const char* bad;
        const char* named;  // part of the log line
    };
    // 4294967296 is 2^32, just past what even an unsigned 32-bit value holds. In the duplicate
    // case the later entry, 2, is the one set aside, so GoldKey keeps 9.
    const Case cases[] = {
        {R"({"key":"Bad","int":"7"})", "field \"int\": expected an integer, found a string"},
        {R"({"key":"Bad","int":4294967296})", "field \"int\": integer out of the 32-bit range"},
        {R"({"key":"Bad","float":"0.4x"})", "field \"float\": expected a float text"},
        {R"({"key":"Bad","float":0.5})", "field \"float\": expected a string"},
        {R"({"key":"GoldKey","int":2})", "\"GoldKey\" appears twice"},
        {R"({"key":"Bad"})", "expected exactly one"},
        {R"({"key":"Bad","int":1,"string":"x"})", "expected exactly one"},
        {R"({"key":"Bad","int":1,"colour":"x"})", "field \"colour\": unknown field"},
        {R"({"int":1})", "missing field \"key\""},
        {R"(17)", "expected an object, found an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bad);
        vx::test::TempDir caseDir;
        DataDirectory d(caseDir.path());
        const std::string text = "{\"format\":\"vexilla-prefs\",\"version\":1,\"entries\":[\n"
                                 "{\"key\":\"GoldKey\",\"int\":9},\n" +
                                 std::string(c.bad) + ",\n{\"key\":\"Name\",\"string\":\"Ala\"}]}\n";
        std::ofstream(caseDir.path() / "prefs.json", std::ios::binary) << text;
        vx::Log::ClearRecent();

        PreferenceStore store;
        // False here does not mean an empty store: the two good entries are loaded, and the result
        // tells that something was set aside.
        EXPECT_FALSE(store.Open(d));
        EXPECT_EQ(store.Count(), 2u);
        EXPECT_EQ(store.GetInt("GoldKey"), 9);
        EXPECT_EQ(store.GetString("Name"), "Ala");
        EXPECT_FALSE(store.HasKey("Bad"));
        ASSERT_FALSE(store.LastBackup().empty());
        EXPECT_EQ(Slurp(caseDir.path() / store.LastBackup()), text);
        // Unlike a file that is damaged as a whole, this one is copied, so both the original and
        // the backup exist until Save.
        EXPECT_EQ(Slurp(caseDir.path() / "prefs.json"), text);
        auto lines = vx::Log::Recent();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr("prefs.json:3: "));
        EXPECT_THAT(lines[0], HasSubstr(c.named));
        EXPECT_THAT(lines[0], HasSubstr("1 entry set aside"));
        EXPECT_THAT(lines[0], HasSubstr(store.LastBackup()));

        ASSERT_TRUE(store.Save());
        PreferenceStore reread;
        // The save wrote the two good entries alone, so the next Open finds nothing to report.
        EXPECT_TRUE(reread.Open(d));
        EXPECT_EQ(reread.Count(), 2u);
        EXPECT_EQ(reread.GetInt("GoldKey"), 9);
    }
}

// A value of another kind than the game asks for (a float where an int is read) is reported,
// read as the default, and the file holding it is kept before the next save replaces it.
TEST_F(PreferencesTest, AnEntryReadAsAnotherKindIsReportedAndKeptBeforeItIsSavedOver) {
    const std::string text = R"({"format":"vexilla-prefs","version":1,"entries":[{"float":"1250.5","key":"GoldKey"}]})";
    std::ofstream(temp.path() / "prefs.json", std::ios::binary) << text;
    PreferenceStore store;
    // The file itself is valid, so Open succeeds. The mismatch can't be known until a getter asks
    // for the other kind.
    ASSERT_TRUE(store.Open(dir));
    EXPECT_EQ(store.GetInt("GoldKey", -1), -1);
    EXPECT_EQ(store.GetInt("GoldKey", -1), -1);
    auto lines = vx::Log::Recent();
    ASSERT_EQ(lines.size(), 1u);  // told once per key
    EXPECT_THAT(lines[0], HasSubstr("\"GoldKey\" holds a float, read as an int"));
    // Reading alone makes no backup, since the file still holds the float.
    EXPECT_TRUE(store.LastBackup().empty());

    store.SetInt("GoldKey", 0);
    // This save would lose 1250.5, so the old file is backed up first.
    ASSERT_TRUE(store.Save());
    ASSERT_FALSE(store.LastBackup().empty());
    EXPECT_EQ(Slurp(temp.path() / store.LastBackup()), text);
    PreferenceStore reread;
    ASSERT_TRUE(reread.Open(dir));
    EXPECT_EQ(reread.GetInt("GoldKey", -1), 0);

    // One backup per run is enough: a second save makes none.
    const std::string first = store.LastBackup();
    store.SetInt("GoldKey", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(store.LastBackup(), first);
    // The two entries are prefs.json and the single backup.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 2);
}

// Saves killed half way leave ".prefs.json.tmp-<pid>-<n>"; the next start removes those of
// processes that are gone and leaves a running process's own.
TEST_F(PreferencesTest, TemporariesOfKilledSavesAreRemovedAtStart) {
    // The child gives a process id that is known to be finished. It leaves with _exit so that it
    // doesn't run the test program's exit handlers or flush its copied output buffers.
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    int status = 0;
    // Until it is reaped, the ended child stays a zombie whose id still counts as existing, and
    // its files would look like those of a running process.
    ASSERT_EQ(waitpid(dead, &status, 0), dead);
    const std::string deadTemp = ".prefs.json.tmp-" + std::to_string(dead) + "-0";
    const std::string deadProbe = ".prefs.json.probe-" + std::to_string(dead) + "-4";
    // The parent of the test program is another process and still running, so this name must
    // survive.
    const std::string liveTemp = ".prefs.json.tmp-" + std::to_string(getppid()) + "-1";
    // Its process is gone too, but it belongs to another store file, so opening prefs.json must
    // leave it alone.
    const std::string otherFile = ".other.json.tmp-" + std::to_string(dead) + "-0";
    for (const std::string& name : {deadTemp, deadProbe, liveTemp, otherFile})
        std::ofstream(temp.path() / name) << "half a store";

    PreferenceStore store;
    EXPECT_TRUE(store.Open(dir));
    EXPECT_FALSE(fs::exists(temp.path() / deadTemp));
    EXPECT_FALSE(fs::exists(temp.path() / deadProbe));
    EXPECT_TRUE(fs::exists(temp.path() / liveTemp));
    EXPECT_TRUE(fs::exists(temp.path() / otherFile));
    auto lines = vx::Log::Recent();
    // One line covers the whole cleanup, and its count of 2 is the dead save and the dead probe.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("removed 2 temporary"));
}

// Something that is no regular file where the store should be (a FIFO would block a reader
// for ever) is refused at once: moved aside by Open, reported by ReadOnly.
TEST_F(PreferencesTest, AFifoNamedLikeTheStoreIsRefusedWithoutWaiting) {
    ASSERT_EQ(mkfifo((temp.path() / "prefs.json").c_str(), 0644), 0);
    PreferenceStore look;
    // ReadOnly has to come before Open here, because Open moves the FIFO away.
    vx::Status st = look.ReadOnly(dir);
    ASSERT_FALSE(st);
    EXPECT_THAT(st.error(), HasSubstr("not a regular file"));
    EXPECT_THAT(st.error(), HasSubstr("prefs.json"));

    PreferenceStore store;
    EXPECT_FALSE(store.Open(dir));
    ASSERT_FALSE(store.LastBackup().empty());
    EXPECT_FALSE(fs::exists(temp.path() / "prefs.json"));
    store.SetInt("GoldKey", 3);
    // With the FIFO moved aside, the save can create a regular file under the same name.
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "prefs.json"));
}

// A store that is a link (to a synced folder, say) stays a link: saves replace its target.
TEST_F(PreferencesTest, AStoreThatIsALinkStaysOne) {
    fs::create_directories(temp.path() / "synced");
    // The relative target is resolved from the folder of the link, so it means store.json inside
    // synced. While that file is missing, Open treats the store as new and succeeds.
    fs::create_symlink("synced/store.json", temp.path() / "prefs.json");  // dangling at first
    PreferenceStore store;
    EXPECT_TRUE(store.Open(dir));
    store.SetInt("GoldKey", 4);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_symlink(temp.path() / "prefs.json"));
    // The first save had to create the target and this one replaces an existing target. Both must
    // leave the link in place.
    store.SetInt("GoldKey", 5);
    ASSERT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_symlink(temp.path() / "prefs.json"));
    PreferenceStore reread;
    // Opened by its real folder and name, to prove that the value went into the target and not
    // into a file beside the link.
    ASSERT_TRUE(reread.Open(DataDirectory(temp.path() / "synced"), "store.json"));
    EXPECT_EQ(reread.GetInt("GoldKey"), 5);
    // A single entry means that no temporary file was left next to the target.
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path() / "synced"), fs::directory_iterator()), 1);
}

TEST_F(PreferencesTest, SecondDamageInTheSameSecondGetsItsOwnBackup) {
    std::ofstream(temp.path() / "prefs.json") << "bad one";
    PreferenceStore a;
    EXPECT_FALSE(a.Open(dir));
    // The first Open moved the earlier file away, so this creates a new one under the same name.
    std::ofstream(temp.path() / "prefs.json") << "bad two";
    PreferenceStore b;
    EXPECT_FALSE(b.Open(dir));
    ASSERT_FALSE(a.LastBackup().empty());
    ASSERT_FALSE(b.LastBackup().empty());
    // The backups are made back to back, so a name built from the time alone could collide and
    // overwrite the first one.
    EXPECT_NE(a.LastBackup(), b.LastBackup());
    EXPECT_EQ(Slurp(temp.path() / a.LastBackup()), "bad one");
    EXPECT_EQ(Slurp(temp.path() / b.LastBackup()), "bad two");
}

TEST_F(PreferencesTest, UnreadableStoreIsMovedAsideToo) {
    fs::create_directories(temp.path() / "prefs.json" / "inner");  // a folder where the file should be
    PreferenceStore store;
    EXPECT_FALSE(store.Open(dir));
    EXPECT_EQ(store.Count(), 0u);
    ASSERT_FALSE(store.LastBackup().empty());
    // The folder is moved as a whole, with what it contains.
    EXPECT_TRUE(fs::is_directory(temp.path() / store.LastBackup() / "inner"));
    store.SetInt("GoldKey", 1);
    EXPECT_TRUE(store.Save());
    EXPECT_TRUE(fs::is_regular_file(temp.path() / "prefs.json"));
}

// A look at the store changes nothing on disk: a good file is read, a damaged one is reported
// (naming the file) and left exactly as it was, with no backup and nothing created.
TEST_F(PreferencesTest, ReadOnlyLoadReportsDamageAndTouchesNoFile) {
    PreferenceStore written;
    ASSERT_TRUE(written.Open(dir));
    written.SetInt("GoldKey", 7);
    ASSERT_TRUE(written.Save());
    PreferenceStore good;
    // ReadOnly must drop what was in memory, just as Open does.
    good.SetInt("Stale", 1);
    ASSERT_TRUE(good.ReadOnly(dir));
    EXPECT_EQ(good.GetInt("GoldKey"), 7);
    EXPECT_FALSE(good.HasKey("Stale"));
    // Staying unbound is what keeps a later Save away from the file.
    EXPECT_FALSE(good.IsBound());

    const std::string text = "{ this is not json";
    std::ofstream(temp.path() / "prefs.json", std::ios::binary) << text;
    // Taken after the damaged text is written, so any later touch by the store would show as a
    // different time.
    const auto stamp = fs::last_write_time(temp.path() / "prefs.json");
    PreferenceStore damaged;
    vx::Status st = damaged.ReadOnly(dir);
    ASSERT_FALSE(st);
    EXPECT_THAT(st.error(), HasSubstr("prefs.json"));
    EXPECT_THAT(st.error(), HasSubstr("damaged"));
    EXPECT_EQ(damaged.Count(), 0u);
    damaged.SetInt("GoldKey", 1);
    EXPECT_TRUE(damaged.Save());  // in memory only
    EXPECT_EQ(Slurp(temp.path() / "prefs.json"), text);
    EXPECT_EQ(fs::last_write_time(temp.path() / "prefs.json"), stamp);
    EXPECT_EQ(std::distance(fs::directory_iterator(temp.path()), fs::directory_iterator()), 1);

    vx::test::TempDir empty;
    DataDirectory missing(empty.path() / "never");
    PreferenceStore none;
    // A folder that doesn't exist is an empty store, not an error, and looking must not create it.
    EXPECT_TRUE(none.ReadOnly(missing));
    EXPECT_EQ(none.Count(), 0u);
    EXPECT_FALSE(fs::exists(empty.path() / "never"));
}

TEST_F(PreferencesTest, FloatTextIsShortestAndExact) {
    EXPECT_EQ(PreferenceStore::FormatFloat(0.45f), "0.45");
    EXPECT_EQ(PreferenceStore::FormatFloat(1.0f), "1");
    EXPECT_EQ(PreferenceStore::FormatFloat(-0.0f), "-0");
    float f = 0;
    EXPECT_TRUE(PreferenceStore::ParseFloat("0.3", f));
    EXPECT_EQ(f, 0.3f);
    EXPECT_FALSE(PreferenceStore::ParseFloat("", f));
    // The whole text must be a number, so one trailing space is enough to refuse it.
    EXPECT_FALSE(PreferenceStore::ParseFloat("0.3 ", f));
    // A float ends near 3.4e38, so this is refused instead of turning into infinity.
    EXPECT_FALSE(PreferenceStore::ParseFloat("1e99", f));
    // Every 997th bit pattern survives the text form.
    for (uint32_t bits = 0; bits < 0xff000000u; bits += 997 * 4099) {
        // The step is 997 * 4099 = 4086703, which gives 1047 patterns over both signs. The bound
        // stops 16777216 short of 2^32, more than one step, so the unsigned counter can't wrap
        // round and loop for ever.
        float value = std::bit_cast<float>(bits);
        // NaN has many bit patterns and the text form need not keep which one it was.
        if (std::isnan(value)) continue;
        float back = 0;
        ASSERT_TRUE(PreferenceStore::ParseFloat(PreferenceStore::FormatFloat(value), back));
        ASSERT_EQ(std::bit_cast<uint32_t>(back), bits);
    }
}

TEST_F(PreferencesTest, PlayerPrefsFacadeUsesTheProcessStore) {
    ASSERT_TRUE(vx::PlayerPrefs::Open(dir));
    vx::PlayerPrefs::DeleteAll();
    vx::PlayerPrefs::SetInt("GamesWonKey", 5);
    vx::PlayerPrefs::SetFloat("DifficultyMultiplierKey", 1.1f);
    // Store gives the object behind the static calls, so a value set through the facade is visible
    // there at once, before any save.
    EXPECT_EQ(vx::PlayerPrefs::Store().GetInt("GamesWonKey"), 5);
    ASSERT_TRUE(vx::PlayerPrefs::Save());

    PreferenceStore reread;
    ASSERT_TRUE(reread.Open(dir));
    EXPECT_EQ(reread.GetInt("GamesWonKey"), 5);
    EXPECT_EQ(reread.GetFloat("DifficultyMultiplierKey"), 1.1f);
    vx::PlayerPrefs::Store() = PreferenceStore();  // leave no binding to a removed folder
}

}  // namespace
