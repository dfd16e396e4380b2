#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "server/base.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// A fault of the database: the file cannot be opened, a statement is wrong, the disk is full.
QEL_EXCEPTION(DatabaseException);

/// The store cannot take a write for now: its disk is full, or failed before the commit. What the write changed is
/// rolled back, and the same write may go through once the disk has room again.
class StoreUnavailableException : public DatabaseException {
public:
    using DatabaseException::DatabaseException;
};

class Database;

/// The tables of one part of the file, under its name: step i takes them from version i to i + 1.
struct SchemaPart {
    std::string_view name;
    std::span<const std::string_view> steps;
};

/// One prepared statement; every value goes through a bound parameter, never into the SQL text. The database keeps
/// it, reset, once it is destroyed, and hands it to the next statement of the same SQL, which is thus compiled once.
class Statement {
public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// Parameters count from 1, as in SQL.
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, std::int64_t number);
    Statement& bindBlob(int index, std::span<const std::uint8_t> bytes);
    Statement& bindNull(int index);
    Statement& bindReal(int index, double number);

    /// True while a row is ready; false when the statement is done.
    bool step();
    /// Runs a statement that yields no rows.
    void run();
    /// Readies the statement to run again, its parameters unbound, so that one that runs often is compiled once.
    Statement& reset();

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::vector<std::uint8_t> blob(int column) const;
    bool isNull(int column) const;

private:
    Database& database_;
    /// The SQL under which the database keeps it once done; none for one that it does not keep.
    const std::string* sql_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

/// One SQLite file in WAL mode. Not for two threads at once: `lock` serialises its users.
class Database {
public:
    /// Creates the file when missing.
    explicit Database(const std::filesystem::path& file);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    /// Runs SQL without parameters (schema, pragmas, a transaction's steps).
    void execute(std::string_view sql);
    /// The file's path, for another connection to it.
    std::filesystem::path file() const;

    /// Brings the tables of every part to its latest version. Each part's version is checked before any step runs,
    /// and every step and new version commit together: a file that a newer server wrote, which this one would
    /// misread, or a step that fails throws `DatabaseException` and changes no part. Like every use, not for two
    /// threads at once.
    void migrate(std::span<const SchemaPart> parts);
    /// The version of a part's tables; 0 for a file written before versions were kept.
    std::uint32_t schemaVersion(std::string_view part);

    std::mutex& mutex() { return mutex_; }
    sqlite3* handle() const { return db_; }

    /// Commits the open batch of changes (see `Transaction::commitGrouped`) now; nothing when none is open. Call with
    /// `mutex()` held. Throws `DatabaseException` when the commit fails, after rolling the batch back.
    void commitBatch();
    /// Returns once the changes of `batch` are on disk. The first caller to find them pending commits everything made
    /// so far, so that the requests that come while one sync runs share the next. Call without `mutex()` held; throws
    /// `DatabaseException` when that commit failed.
    void awaitCommit(std::uint64_t batch);

    /// Throws the connection's last error: `StoreUnavailableException` for a full or failing disk that surely kept
    /// nothing of the change, which the log names once until a commit goes through again, else `DatabaseException`. A
    /// commit that failed for the disk but not for its want of room may be on disk all the same, and is the latter.
    [[noreturn]] void fail(std::string_view what) const;

private:
    friend class ChangeLock;
    friend class Statement;
    friend class Transaction;
    /// A compiled statement of `sql` that no `Statement` holds, or a new one; `key` is where it goes back.
    sqlite3_stmt* takePrepared(std::string_view sql, const std::string*& key);
    /// Keeps a statement, reset and its parameters unbound, for the next of its SQL; finalises it past the cap.
    void keepPrepared(const std::string* key, sqlite3_stmt* statement);
    /// Closes the open batch as committed or rolled back and wakes whoever waits for it. Under `mutex_`.
    void finishBatch(bool committed, bool unavailable = false);
    /// The error that `fail` throws for SQLite's result `code`, telling the log of a disk that takes no writes.
    [[noreturn]] void failWith(int code, std::string_view what, std::string_view message) const;

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
    /// Under `mutex_`: the batch that the connection's transaction holds (0 for none) and the number of the next.
    std::uint64_t openBatch_ = 0;
    std::uint64_t nextBatch_ = 1;
    /// Under `commitMutex_`, which is never held while waiting for `mutex_`: every batch up to `finished_` is
    /// committed, or rolled back when it is in `failed_`; `committing_` while a waiter commits for the others.
    std::mutex commitMutex_;
    std::condition_variable batchFinished_;
    std::uint64_t finished_ = 0;
    bool committing_ = false;
    /// Rolled-back batches, and whether the disk took no writes then.
    std::map<std::uint64_t, bool> failed_;
    /// Whether the last statement failed for the disk and surely kept nothing: the batch it ended was rolled back for
    /// it. Under `mutex_`.
    mutable bool lastFailureUnavailable_ = false;
    /// While a batch's COMMIT runs, whose failure may have kept it. Under `mutex_`.
    bool inCommit_ = false;
    /// Whether the log was told that the disk takes no writes, and not yet that it takes them again.
    mutable std::atomic<bool> unavailableTold_ = false;
    /// Changes that wait for `mutex_` or hold it through a `ChangeLock`: a commit waits up to `commitDelay` for them,
    /// so that they join its batch instead of waiting a whole sync for the next.
    std::atomic<int> changesUnderWay_ = 0;
    static constexpr std::chrono::microseconds commitDelay{3000};
    /// Compiled statements that no `Statement` holds, by the SQL they were made of (keys are never erased):
    /// compiling took a quarter of a request's processor time, most of it with `mutex_` held. A statement in use
    /// twice at once has a second one.
    std::mutex preparedMutex_;
    std::map<std::string, std::vector<sqlite3_stmt*>, std::less<>> prepared_;
    std::size_t preparedCount_ = 0;
    /// Texts and statements kept: far more than the server has texts of SQL, so that one built of varying text
    /// cannot grow them for ever.
    static constexpr std::size_t maxPrepared = 256;
};

/// `database` with the tables of `part` at their latest version (`Database::migrate`): the first member initialiser of
/// a store, whose statements need its tables.
Database& migrated(Database& database, const SchemaPart& part);

/// Holds `database.mutex()` for a change that waits for its commit with `awaitCommit` after letting go.
class ChangeLock {
public:
    explicit ChangeLock(Database& database);
    ~ChangeLock();
    ChangeLock(const ChangeLock&) = delete;
    ChangeLock& operator=(const ChangeLock&) = delete;

private:
    Database& database_;
    std::unique_lock<std::mutex> lock_;
};

/// One change, made with `database.mutex()` held from construction to `commit`, `commitGrouped` or destruction; rolled
/// back when left without either. Changes share the connection's transaction, a batch, until it is committed, each
/// kept apart by a savepoint, so that a refused one undoes only itself.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    /// Commits this change, with the rest of its batch, before it returns.
    void commit();
    /// Keeps this change in its batch and returns the batch: the caller lets go of the lock, then waits with
    /// `Database::awaitCommit` before it acknowledges the change.
    [[nodiscard]] std::uint64_t commitGrouped();

private:
    Database& database_;
    /// This change began the batch: nothing else can have joined it before the change ends.
    bool began_ = false;
    bool done_ = false;
};

} // namespace server
