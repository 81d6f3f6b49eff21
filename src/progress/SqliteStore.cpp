#include "progress/SqliteStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Below this many keys each is looked up by itself; above it one walk through the table in
// key order meets the sorted keys, which costs the same whatever the table holds.
constexpr std::size_t kSeekLimit = 4096;
constexpr int kBusyMilliseconds = 10000;

// An entry's state from a row whose box, last answer, rights and wrongs start at `first`.
void readRow(sqlite3_stmt *stmt, int first, TEntryState &state)
{
    state.box = sqlite3_column_int(stmt, first);
    state.last = sqlite3_column_int64(stmt, first + 1);
    state.right = sqlite3_column_int(stmt, first + 2);
    state.wrong = sqlite3_column_int(stmt, first + 3);
}

std::string quoted(const fs::path &path)
{
    return "\xE2\x80\x9E" + path.string() + "\xE2\x80\x9C";
}

std::string systemReason(int err, const fs::path &path)
{
    switch (err) {
    case EACCES:
    case EPERM:
        return "keine Berechtigung f\xC3\xBCr " + quoted(path);
    case EROFS:
        return quoted(path) + " liegt auf einem schreibgesch\xC3\xBCtzten Datentr\xC3\xA4ger";
    case ENOSPC:
    case EDQUOT:
        return "der Datentr\xC3\xA4ger ist voll";
    default:
        return quoted(path) + " kann nicht angelegt werden (" + std::strerror(err) + ")";
    }
}

std::string sqliteReason(int rc, const fs::path &path)
{
    switch (rc & 0xff) {
    case SQLITE_FULL:
        return "der Datentr\xC3\xA4ger ist voll";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return quoted(path) + " darf nicht geschrieben werden";
    case SQLITE_CANTOPEN:
        return quoted(path) + " kann nicht ge\xC3\xB6"
                              "ffnet werden";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return quoted(path) + " ist von einem anderen Programm gesperrt";
    case SQLITE_IOERR:
        return "beim Lesen oder Schreiben von " + quoted(path) + " trat ein Fehler auf";
    default:
        return quoted(path) + ": " + sqlite3_errstr(rc);
    }
}

bool isDamage(int rc)
{
    return (rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB;
}

} // namespace

TSqliteProgressStore::TSqliteProgressStore(fs::path path) : FPath(std::move(path))
{
    openOrMoveAside();
}

TSqliteProgressStore::~TSqliteProgressStore()
{
    close();
}

void TSqliteProgressStore::close() noexcept
{
    for (sqlite3_stmt **stmt : {&FSelect, &FWrite, &FScan}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    sqlite3_close(FDb);
    FDb = nullptr;
}

void TSqliteProgressStore::check(int rc)
{
    if (rc == SQLITE_OK || rc == SQLITE_ROW || rc == SQLITE_DONE)
        return;
    if (isDamage(rc))
        throw TDamaged{};
    // A full disk often shows as a failed write of the log or its index.
    const int err = FDb ? sqlite3_system_errno(FDb) : 0;
    if ((rc & 0xff) == SQLITE_IOERR && (err == ENOSPC || err == EDQUOT))
        rc = SQLITE_FULL;
    throw EProgressError(sqliteReason(rc, FPath));
}

void TSqliteProgressStore::exec(const char *sql)
{
    // SQLite waits by the busy timeout for most locks, but not for all: while another
    // program turns the file to WAL or recovers its log, it answers "busy" at once. Those
    // are waited for here, up to the same time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kBusyMilliseconds);
    int rc;
    while (((rc = sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr)) & 0xff) == SQLITE_BUSY &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    check(rc);
}

sqlite3_stmt *TSqliteProgressStore::prepare(const char *sql)
{
    sqlite3_stmt *stmt = nullptr;
    check(sqlite3_prepare_v3(FDb, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr));
    return stmt;
}

void TSqliteProgressStore::open()
{
    std::error_code ec;
    fs::create_directories(FPath.parent_path(), ec);
    if (ec)
        throw EProgressError(systemReason(ec.value(), FPath.parent_path()));
    // The file is made here, owner only, before SQLite sees it: its log and index take the
    // database's permissions.
    const int fd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw EProgressError(systemReason(errno, FPath));
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (regular && (st.st_mode & 07777) != 0600)
        ::fchmod(fd, 0600);
    ::close(fd);
    if (!regular)
        throw EProgressError(quoted(FPath) + " ist keine gew\xC3\xB6hnliche Datei");

    const int rc =
        sqlite3_open_v2(FPath.c_str(), &FDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) {
        close();
        check(rc);
    }
    sqlite3_extended_result_codes(FDb, 1);
    sqlite3_busy_timeout(FDb, kBusyMilliseconds);

    // The first read of the file: a file that is no database fails here.
    exec("PRAGMA journal_mode=WAL");
    // In WAL, a commit needs no sync of its own; the checkpoint syncs. What a crash of the
    // system can take is the last answers, never the database.
    exec("PRAGMA synchronous=NORMAL");

    int version = -1;
    {
        sqlite3_stmt *stmt = prepare("PRAGMA user_version");
        const int step = sqlite3_step(stmt);
        if (step == SQLITE_ROW)
            version = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        check(step);
    }
    if (version > kSchemaVersion) {
        close();
        throw EProgressError(quoted(FPath) + " stammt von einer neueren Fassung des Programms");
    }
    if (version < kSchemaVersion) {
        // Two programs may begin the database at once: the second finds it made.
        exec("BEGIN IMMEDIATE");
        try {
            exec("CREATE TABLE IF NOT EXISTS progress ("
                 "entry INTEGER PRIMARY KEY, box INTEGER NOT NULL, last INTEGER NOT NULL, "
                 "right_answers INTEGER NOT NULL, wrong_answers INTEGER NOT NULL)");
            exec("PRAGMA user_version=1");
            exec("COMMIT");
        } catch (...) {
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    FSelect = prepare("SELECT box, last, right_answers, wrong_answers FROM progress WHERE entry = ?");
    FWrite = prepare("INSERT OR REPLACE INTO progress (entry, box, last, right_answers, wrong_answers) "
                     "VALUES (?, ?, ?, ?, ?)");
    FScan = prepare("SELECT entry, box, last, right_answers, wrong_answers FROM progress ORDER BY entry");
}

void TSqliteProgressStore::openOrMoveAside()
{
    try {
        open();
        return;
    } catch (const TDamaged &) {
        close();
    } catch (...) {
        close();
        throw;
    }
    moveAside();
    try {
        open();
    } catch (const TDamaged &) {
        close();
        throw EProgressError(quoted(FPath) + " l\xC3\xA4sst sich nicht neu anlegen");
    } catch (...) {
        close();
        throw;
    }
}

void TSqliteProgressStore::moveAside()
{
    // Kept under the first free name; its log goes with it, so that it is never read into
    // the new database. The index beside them is only a cache of the log.
    fs::path aside;
    for (int i = 1;; ++i) {
        aside = FPath;
        aside += ".besch\xC3\xA4"
                 "digt-" +
                 std::to_string(i);
        struct stat st {};
        if (::lstat(aside.c_str(), &st) != 0 && errno == ENOENT)
            break;
        if (i >= 1000)
            throw EProgressError(quoted(FPath) + " ist besch\xC3\xA4"
                                                 "digt und kann nicht beiseitegelegt werden");
    }
    if (::rename(FPath.c_str(), aside.c_str()) != 0)
        throw EProgressError(quoted(FPath) +
                             " ist besch\xC3\xA4"
                             "digt und kann nicht beiseitegelegt werden (" +
                             std::strerror(errno) + ")");
    fs::path wal = FPath, keptWal = aside, shm = FPath;
    wal += "-wal";
    keptWal += "-wal";
    shm += "-shm";
    ::rename(wal.c_str(), keptWal.c_str());
    ::unlink(shm.c_str());
    FNotice = "Der Lernstand war besch\xC3\xA4"
              "digt. Er wurde als " +
              quoted(aside.filename()) + " aufbewahrt, ein neuer Lernstand wurde begonnen.";
}

template <typename F> auto TSqliteProgressStore::withRepair(F &&step)
{
    if (!FDb)
        openOrMoveAside();
    try {
        return step();
    } catch (const TDamaged &) {
    }
    // Damage found while working: the file is kept aside, the step done again on a new one.
    close();
    moveAside();
    try {
        open();
        return step();
    } catch (const TDamaged &) {
        close();
        throw EProgressError(quoted(FPath) + " ist besch\xC3\xA4"
                                             "digt");
    } catch (...) {
        close();
        throw;
    }
}

void TSqliteProgressStore::Record(TEntryKey key, bool right, TSeconds when)
{
    withRepair([&] { record(key, right, when); });
}

void TSqliteProgressStore::record(TEntryKey key, bool right, TSeconds when)
{
    // The write lock from the start: the box read is the box replaced, whoever else records.
    exec("BEGIN IMMEDIATE");
    try {
        TEntryState state;
        sqlite3_bind_int64(FSelect, 1, key);
        const int rc = sqlite3_step(FSelect);
        if (rc == SQLITE_ROW)
            readRow(FSelect, 0, state);
        sqlite3_reset(FSelect);
        check(rc);
        state = Answered(state, right, when);
        sqlite3_bind_int64(FWrite, 1, key);
        sqlite3_bind_int(FWrite, 2, state.box);
        sqlite3_bind_int64(FWrite, 3, state.last);
        sqlite3_bind_int(FWrite, 4, state.right);
        sqlite3_bind_int(FWrite, 5, state.wrong);
        const int written = sqlite3_step(FWrite);
        sqlite3_reset(FWrite);
        check(written);
        exec("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(FDb))
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<TEntryState> TSqliteProgressStore::Lookup(const std::vector<TEntryKey> &keys)
{
    return withRepair([&] { return lookup(keys); });
}

std::vector<TEntryState> TSqliteProgressStore::lookup(const std::vector<TEntryKey> &keys)
{
    std::vector<TEntryState> states(keys.size());
    // One read transaction: every key is seen as of one moment.
    exec("BEGIN");
    try {
        if (keys.size() <= kSeekLimit) {
            for (std::size_t i = 0; i < keys.size(); ++i) {
                sqlite3_bind_int64(FSelect, 1, keys[i]);
                const int rc = sqlite3_step(FSelect);
                if (rc == SQLITE_ROW)
                    readRow(FSelect, 0, states[i]);
                sqlite3_reset(FSelect);
                check(rc);
            }
        } else {
            std::vector<std::pair<TEntryKey, std::uint32_t>> sorted(keys.size());
            for (std::size_t i = 0; i < keys.size(); ++i)
                sorted[i] = {keys[i], static_cast<std::uint32_t>(i)};
            std::sort(sorted.begin(), sorted.end());
            std::size_t at = 0;
            int rc = SQLITE_DONE;
            while (at < sorted.size() && (rc = sqlite3_step(FScan)) == SQLITE_ROW) {
                const TEntryKey key = sqlite3_column_int64(FScan, 0);
                while (at < sorted.size() && sorted[at].first < key)
                    ++at;
                if (at < sorted.size() && sorted[at].first == key) {
                    TEntryState state;
                    readRow(FScan, 1, state);
                    for (; at < sorted.size() && sorted[at].first == key; ++at)
                        states[sorted[at].second] = state;
                }
            }
            if (at >= sorted.size())
                rc = SQLITE_DONE;
            sqlite3_reset(FScan);
            check(rc);
        }
        exec("COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(FDb))
            sqlite3_exec(FDb, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return states;
}

std::string TSqliteProgressStore::TakeNotice()
{
    return std::exchange(FNotice, {});
}
