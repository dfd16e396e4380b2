#pragma once

#include <chrono>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "server/friends/line_client.h"
#include "server/support/server_fixture.h"

// Players of the friend service, on raw line connections, as its tests drive them.
namespace server::testing {

using namespace std::chrono_literals;

// Long enough for a slow sanitized build; a passing test never waits it out.
inline constexpr auto patience = 20s;
inline constexpr std::size_t maxLine = 262'144;
inline constexpr std::string_view version = "1.0";

/// Quiet options with the version that the players log in with, a short wait for a match against bots, and login and
/// idle deadlines that the players, who never ping, cannot miss.
LocalServerOptions friendOptions();

/// A request id as the client makes them: 22 characters of Base64.
std::string msgId(int n);

/// A message's "type", "error" for an error, or what stands in for a message without one.
std::string typeOf(const JsonNode& message);

/// A logged-in player with a raw line connection to the friend service.
struct Player {
    Player(const ServerFixture& fixture, std::string_view nickname);

    /// Connects and authenticates; the login message.
    JsonNode connect();
    /// Connects and sends the authentication.
    void authenticate();
    JsonObject authentication() const;

    void send(std::string_view type, JsonObject data = {});
    JsonNode next();
    /// The next message, which must be of this type; its "data".
    JsonNode expect(std::string_view type);
    void expectConfirmation(int n);
    /// Invites `guest` to this player's party, confirmed as request `n`; what the guest is told.
    JsonNode invite(Player& guest, int n);
    /// Accepts the invitation of `inviter`, with these pings.
    void accept(const Player& inviter, JsonNode regions = nullptr);
    /// Nothing arrives for a while.
    void expectQuiet(std::chrono::milliseconds wait = 200ms);

    const ServerFixture& fixture;
    GameClient game;
    std::string name;
    std::string id;
    std::unique_ptr<LineClient> line;
};

const JsonList& listAt(const JsonNode& node, std::string_view path);

/// `guest` joins the party of `leader` on an invitation, as its first guest or a later one.
void joinParty(Player& leader, Player& guest, bool first);

void befriend(Player& a, Player& b);

} // namespace server::testing
