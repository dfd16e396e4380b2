#pragma once

#include <filesystem>
#include <string_view>

#include <gtest/gtest.h>

#include "server/support/server_fixture.h"

namespace server::testing {

/// A test of one player logged in to a server whose content `options` serves from a folder of the test's own.
template <LocalServerOptions (*options)(const std::filesystem::path& folder)>
class ServedPlayer : public ::testing::Test {
protected:
    DataDir contentFolder;
    ServerFixture fixture{options(contentFolder.path())};
    GameClient client = fixture.client();
    /// The reply of the player's first login.
    JsonNode first = client.login();

    /// The reply of `route`, which answers 200.
    JsonNode json(std::string_view route, JsonObject body = {}) {
        const Reply reply = client.action(route, std::move(body));
        EXPECT_EQ(reply.status, 200) << route << ": " << reply.body;
        return reply.json();
    }
    /// The same for a route that answers "OK".
    void expectOk(std::string_view route, JsonObject body = {}) {
        const Reply reply = client.action(route, std::move(body));
        EXPECT_EQ(reply.status, 200) << route << ": " << reply.body;
        EXPECT_EQ(reply.body, "\"OK\"") << route;
    }
};

} // namespace server::testing
