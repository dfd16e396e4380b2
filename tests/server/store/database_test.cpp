#include "server/store/database.h"

#include <set>
#include <thread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

/// A database with one table of numbers, and a second connection to the same file that sees only what is committed.
class GroupedCommits : public ::testing::Test {
protected:
    DataDir folder;
    std::filesystem::path file = (std::filesystem::create_directories(folder.path()), folder.path() / "grouped.sqlite");
    Database database{file};
    Database reader{file};

    void SetUp() override { database.execute("CREATE TABLE numbers (n INTEGER PRIMARY KEY)"); }

    void insert(std::int64_t n) { Statement(database, "INSERT INTO numbers (n) VALUES (?)").bind(1, n).run(); }
    // Each inserts `n` as one change of its own, under the database's lock that the caller holds.
    /// Kept in the batch being gathered, which it gives.
    std::uint64_t insertGrouped(std::int64_t n) {
        Transaction change(database);
        insert(n);
        return change.commitGrouped();
    }
    /// Committed with its batch before it returns.
    void insertCommitted(std::int64_t n) {
        Transaction change(database);
        insert(n);
        change.commit();
    }
    /// Ended without a commit, as a refused request's change is.
    void insertRefused(std::int64_t n) {
        const Transaction change(database);
        insert(n);
    }

    /// The numbers that the other connection reads.
    std::set<std::int64_t> committed() {
        Statement query(reader, "SELECT n FROM numbers");
        std::set<std::int64_t> numbers;
        while (query.step()) numbers.insert(query.integer(0));
        return numbers;
    }
};

TEST_F(GroupedCommits, ConcurrentChangesShareCommitsAndEachIsCommittedWhenItsWaitEnds) {
    constexpr int threads = 16, perThread = 40;
    std::mutex seenMutex;
    std::set<std::uint64_t> batches;
    int unseen = 0;
    std::vector<std::thread> writers;
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([&, t] {
            for (int i = 0; i < perThread; ++i) {
                const std::int64_t n = t * perThread + i;
                std::uint64_t batch = 0;
                {
                    const std::lock_guard lock(database.mutex());
                    batch = insertGrouped(n);
                }
                database.awaitCommit(batch);
                Database own(file);
                Statement query(own, "SELECT COUNT(*) FROM numbers WHERE n = ?");
                query.bind(1, n).step();
                const std::lock_guard lock(seenMutex);
                batches.insert(batch);
                unseen += query.integer(0) == 1 ? 0 : 1;
            }
        });
    }
    for (std::thread& writer : writers) writer.join();
    EXPECT_EQ(unseen, 0);
    EXPECT_EQ(committed().size(), std::size_t(threads * perThread));
    EXPECT_LT(batches.size(), std::size_t(threads * perThread));
}

TEST_F(GroupedCommits, ARefusedChangeUndoesOnlyItselfAndAnImmediateCommitTakesTheBatchAlong) {
    std::uint64_t batch = 0;
    {
        const std::lock_guard lock(database.mutex());
        batch = insertGrouped(1);
        insertRefused(2);
    }
    EXPECT_TRUE(committed().empty());
    database.awaitCommit(batch);
    EXPECT_EQ(committed(), (std::set<std::int64_t>{1}));

    {
        const std::lock_guard lock(database.mutex());
        batch = insertGrouped(3);
        insertCommitted(4);
    }
    EXPECT_EQ(committed(), (std::set<std::int64_t>{1, 3, 4}));
    database.awaitCommit(batch);

    // A change that began a batch and was refused leaves no transaction open: what follows commits by itself.
    {
        const std::lock_guard lock(database.mutex());
        insertRefused(5);
        EXPECT_TRUE(sqlite3_get_autocommit(database.handle()));
        insert(6);
    }
    EXPECT_EQ(committed(), (std::set<std::int64_t>{1, 3, 4, 6}));
}

TEST_F(GroupedCommits, AFailedCommitIsReportedToEveryWaiterOfItsBatch) {
    // A deferred foreign key fails only at the commit.
    database.execute(
        "PRAGMA foreign_keys=ON; CREATE TABLE owners (id INTEGER PRIMARY KEY);"
        "CREATE TABLE pets (owner INTEGER REFERENCES owners(id) DEFERRABLE INITIALLY DEFERRED)");
    std::uint64_t first = 0, second = 0;
    {
        const std::lock_guard lock(database.mutex());
        first = insertGrouped(7);
        Transaction b(database);
        database.execute("INSERT INTO pets (owner) VALUES (99)");
        second = b.commitGrouped();
    }
    EXPECT_EQ(first, second);
    EXPECT_THROW(database.awaitCommit(first), DatabaseException);
    EXPECT_THROW(database.awaitCommit(second), DatabaseException);
    EXPECT_TRUE(committed().empty());
    // The next batch commits.
    {
        const std::lock_guard lock(database.mutex());
        insertCommitted(8);
    }
    EXPECT_EQ(committed(), (std::set<std::int64_t>{8}));
}

/// How often the connection's compiled statement of `sql` has run; 0 when it holds none.
int runsOf(Database& database, std::string_view sql) {
    for (sqlite3_stmt* statement = sqlite3_next_stmt(database.handle(), nullptr); statement;
         statement = sqlite3_next_stmt(database.handle(), statement))
        if (sql == sqlite3_sql(statement)) return sqlite3_stmt_status(statement, SQLITE_STMTSTATUS_RUN, 0);
    return 0;
}

TEST_F(GroupedCommits, AStatementIsCompiledOnceAndComesBackResetWithoutItsParameters) {
    for (std::int64_t n = 0; n < 50; ++n) insert(n);
    EXPECT_EQ(runsOf(database, "INSERT INTO numbers (n) VALUES (?)"), 50);
    // One that failed is reset as well.
    EXPECT_THROW(insert(7), DatabaseException);
    insert(50);
    EXPECT_EQ(committed().size(), 51u);

    // The same SQL twice at once: each steps on its own.
    Statement outer(database, "SELECT n FROM numbers ORDER BY n");
    Statement inner(database, "SELECT n FROM numbers ORDER BY n");
    ASSERT_TRUE(outer.step());
    ASSERT_TRUE(inner.step() && inner.step());
    EXPECT_EQ(outer.integer(0), 0);
    EXPECT_EQ(inner.integer(0), 1);

    {
        Statement bound(database, "SELECT ?1 IS NULL");
        ASSERT_TRUE(bound.bind(1, 5).step());
        EXPECT_EQ(bound.integer(0), 0);
    }
    Statement again(database, "SELECT ?1 IS NULL");
    ASSERT_TRUE(again.step());
    EXPECT_EQ(again.integer(0), 1);
}

} // namespace
} // namespace server::testing
