/*
 * Checks that a data folder written by the first release is read and brought up to date, and that
 * files at a newer or unknown version are refused. For the first, the helpers swap the server's
 * database for a kept SQL dump during a restart, add a login token known here and log in with it.
 * The refusals use small databases made by hand.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "core/fields/assets_folder.h"
#include "server/friends/friend_store.h"
#include "server/store/accounts.h"
#include "server/store/database.h"
#include "server/support/server_fixture.h"

namespace server::testing {
namespace {

namespace fs = std::filesystem;

// Has to be the id of the player in the kept dump: the added login token points to it, and
// loginToFirstRelease compares the login with it.
const std::string fixtureUser = "b7c934e5-d0ac-4541-9699-fcc1ba60e98b";
// A login token is a GUID text.
constexpr std::string_view fixtureLoginToken = "5f0c1d2e-3a4b-4c5d-8e6f-7a8b9c0d1e2f";

/// The database of the first release's data folder, which every later one must still read, kept beside the tests.
std::string firstReleaseFolder() {
    const fs::path fixtures = fs::path(locateAssetsFolder()).parent_path() / "tests" / "server" / "fixtures";
    std::ifstream in(fixtures / "data_folder_first_release.sql", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

/// Replaces the server's database with the kept folder of the first release, with a login token of ours and
/// `edit` run on it (say, to take out what an older version did not write).
void writeFirstRelease(const fs::path& file, std::string_view edit = {}) {
    // The -wal and -shm files go too: a log left from the replaced database does not belong to the
    // new file. A name that does not exist is passed over without an error.
    for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(fs::path(file.string() + suffix));
    Database database(file);
    database.execute(firstReleaseFolder());
    // The table keeps only a token's hash, so no token can be read back out of the dump; a row
    // made from a token known here lets the tests log in.
    Statement(database, "INSERT INTO login_tokens (token_hash, user_id) VALUES (?, ?)")
        .bindBlob(1, tokenHash(fixtureLoginToken))
        .bind(2, fixtureUser)
        .run();
    if (!edit.empty()) database.execute(edit);
}

JsonNode loginAsFixture(const ServerFixture& fixture) {
    GameClient client = fixture.client();
    client.loginToken = std::string(fixtureLoginToken);
    return client.login();
}

/// The login of the kept folder's player, once the server has started again on that folder with `edit` run on it.
JsonNode loginToFirstRelease(ServerFixture& fixture, std::string_view edit = {}) {
    const fs::path file = fixture.server->databaseFile();
    fixture.restart([&] { writeFirstRelease(file, edit); });
    const JsonNode login = loginAsFixture(fixture);
    EXPECT_EQ(textAt(login, "userId"), fixtureUser);
    EXPECT_EQ(textAt(login, "state.user.nickname"), "Fixture");
    return login;
}

TEST(StoredFormat, AFolderOfTheFirstReleaseReadsAndIsBroughtToTheCurrentVersion) {
    ServerFixture fixture;
    const JsonNode login = loginToFirstRelease(fixture);
    EXPECT_EQ(integerAt(login, "state.user.softCurrency"), 600);
    EXPECT_EQ(integerAt(login, "state.user.campaignStage"), 1);
    EXPECT_EQ(integerAt(login, "mmr"), 1020);
    EXPECT_EQ(textAt(login, "serverStoredData.s.volume-name"), "loud");
    EXPECT_EQ(integerAt(login, "serverStoredData.i.sens"), 3);

    // The first start has migrated the file. Its versions are read between two runs of the server,
    // and the login afterwards shows that the migrated file opens again.
    fixture.restart([file = fixture.server->databaseFile()] {
        Database database(file);
        EXPECT_EQ(database.schemaVersion("accounts"), 2u);
        EXPECT_EQ(database.schemaVersion("friends"), 1u);
    });
    EXPECT_EQ(textAt(loginAsFixture(fixture), "state.user.nickname"), "Fixture");
}

TEST(StoredFormat, AStateThatAnOlderVersionWroteReadsWithDefaultsForWhatItLacks) {
    ServerFixture fixture;
    const JsonNode login =
        loginToFirstRelease(fixture,
                            "UPDATE accounts SET state = json_remove(state, '$.user.campaignStage', '$.inbox', "
                            "'$.claimedPromoCodes', '$.pendingCampaignStage', '$.skinKinds')");
    EXPECT_EQ(integerAt(login, "state.user.researchTokens"), 13);
    // The dump holds stage 1 here, as the test above reads, so 0 can only be the default for the
    // removed field.
    EXPECT_EQ(integerAt(login, "state.user.campaignStage"), 0);
}

TEST(StoredFormat, AFileThatANewerServerWroteIsNotOpened) {
    DataDir folder;
    fs::create_directories(folder.path());
    Database database(folder.path() / "newer.sqlite");
    database.execute(
        "CREATE TABLE schema_versions (part TEXT PRIMARY KEY, version INTEGER NOT NULL);"
        "INSERT INTO schema_versions VALUES ('accounts', 99), ('friends', 99)");
    // In braces, because Accounts(database) as a statement of its own would declare a variable
    // called database.
    EXPECT_THROW(Accounts{database}, DatabaseException);
    EXPECT_THROW(FriendStore{database}, DatabaseException);
    EXPECT_EQ(database.schemaVersion("accounts"), 99u);
}

TEST(StoredFormat, AStartRefusedForOnePartOfTheFileChangesNoOtherPart) {
    const struct {
        const char* name;
        const char* sql;
    } cases[] = {
        {"the friends' tables at a newer version",
         "CREATE TABLE schema_versions (part TEXT PRIMARY KEY, version INTEGER NOT NULL);"
         "INSERT INTO schema_versions VALUES ('friends', 99)"},
        {"a table of a part whose version was never kept", "CREATE TABLE standings (user_id TEXT)"},
    };
    for (const auto& [name, sql] : cases) {
        DataDir folder;
        fs::create_directories(folder.path());
        const fs::path file = folder.path() / "stravelle.sqlite";
        // The temporary closes the file at the end of this statement, before the server opens it.
        Database(file).execute(sql);
        LocalServerOptions options = quiet();
        options.dataDir = folder.path();
        EXPECT_THROW(LocalServer{options}, InvalidOperationException) << name;
        Database database(file);
        Statement tables(database, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('accounts', 'friendships')");
        tables.step();
        // Neither table may exist, although the accounts' part gave no cause for refusal: one
        // refused part must keep the others from being created.
        EXPECT_EQ(tables.integer(0), 0) << name;
        // A part with no version kept reads as 0.
        EXPECT_EQ(database.schemaVersion("accounts"), 0u) << name;
    }
}

} // namespace
} // namespace server::testing
