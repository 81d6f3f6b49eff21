#pragma once

// The learning progress in a SQLite database of its own (lernstand.sqlite3): one row per entry
// key, nothing else. Write-ahead log, one short transaction per answer, a busy timeout, so
// that two programs recording at once both keep every answer. The file and its log are
// readable by their owner only.
//
// Schema, version 1 (PRAGMA user_version):
//   CREATE TABLE progress (
//     entry INTEGER PRIMARY KEY,        -- EntryKey of the word and meanings
//     box INTEGER NOT NULL,             -- 1 to 5
//     last INTEGER NOT NULL,            -- the last answer, seconds since the epoch, UTC
//     right_answers INTEGER NOT NULL,
//     wrong_answers INTEGER NOT NULL)

#include "progress/ProgressStore.h"

#include <filesystem>

struct sqlite3;
struct sqlite3_stmt;

class TSqliteProgressStore : public TProgressStore {
public:
    static constexpr int kSchemaVersion = 1;

    // Opens the database, making its folder and the file when missing. A file that is
    // damaged or no database at all is kept under a new name beside it and a new one is
    // begun (TakeNotice tells). Throws EProgressError when it cannot be opened, or when it
    // was written by a newer schema, which it leaves as it is.
    explicit TSqliteProgressStore(std::filesystem::path path);
    ~TSqliteProgressStore() override;
    TSqliteProgressStore(const TSqliteProgressStore &) = delete;
    TSqliteProgressStore &operator=(const TSqliteProgressStore &) = delete;

    void Record(TEntryKey key, bool right, TSeconds when) override;
    std::vector<TEntryState> Lookup(const std::vector<TEntryKey> &keys) override;
    std::string TakeNotice() override;

    const std::filesystem::path &Path() const { return FPath; }

private:
    struct TDamaged {};
    void open();
    void close() noexcept;
    void openOrMoveAside();
    void moveAside();
    void exec(const char *sql);
    void check(int rc);
    sqlite3_stmt *prepare(const char *sql);
    void record(TEntryKey key, bool right, TSeconds when);
    std::vector<TEntryState> lookup(const std::vector<TEntryKey> &keys);
    template <typename F> auto withRepair(F &&step);

    std::filesystem::path FPath;
    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FSelect = nullptr;
    sqlite3_stmt *FWrite = nullptr;
    sqlite3_stmt *FScan = nullptr;
    std::string FNotice;
};
