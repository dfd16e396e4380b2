/*
 * Checks that login tokens are kept per server, survive a reload from disk and stay apart between
 * session ids. A store writes to the preferences on the device or, where a test passes one, to a
 * backend in memory whose strings can be inspected. The rest covers stored text that cannot be
 * read and the variant that answers with one forced token.
 */
#include "online/session/login_token_store.h"

#include <filesystem>

#include <gmock/gmock.h>

#include "online/session/initializer.h"
#include "platform/engine/system/application.h"
#include "platform/engine/system/preference_store.h"
#include "toolkit/support/toolkit_test.h"

namespace online {
namespace {

namespace fs = std::filesystem;

class LoginTokenStoreTest : public ToolkitTest {};

// The same strings that tokenKey() gives for the production and the local URL.
const LoginTokenDictKey production{"PRODUCTION-SERVER"}, local{"localhost:8080"};

TEST_F(LoginTokenStoreTest, KeepsEveryServersTokenInAFileOnlyItsOwnerCanRead) {
    const fs::path folder = fs::path(Application::persistentDataPath()) / "player";
    // The folder is switched before the first store is made, so the tokens land in the file
    // checked below.
    Application::setDataFolder(folder.string());
    const Guid first = Guid::NewGuid(), second = Guid::NewGuid();
    {
        LoginTokenStore store(None);
        store.set(production, first);
        store.set(local, second);
    }
    const fs::path file = folder / "preferences";
    ASSERT_TRUE(fs::exists(file)) << "a token is saved at once";
    // Masking leaves the nine permission bits: 0600 for the file and 0700 for its folder, so group
    // and others get nothing.
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);

    // Replaces the preferences in memory with ones read from the file, so the tokens found next
    // come from disk.
    kestrum::preferences() = kestrum::PreferenceStore(file.string());
    LoginTokenStore reread(None);
    EXPECT_EQ(reread.get(production), some(first));
    EXPECT_EQ(reread.get(local), some(second));
    reread.remove(local);
    EXPECT_EQ(LoginTokenStore(None).get(local), None);
    EXPECT_EQ(LoginTokenStore(None).get(production), some(first)) << "other servers' tokens stay";
}

TEST_F(LoginTokenStoreTest, ASessionIdKeepsItsOwnTokens) {
    EXPECT_EQ(LoginTokenStore::prefKey(None), "login-tokens");
    EXPECT_EQ(LoginTokenStore::prefKey(some(std::string("a"))), "login-tokens-a");
    const auto backend = std::make_shared<InMemoryDevicePrefsBackend>();
    // Both stores share one backend, so only the session id in the key keeps their tokens apart.
    LoginTokenStore a(some(std::string("a")), backend), b(some(std::string("b")), backend);
    a.set(local, Guid::NewGuid());
    EXPECT_EQ(b.get(local), None);
    EXPECT_TRUE(backend->strings.contains("login-tokens-a"));

    // The first occurrence wins, a flag with no value after it gives None, and the name is
    // case-sensitive.
    const std::pair<std::vector<std::string>, Option<std::string>> lines[] = {
        {{"stravelle", "-sessionId", "a"}, some(std::string("a"))},
        {{"stravelle", "-sessionId", "a", "-sessionId", "b"}, some(std::string("a"))},
        {{"stravelle", "-sessionId"}, None},
        {{"-sessionId"}, None},
        {{"stravelle", "-sessionid", "a"}, None},
    };
    for (const auto& [line, expected] : lines) {
        Application::flags().commandLine = line;
        EXPECT_EQ(GlobalSession::getCommandLineArgument(GlobalSession::ARGUMENT_SESSION_ID), expected);
    }
}

TEST_F(LoginTokenStoreTest, UnreadableTokensReadAsNoneWithoutShowingTheStoredText) {
    const auto backend = std::make_shared<InMemoryDevicePrefsBackend>();
    backend->strings["login-tokens"] = "_bm90LWEtZGljdGlvbmFyeS1zZWNyZXQ";
    LoginTokenStore store(None, backend);
    EXPECT_EQ(store.get(local), None);
    const auto warnings = takeWarnings();
    // One warning tells of the failure, and it must not hold the start of the stored text, since
    // that text could contain tokens.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_THAT(warnings[0], testing::Not(testing::HasSubstr("bm90")));
}

TEST_F(LoginTokenStoreTest, AForcedTokenIsEveryServersAndNeverChanges) {
    const Guid forced = Guid::NewGuid();
    ForcedLoginTokenStore store(forced);
    // Neither call has an effect: setting does not replace the forced token and removing does not
    // take it away, for either key.
    store.set(local, Guid::NewGuid());
    store.remove(production);
    EXPECT_EQ(store.get(local), some(forced));
    EXPECT_EQ(store.get(production), some(forced));
}

} // namespace
} // namespace online
