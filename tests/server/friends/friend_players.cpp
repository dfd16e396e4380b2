#include "friend_players.h"

#include "core/json/json.h"

namespace server::testing {

LocalServerOptions friendOptions() {
    LocalServerOptions options = quiet();
    options.requiredVersion = std::string(version);
    options.matchmaking.botMatchWait = 300ms;
    // These players log in when the test gets to it and ping not at all: only a hang outlasts these deadlines. A test
    // of a deadline sets its own.
    options.friendLoginSeconds = 3600;
    options.friendIdleSeconds = some(3600);
    return options;
}

std::string msgId(int n) {
    std::string id = std::to_string(n);
    return std::string(22 - id.size(), 'A') + id;
}

std::string typeOf(const JsonNode& message) {
    const JsonObject* object = message.asObject();
    const JsonNode* type = object ? object->find("type") : nullptr;
    if (type && type->asText()) return *type->asText();
    if (object && object->find("error")) return "error";
    return message.isNull() ? "(nothing)" : "(other)";
}

Player::Player(const ServerFixture& fixture, std::string_view nickname)
    : fixture(fixture), game(fixture.client()), name(nickname) {
    game.login();
    EXPECT_EQ(game.action("set-nickname", {{"nickname", std::string(nickname)}}).body, "\"OK\"");
    id = game.userId;
}

JsonNode Player::connect() {
    authenticate();
    return expect("login");
}

void Player::authenticate() {
    line = std::make_unique<LineClient>("localhost", fixture.server->friendPort(), fixture.server->caFile());
    line->send("auth", authentication());
}

JsonObject Player::authentication() const {
    return {{"sessionToken", game.sessionToken},
            {"status", "online"},
            {"gameVersion", std::string(version)},
            {"clientPlatform", "devel"}};
}

void Player::send(std::string_view type, JsonObject data) { ASSERT_TRUE(line->send(type, std::move(data))); }

JsonNode Player::next() { return line->readMessage(patience); }

JsonNode Player::expect(std::string_view type) {
    const JsonNode message = next();
    EXPECT_EQ(typeOf(message), type);
    const JsonObject* object = message.asObject();
    const JsonNode* data = object ? object->find("data") : nullptr;
    return data ? *data : JsonNode();
}

void Player::expectConfirmation(int n) { EXPECT_EQ(textAt(expect("msg-conf"), "msgId"), msgId(n)); }

JsonNode Player::invite(Player& guest, int n) {
    send("invite-to-party", {{"msgId", msgId(n)}, {"userId", guest.id}});
    expectConfirmation(n);
    return guest.expect("invited-to-party");
}

void Player::accept(const Player& inviter, JsonNode regions) {
    send("accept-party-invitation", {{"from", inviter.id}, {"regions", std::move(regions)}});
}

void Player::expectQuiet(std::chrono::milliseconds wait) {
    const JsonNode message = line->readMessage(wait);
    EXPECT_TRUE(message.isNull()) << Json::Serialize(message);
}

const JsonList& listAt(const JsonNode& node, std::string_view path) { return *at(node, path).asList(); }

void joinParty(Player& leader, Player& guest, bool first) {
    leader.invite(guest, 3);
    guest.accept(leader);
    guest.expect("you-joined-party");
    leader.expect(first ? "party-created-from-your-invite" : "user-joined-party");
}

void befriend(Player& a, Player& b) {
    a.send("send-friend-req", {{"msgId", msgId(1)}, {"to", b.id}});
    a.expectConfirmation(1);
    b.expect("req-incoming");
    b.send("accept-friend-req", {{"msgId", msgId(2)}, {"from", a.id}});
    b.expectConfirmation(2);
    b.expect("friendship-established");
    a.expect("friendship-established");
}

} // namespace server::testing
