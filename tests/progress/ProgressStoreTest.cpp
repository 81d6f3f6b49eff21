// The learning progress in its SQLite file: a fresh home, permissions, two programs recording
// at once, lookups, and a file that is no database.

#include "Bytes.h"
#include "TempDir.h"

#include "progress/LearningProgress.h"
#include "progress/SqliteStore.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Runs the SQLite progress store against real files in a temporary folder, by itself and beneath
// the learning progress that passes its notices on. Results are checked from two sides: through
// the store's own lookup, and through a separate read-only connection or the raw bytes and mode
// bits of the file. The cases that begin with a damaged file expect the store to set it aside, say
// so once and carry on with an empty one.
int modeOf(const fs::path &p)
{
    struct stat st {};
    // The mask drops the file type, so 0100600 gives 0600. A missing file gives -1, which equals
    // no mode.
    return ::stat(p.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// A value read straight from the file, as another program would.
long long query(const fs::path &file, const std::string &sql)
{
    sqlite3 *db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt *stmt = nullptr;
    // Stays -1 when the statement can't be prepared or yields no row, so a failure differs from a
    // count of 0.
    long long value = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

} // namespace

TEST(SqliteProgressStore, FreshHomeMakesFolderAndOwnerOnlyFiles)
{
    TempDir dir;
    const fs::path file = dir.path() / "share" / "merkwerk" / "lernstand.sqlite3";
    {
        TSqliteProgressStore store(file);
        store.Record(42, true, 1000);
        store.Record(42, true, 2000);
        store.Record(-7, false, 3000);
        // Checked while the store is still open: SQLite normally removes the log when the last
        // connection closes.
        EXPECT_EQ(modeOf(file), 0600);
        fs::path wal = file;
        wal += "-wal";
        EXPECT_EQ(modeOf(wal), 0600) << "the write-ahead log";
        EXPECT_TRUE(store.TakeNotice().empty());
    }
    EXPECT_EQ(query(file, "PRAGMA user_version"), 1);
    EXPECT_EQ(query(file, "SELECT count(*) FROM pragma_journal_mode WHERE journal_mode = 'wal'"), 1);
    EXPECT_EQ(query(file, "SELECT count(*) FROM progress"), 2);
    // Nothing but keys, boxes, times and counts.
    EXPECT_EQ(query(file, "SELECT count(*) FROM sqlite_master"), 1);

    TSqliteProgressStore again(file);
    // States come back in the order asked. Two right answers take 42 to box 3, a first wrong one
    // leaves -7 in box 1, and 5, never recorded, gets the default state.
    EXPECT_EQ(again.Lookup({42, -7, 5}),
              (std::vector<TEntryState>{{3, 2000, 2, 0}, {1, 3000, 0, 1}, TEntryState{}}));
}

TEST(SqliteProgressStore, AnExistingFileIsMadeOwnerOnly)
{
    TempDir dir;
    const fs::path file = dir.path() / "lernstand.sqlite3";
    WriteBytes(file, "");
    fs::permissions(file, static_cast<fs::perms>(0644));
    TSqliteProgressStore store(file);
    store.Record(1, true, 1);
    EXPECT_EQ(modeOf(file), 0600);
}

TEST(SqliteProgressStore, LookupFindsTheSameByItselfAndInOneWalk)
{
    // Up to 4096 keys are sought one by one, more in one walk through the table: both give the
    // same states, for keys recorded, not recorded and given twice.
    TempDir dir;
    TSqliteProgressStore store(dir.path() / "l.sqlite3");
    // 2000 keys, from -3000 to 2997 in steps of 3. The factor spreads them beyond the 32-bit range
    // at both ends.
    for (TEntryKey key = -3000; key < 3000; key += 3)
        store.Record(key * 1'000'003, key % 2 == 0, 100 + key);
    std::vector<TEntryKey> many;
    // Descending, against the order of recording, and past both ends of the recorded range: 6100
    // keys, 6101 with the repeated one.
    for (TEntryKey key = 3000; key > -3100; --key)
        many.push_back(key * 1'000'003);
    many.push_back(many[5]);
    ASSERT_GT(many.size(), 4096u);
    const std::vector<TEntryState> walked = store.Lookup(many);
    ASSERT_EQ(walked.size(), many.size());
    int found = 0;
    for (std::size_t i = 0; i < many.size(); i += 97) {
        // A single key stays under the 4096 limit, so this takes the other path than the walk it
        // is compared with.
        const std::vector<TEntryState> one = store.Lookup({many[i]});
        EXPECT_EQ(one[0], walked[i]) << many[i];
    }
    for (std::size_t i = 0; i < many.size(); ++i) {
        const TEntryKey key = many[i] / 1'000'003;
        const bool recorded = key >= -3000 && key < 3000 && (key + 3000) % 3 == 0;
        EXPECT_EQ(!walked[i].IsNew(), recorded) << key;
        if (recorded) {
            ++found;
            EXPECT_EQ(walked[i].last, 100 + key);
        }
    }
    // The repeated key is 2995, which was not recorded, so it adds nothing to the 2000.
    EXPECT_EQ(found, 2000);
    EXPECT_EQ(walked.back(), walked[5]);
}

TEST(SqliteProgressStore, TwoProgramsRecordingAtOnceLoseNothing)
{
    // Two processes answer the same 1,000 entries at the same time, each once: every entry
    // ends with two answers, none overwritten by the other's.
    TempDir dir;
    const fs::path file = dir.path() / "merkwerk" / "lernstand.sqlite3";
    // The starting gate: each child blocks reading one byte until the parent has forked both and
    // writes two.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> children;
    for (int child = 0; child < 2; ++child) {
        // The parent has no database open here, as an SQLite connection must not be carried across
        // a fork.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            char go;
            // Both start together, once the parent lets them.
            if (::read(ready[0], &go, 1) != 1)
                ::_exit(3);
            // No exception may leave the child, or it would go on running the parent's tests.
            // _exit also skips the destructors, so the temporary folder stays the parent's.
            try {
                TSqliteProgressStore store(file);
                for (int i = 0; i < 1000; ++i)
                    store.Record(i, child == 0, 1000 + i);
            } catch (const std::exception &e) {
                std::fprintf(stderr, "child %d: %s\n", child, e.what());
                ::_exit(2);
            }
            ::_exit(0);
        }
        children.push_back(pid);
    }
    ASSERT_EQ(::write(ready[1], "gg", 2), 2);
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    ::close(ready[0]);
    ::close(ready[1]);
    EXPECT_EQ(query(file, "SELECT count(*) FROM progress"), 1000);
    // Child 0 gives only right answers and child 1 only wrong ones, so a lost update would leave
    // one of the two sums below 1000.
    EXPECT_EQ(query(file, "SELECT sum(right_answers) FROM progress"), 1000);
    EXPECT_EQ(query(file, "SELECT sum(wrong_answers) FROM progress"), 1000);
}

TEST(SqliteProgressStore, AFileThatIsNoDatabaseIsKeptAsideAndANewOneBegun)
{
    TempDir dir;
    const fs::path file = dir.path() / "lernstand.sqlite3";
    const std::string garbage(5000, '\x5a');
    WriteBytes(file, garbage);
    fs::path oldWal = file;
    oldWal += "-wal";
    WriteBytes(oldWal, "old log");

    TLearningProgress progress([file] { return std::make_unique<TSqliteProgressStore>(file); });
    std::vector<std::pair<TLearningProgress::TNotice, std::string>> told;
    progress.SetTell([&](TLearningProgress::TNotice kind, const std::string &text) {
        told.push_back({kind, text});
    });
    progress.Record(9, true);
    progress.Record(9, true);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].first, TLearningProgress::TNotice::MovedAside);
    // The literal is split after \xA4 because the d of "digt" is a hex digit and would be read as
    // part of the escape.
    EXPECT_EQ(told[0].second, "Der Lernstand war besch\xC3\xA4"
                              "digt. Er wurde als \xE2\x80\x9Elernstand.sqlite3.besch\xC3\xA4"
                              "digt-1\xE2\x80\x9C aufbewahrt, ein neuer Lernstand wurde begonnen.");
    fs::path aside = file;
    aside += ".besch\xC3\xA4"
             "digt-1";
    EXPECT_EQ(ReadBytes(aside), garbage);
    EXPECT_NE(ReadBytes(oldWal), "old log") << "a log of the old file is never read into the new one";
    // Box 3 takes two right answers, so the one that met the damaged file was recorded in the new
    // one too.
    EXPECT_EQ(progress.Lookup({9})[0].box, 3);

    // A second damaged file goes beside the first, which stays.
    progress = TLearningProgress([file] { return std::make_unique<TSqliteProgressStore>(file); });
    WriteBytes(file, "not a database either, and long enough to be read as one" + std::string(600, '\1'));
    told.clear();
    // The callback belonged to the object just replaced, so the new one needs its own.
    progress.SetTell([&](TLearningProgress::TNotice kind, const std::string &text) {
        told.push_back({kind, text});
    });
    progress.Record(9, false);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].second.find("digt-2"), std::string::npos) << told[0].second;
    EXPECT_EQ(ReadBytes(aside), garbage);
}

TEST(SqliteProgressStore, DamageFoundWhileRecordingMovesTheFileAside)
{
    // A database whose table pages were overwritten: its header still reads, its rows do not.
    TempDir dir;
    const fs::path file = dir.path() / "lernstand.sqlite3";
    {
        TSqliteProgressStore store(file);
        for (int i = 0; i < 3000; ++i)
            store.Record(i * 7919, true, i);
    }
    // The first column is the busy flag. The rows must be in the main file, since a log left
    // behind could supply intact pages over the damage.
    ASSERT_EQ(query(file, "PRAGMA wal_checkpoint(TRUNCATE)"), 0);
    std::string bytes = ReadBytes(file);
    ASSERT_GT(bytes.size(), 4u * 4096u);
    // The first 4096 bytes keep the header and the schema, so the damage shows only once rows are
    // read.
    for (std::size_t i = 4096; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 31);
    WriteBytes(file, bytes);

    TSqliteProgressStore store(file);
    const std::vector<TEntryState> states = store.Lookup({0, 7919, 2 * 7919});
    EXPECT_NE(store.TakeNotice().find("aufbewahrt"), std::string::npos);
    EXPECT_TRUE(states[1].IsNew()) << "a new, empty progress";
    store.Record(7919, true, 5);
    // Box 2 is one right answer from new; had the old row survived, this would be its second and
    // give 3.
    EXPECT_EQ(store.Lookup({7919})[0].box, 2);
}
