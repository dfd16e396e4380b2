#pragma once

#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>

#include "server/base.h"

struct sqlite3;
struct sqlite3_stmt;

namespace server {

/// A fault of the database: the file cannot be opened, a statement is wrong, the disk is full.
QEL_EXCEPTION(DatabaseException);

class Database;

/// One prepared statement; every value goes through a bound parameter, never into the SQL text.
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

    std::string text(int column) const;
    std::int64_t integer(int column) const;
    double real(int column) const;
    std::vector<std::uint8_t> blob(int column) const;
    bool isNull(int column) const;

private:
    Database& database_;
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

    /// Runs SQL without parameters (schema and pragmas).
    void execute(std::string_view sql);

    /// Brings the tables of one part of the file (its name is `part`) to the version `steps.size()`: step i takes
    /// them from version i to i + 1. Every step and the new version commit together. Throws `DatabaseException` for
    /// a file that a newer server wrote, which this one would misread. Like every use, not for two threads at once.
    void migrate(std::string_view part, std::span<const std::string_view> steps);
    /// The version of a part's tables; 0 for a file written before versions were kept.
    std::uint32_t schemaVersion(std::string_view part);

    std::mutex& mutex() { return mutex_; }
    sqlite3* handle() const { return db_; }

    [[noreturn]] void fail(std::string_view what) const;

private:
    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

/// Commits at `commit`, rolls back when left without it.
class Transaction {
public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

private:
    Database& database_;
    bool done_ = false;
};

} // namespace server
