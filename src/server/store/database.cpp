/*
 * Wraps one SQLite connection, reuses its compiled statements and lets several changes share one
 * synced commit. The first Transaction opens a batch under the database mutex, later ones join it
 * through savepoints, and each gets the batch number if it commits grouped. The caller then lets
 * go of the mutex and waits in awaitCommit, where one waiter commits for the others. The outcome
 * is published by batch number under a second mutex. Errors of an open connection end in failWith,
 * which tells a disk worth retrying from other faults.
 */
#include "server/store/database.h"

#include <cerrno>
#include <thread>
#include <vector>

#include <sqlite3.h>

namespace server {

// `sql_` is declared before `statement_`, so its null default is in place before takePrepared
// writes the key through the reference; in the other order the default would wipe the key.
Statement::Statement(Database& database, std::string_view sql)
    : database_(database), statement_(database.takePrepared(sql, sql_)) {}

Statement::~Statement() { database_.keepPrepared(sql_, statement_); }

Statement& Statement::bind(int index, std::string_view text) {
    if (sqlite3_bind_text(statement_, index, text.data(), int(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
        database_.fail("bind");
    return *this;
}

Statement& Statement::bind(int index, std::int64_t number) {
    if (sqlite3_bind_int64(statement_, index, number) != SQLITE_OK) database_.fail("bind");
    return *this;
}

Statement& Statement::bindBlob(int index, std::span<const std::uint8_t> bytes) {
    if (sqlite3_bind_blob64(statement_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT) != SQLITE_OK)
        database_.fail("bind");
    return *this;
}

Statement& Statement::bindReal(int index, double number) {
    if (sqlite3_bind_double(statement_, index, number) != SQLITE_OK) database_.fail("bind");
    return *this;
}

Statement& Statement::bindNull(int index) {
    if (sqlite3_bind_null(statement_, index) != SQLITE_OK) database_.fail("bind");
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) return true;
    if (result == SQLITE_DONE) return false;
    database_.fail("step");
}

void Statement::run() {
    while (step()) {
    }
}

Statement& Statement::reset() {
    sqlite3_reset(statement_);
    // sqlite3_reset alone keeps the bound values, and a parameter not bound again would quietly
    // reuse that of the last run.
    sqlite3_clear_bindings(statement_);
    return *this;
}

std::string Statement::text(int column) const {
    // The text call comes first because it may convert the column to UTF-8, and the byte count
    // then measures that form. With the length from SQLite, a zero byte inside the text survives.
    // SQL NULL reads as an empty string, so only isNull tells the two apart.
    const auto* bytes = sqlite3_column_text(statement_, column);
    return bytes ? std::string(reinterpret_cast<const char*>(bytes), sqlite3_column_bytes(statement_, column))
                 : std::string();
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::real(int column) const { return sqlite3_column_double(statement_, column); }

std::vector<std::uint8_t> Statement::blob(int column) const {
    const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement_, column));
    return bytes ? std::vector<std::uint8_t>(bytes, bytes + sqlite3_column_bytes(statement_, column))
                 : std::vector<std::uint8_t>();
}

bool Statement::isNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

Database::Database(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        // A failed open usually still yields a handle, which carries the message and has to be
        // closed. The message is copied first, since closing frees it.
        const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        qel::lib::fail<DatabaseException>("Could not open {0}: {1}", file.string(), message);
    }
    sqlite3_busy_timeout(db_, 5000);
    execute("PRAGMA journal_mode=WAL");
    // FULL syncs the log at every commit, so an acknowledged action survives even a power cut.
    execute("PRAGMA synchronous=FULL");
    execute("PRAGMA foreign_keys=ON");
}

Database::~Database() {
    // A connection with statements left open would stay open.
    for (const auto& [sql, statements] : prepared_)
        for (sqlite3_stmt* statement : statements) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// Looks for an idle statement of this text, and compiles a new one after letting go of
// `preparedMutex_`. Once 256 texts are known, a new one gets no entry: `key` stays null, and
// keepPrepared finalises the statement instead of keeping it.
sqlite3_stmt* Database::takePrepared(std::string_view sql, const std::string*& key) {
    {
        const std::lock_guard lock(preparedMutex_);
        auto found = prepared_.find(sql);
        if (found == prepared_.end() && prepared_.size() < maxPrepared)
            found = prepared_.emplace(std::string(sql), std::vector<sqlite3_stmt*>()).first;
        if (found != prepared_.end()) {
            // Points at the map's own key. Map nodes do not move and none is erased, so a
            // Statement can hold the pointer for its whole life.
            key = &found->first;
            if (!found->second.empty()) {
                sqlite3_stmt* statement = found->second.back();
                // Taken out while in use: two live statements sharing one handle would overwrite
                // each other's bindings and rows.
                found->second.pop_back();
                --preparedCount_;
                return statement;
            }
        }
    }
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql.data(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(statement);
        fail("prepare");
    }
    return statement;
}

void Database::keepPrepared(const std::string* key, sqlite3_stmt* statement) {
    if (!statement) return;
    // A query left at its first row, as the one in schemaVersion is, would otherwise keep its read
    // open while it lies idle.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    if (key) {
        const std::lock_guard lock(preparedMutex_);
        if (preparedCount_ < maxPrepared) {
            prepared_.find(*key)->second.push_back(statement);
            ++preparedCount_;
            return;
        }
    }
    sqlite3_finalize(statement);
}

void Database::execute(std::string_view sql) {
    // One statement, as a transaction's every begin, savepoint and commit is, is compiled once.
    if (sql.find(';') == std::string_view::npos) return Statement(*this, sql).run();
    char* error = nullptr;
    // sqlite3_exec runs the statements in turn up to the first error, whereas a Statement compiles
    // only the first of them. It needs a terminated string, hence the copy.
    if (sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string message = error ? error : "unknown error";
        sqlite3_free(error);
        failWith(sqlite3_extended_errcode(db_), "SQL", message);
    }
}

std::uint32_t Database::schemaVersion(std::string_view part) {
    execute("CREATE TABLE IF NOT EXISTS schema_versions (part TEXT PRIMARY KEY, version INTEGER NOT NULL)");
    Statement query(*this, "SELECT version FROM schema_versions WHERE part = ?");
    query.bind(1, part);
    return query.step() ? std::uint32_t(query.integer(0)) : 0;
}

// A part at version 2 with five steps runs steps 2, 3 and 4 and is recorded at 5. A part at
// version 6 throws, and the destructor of `transaction` undoes what was done so far.
void Database::migrate(std::span<const SchemaPart> parts) {
    if (parts.empty()) return;
    Transaction transaction(*this);
    std::vector<std::uint32_t> versions;
    for (const SchemaPart& part : parts) {
        versions.push_back(schemaVersion(part.name));
        if (versions.back() > part.steps.size())
            qel::lib::fail<DatabaseException>("The {0} tables are at version {1}, newer than this server's {2}",
                                              part.name, versions.back(), part.steps.size());
    }
    // Compiled only now, because the table it names is sure to exist once schemaVersion has run.
    Statement record(*this,
                     "INSERT INTO schema_versions (part, version) VALUES (?, ?) "
                     "ON CONFLICT (part) DO UPDATE SET version = excluded.version");
    for (std::size_t i = 0; i < parts.size(); ++i) {
        for (std::size_t step = versions[i]; step < parts[i].steps.size(); ++step) execute(parts[i].steps[step]);
        record.reset().bind(1, parts[i].name).bind(2, std::int64_t(parts[i].steps.size())).run();
    }
    transaction.commit();
}

Database& migrated(Database& database, const SchemaPart& part) {
    database.migrate(std::span(&part, 1));
    return database;
}

std::filesystem::path Database::file() const { return sqlite3_db_filename(db_, "main"); }

void Database::fail(std::string_view what) const { failWith(sqlite3_extended_errcode(db_), what, sqlite3_errmsg(db_)); }

// The low byte of SQLite's extended code is the primary one: SQLITE_IOERR_FSYNC, 1034, gives 10,
// which is SQLITE_IOERR. During a COMMIT that error throws DatabaseException, at other times
// StoreUnavailableException. SQLITE_FULL throws the latter in both cases, and a broken constraint
// the former.
void Database::failWith(int code, std::string_view what, std::string_view message) const {
    // A disk that is full, or that fails to write or sync, takes the write again once the operator has made room.
    const int primary = code & 0xff;
    const bool diskFault = primary == SQLITE_FULL || (primary == SQLITE_IOERR && code != SQLITE_IOERR_NOMEM);
    // A commit that failed to write or sync its frames may have left them whole in the log, where its recovery after a
    // restart finds them: sent again, the change would be made twice. A full disk takes no whole commit.
    const bool maybeKept = inCommit_ && diskFault && primary != SQLITE_FULL;
    lastFailureUnavailable_ = diskFault && !maybeKept;
    if (maybeKept) {
        // Each waiter of the batch is told only that it failed.
        logLine(LogSeverity::Error,
                format("A commit to {0} failed ({1}): its changes may be on disk all the same, so each is answered as "
                       "a fault, which the game does not send again",
                       file().string(), message));
        qel::lib::fail<DatabaseException>("SQLite {0} failed: {1}; its changes may be on disk all the same", what,
                                          message);
    }
    if (!lastFailureUnavailable_) qel::lib::fail<DatabaseException>("SQLite {0} failed: {1}", what, message);
    // Once for the whole spell, which may last thousands of requests.
    if (!unavailableTold_.exchange(true)) {
        // The system's own error can show a full disk or quota where SQLite reports just an I/O
        // error. It affects only the wording of the log.
        const int error = sqlite3_system_errno(db_);
        const bool full = primary == SQLITE_FULL || error == ENOSPC || error == EDQUOT;
        logLine(LogSeverity::Error,
                format("The data disk of {0} {1} ({2}): every change is answered that the server is busy, and nothing "
                       "of it is kept, until a write goes through again",
                       file().string(), full ? "is full" : "fails to write", message));
    }
    qel::lib::fail<StoreUnavailableException>("SQLite {0} failed: {1}", what, message);
}

// The failure is recorded under the same lock that advances `finished_`, so a waiter that sees its
// batch finished also finds whether it failed. Clearing `openBatch_` lets the next Transaction
// begin a new batch.
void Database::finishBatch(bool committed, bool unavailable) {
    const std::uint64_t batch = std::exchange(openBatch_, 0);
    {
        const std::lock_guard lock(commitMutex_);
        if (!committed) {
            failed_[batch] = unavailable;
            // A waiter looks at its batch as soon as it is woken; only recent failures need keeping.
            constexpr std::size_t keptFailures = 1024;
            if (failed_.size() > keptFailures) failed_.erase(failed_.begin());
        }
        finished_ = std::max(finished_, batch);
    }
    batchFinished_.notify_all();
}

void Database::commitBatch() {
    if (openBatch_ == 0) return;
    try {
        // failWith reads this to tell a failed COMMIT from a failed statement. It is cleared on
        // both ways out, so the ROLLBACK below counts as an ordinary statement.
        inCommit_ = true;
        execute("COMMIT");
        inCommit_ = false;
    } catch (const DatabaseException&) {
        inCommit_ = false;
        // Copied before the ROLLBACK, whose own failure would overwrite it.
        const bool unavailable = lastFailureUnavailable_;
        // Zero means that the transaction outlived the failed COMMIT; left open, it would make the
        // next BEGIN fail.
        if (!sqlite3_get_autocommit(db_)) {
            try {
                execute("ROLLBACK");
            } catch (const DatabaseException&) {
                // The failed commit has ended the transaction already.
            }
        }
        finishBatch(false, unavailable);
        throw;
    }
    finishBatch(true);
    if (unavailableTold_.exchange(false))
        logLine(LogSeverity::Info, format("The data disk of {0} takes writes again", file().string()));
}

// With A, B and C waiting for batch 7, A finds `committing_` clear and commits while B and C
// sleep; `finished_` becomes 7 and all three return. If the batch was committed by another path
// while A was on its way to `mutex_`, commitBatch finds nothing open and the loop ends.
void Database::awaitCommit(std::uint64_t batch) {
    std::unique_lock lock(commitMutex_);
    while (finished_ < batch) {
        if (committing_) {
            batchFinished_.wait(lock);
            continue;
        }
        committing_ = true;
        // Let go before `mutex_` is taken: finishBatch locks `commitMutex_` with `mutex_` held, so
        // the opposite order here would deadlock.
        lock.unlock();
        const auto deadline = std::chrono::steady_clock::now() + commitDelay;
        // With no change under way the commit goes on at once; under a steady stream of them the
        // deadline ends the wait after 3 ms.
        while (changesUnderWay_.load() > 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        try {
            const std::lock_guard database(mutex_);
            commitBatch();
        } catch (const DatabaseException&) {
            // Kept in `failed_` for every waiter of the batch.
        }
        lock.lock();
        committing_ = false;
        // A commit that ended before a newer batch leaves that batch to one of its own waiters.
        batchFinished_.notify_all();
    }
    // The entry is left in place, since other waiters of the same batch may still have to read it.
    if (const auto failed = failed_.find(batch); failed != failed_.end()) {
        if (failed->second)
            qel::lib::fail<StoreUnavailableException>("The commit of batch {0} failed: the disk took no writes", batch);
        qel::lib::fail<DatabaseException>("The commit of batch {0} failed", batch);
    }
}

ChangeLock::ChangeLock(Database& database) : database_(database) {
    // Counted before the lock is asked for, so that a committer also sees the changes still queued
    // for `mutex_`, not just the one that holds it.
    database_.changesUnderWay_.fetch_add(1);
    lock_ = std::unique_lock(database_.mutex_);
}

ChangeLock::~ChangeLock() {
    lock_.unlock();
    database_.changesUnderWay_.fetch_sub(1);
}

Transaction::Transaction(Database& database) : database_(database) {
    if (database_.openBatch_ == 0) {
        // IMMEDIATE takes the write lock at the start, so a clash with another connection shows
        // here, before anything has changed.
        database_.execute("BEGIN IMMEDIATE");
        database_.openBatch_ = database_.nextBatch_++;
        began_ = true;
    }
    try {
        database_.execute("SAVEPOINT change");
    } catch (const DatabaseException&) {
        if (began_) {
            database_.execute("ROLLBACK");
            database_.openBatch_ = 0;
        }
        throw;
    }
}

Transaction::~Transaction() {
    if (done_) return;
    try {
        if (sqlite3_get_autocommit(database_.handle())) {
            // A failed statement ended the whole transaction: the batch's other changes are gone with it.
            if (database_.openBatch_ != 0) database_.finishBatch(false, database_.lastFailureUnavailable_);
        } else if (began_) {
            database_.execute("ROLLBACK");
            // Needs no finishBatch: no other change is in this batch, and its number was never
            // handed out, so nobody waits for it.
            database_.openBatch_ = 0;
        } else {
            // ROLLBACK TO undoes the change but leaves the savepoint standing; RELEASE then
            // removes it, and the batch goes on as it was before.
            database_.execute("ROLLBACK TO change; RELEASE change");
        }
    } catch (const DatabaseException&) {
        // Nothing more to undo.
    }
}

void Transaction::commit() {
    database_.execute("RELEASE change");
    // From here the change belongs to the batch, and commitBatch rolls back by itself when COMMIT
    // fails. A RELEASE that throws leaves `done_` false, so the destructor still undoes the
    // change.
    done_ = true;
    database_.commitBatch();
}

std::uint64_t Transaction::commitGrouped() {
    // Inside an open transaction a release only merges the savepoint into it; the change is not
    // durable until the batch's COMMIT.
    database_.execute("RELEASE change");
    done_ = true;
    return database_.openBatch_;
}

} // namespace server
