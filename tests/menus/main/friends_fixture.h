/*
 * Replaces the friend service's connection with an in-memory one, so that menu tests can script
 * what arrives and read what was sent. FakeFriends hands the manager a factory that makes
 * FakeFriendLinks; frame queues a message on the newest link and runs the manager's update, and
 * outgoing messages pile up in that link's sent list. Incoming messages are written as JSON and go
 * through the real parser, so a malformed one throws in the test.
 */
#pragma once

#include <stdexcept>

#include "core/json/config.h"
#include "menus/base.h"
#include "online/friends/friend_service_manager.h"

namespace menus::testing {

/// A friend-service connection that the test feeds and reads, in place of the socket.
class FakeFriendLink final : public online::FriendServiceLink {
public:
    void sendThreadSafe(const online::IOutMsg& msg) override { sent.push_back(msg); }
    bool tryPopMessage(Option<online::IInMsg>& msg) override {
        if (incoming.empty()) {
            msg = None;
            return false;
        }
        // Copied out before the erase, which destroys the front element.
        msg = some(incoming.front());
        incoming.erase(incoming.begin());
        return true;
    }
    bool closed() const override { return isClosed; }
    void Dispose() override {}

    template <class M>
    std::vector<M> sentOf() const {
        // Copies in sending order without emptying the list, so counts include everything this
        // link was sent since it was made.
        std::vector<M> found;
        for (const auto& msg : sent)
            if (const M* m = std::get_if<M>(&msg.v)) found.push_back(*m);
        return found;
    }

    std::vector<online::IInMsg> incoming;
    std::vector<online::IOutMsg> sent;
    // Set by a test to act out a lost connection; call frame() afterwards so that the manager can
    // notice.
    bool isClosed = false;
};

/// A friend-service manager of player 1 over fake links; `login` makes it connected and logged in.
struct FakeFriends {
    FakeFriends() {
        online::FriendServiceManager::Args args;
        args.yourId = userId(1);
        manager = online::FriendServiceManager::create(
            args, [this](const online::FriendServiceClient::Args&, const online::IFriendStatusOnline&) {
                // The factory captures this, so a FakeFriends must not be copied or moved. Sharing
                // the link keeps it readable for the test even after the manager lets go of it.
                links.push_back(std::make_shared<FakeFriendLink>());
                return links.back();
            });
    }
    ~FakeFriends() { manager->Dispose(); }

    static online::UserId userId(int n) {
        // The last group has eleven zeros before the number, so n must be a single digit to make a
        // valid id.
        return online::UserId{QGuid::fromStringAllocatingThrowing(format("3a000000-0000-4000-8000-00000000000{0}", n))};
    }
    /// What the party's members play; tests that show them set real ones.
    static inline std::string character = "3c000000-0000-4000-8000-000000000009", weapon = character;

    /// `name` has {0} for the player's number.
    static std::string userJson(int n, std::string_view lobbyState = "notReady", std::string_view name = "p{0}") {
        // The name is a pattern filled in first: "p{0}" with player 2 becomes "p2".
        return format(R"({{"userId": "{0}", "name": "{1}", "level": 3, "lobbyState": "{2}", "character": "{3}",
                         "startingWeapon": "{4}", "skinParts": []}})",
                      userId(n).asString(), format(name, n), lobbyState, character, weapon);
    }
    /// The first player leads. `modes` is the JSON of the party's game modes.
    static std::string partyJson(std::initializer_list<int> players,
                                 std::string_view modes = R"({"type": "team", "modes": ["harvest"]})",
                                 bool open = false, bool ranked = false, std::string_view name = "p{0}") {
        std::string users = "[";
        // A size above 1 means that a user already follows the opening bracket, so a comma is due.
        // The closing bracket stands in the format below.
        for (const int n : players) users += (users.size() > 1 ? "," : "") + userJson(n, "notReady", name);
        return format(
            R"({{"gameModes": {0}, "users": {1}], "openParty": {2}, "matchmakingSettings": {{"pvpMode": {3}}}}})",
            modes, users, open ? "true" : "false", ranked ? "true" : "false");
    }
    static online::IInMsg message(std::string_view type, const std::string& data) {
        // The data goes in unquoted, so it must already be JSON text, such as "{}" or "null".
        return Config::parseJson(format(R"({{"type": "{0}", "data": {1}}})", type, data))
            .rightOrThrow()
            .eitherAs(online::InMsg::parser())
            .rightOrThrow();
    }

    // Needs at least one link. After a reconnect this is the new one, and messages sent earlier
    // stay on the older link.
    FakeFriendLink& link() { return *links.back(); }
    void frame(Option<online::IInMsg> msg = None) {
        // Queued before the update, so the same call delivers it.
        if (msg.isSome()) link().incoming.push_back(msg.get());
        manager->update();
    }
    void login(const std::string& party = "null") {
        // The text "null" means no party. A test may log in again to put the player in another
        // party.
        frame(some(message("login", format(R"({{"friends": [], "maybeParty": {0}}})", party))));
    }
    /// Confirms the last request sent.
    void confirm(const online::MsgId& id) {
        // The id has to come from a message that was sent, for example sentOf<M>()[0].msgId.
        frame(some(message("msg-conf", format(R"({{"msgId": "{0}"}})", id.asString()))));
    }

    std::vector<std::shared_ptr<FakeFriendLink>> links;
    std::shared_ptr<online::FriendServiceManager> manager;
};

} // namespace menus::testing
