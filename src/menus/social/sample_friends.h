#pragma once

#include <memory>
#include <vector>

#include "menus/base.h"
#include "online/friends/friend_service_manager.h"
#include "online/records/config/server_game_config.h"

// Friends lists made up for the menus' previews and benchmarks, served by a friend service that answers at once.
namespace menus::SampleFriends {
using namespace online;

/// A friend service that logs in with the message it is given and answers at once: a search with every friend of
/// that login whose name starts so, case aside, each with a stranger of the same name and an "x" after it; a search
/// for an open party with its success; any other request with its confirmation.
class Link : public FriendServiceLink {
public:
    explicit Link(IInMsg login);
    explicit Link(InMsg::Login login) : Link(IInMsg(std::move(login))) {}

    void sendThreadSafe(const IOutMsg& msg) override;
    bool tryPopMessage(Option<IInMsg>& msg) override;
    bool closed() const override { return false; }
    void Dispose() override {}

private:
    ImmutableArray<FindFriendUser> found(const std::string& prefix) const;

    ImmutableList<FriendWithStatus> friends_;
    std::vector<IInMsg> incoming_;
};

/// `count` friends of every status, with the game's characters and made-up names.
ImmutableList<FriendWithStatus> friends(int count, UnixTime now = UnixTime::now());

/// Five ranks of 500 points from 800, as the samples' ratings run.
MMRRankTable rankTable();

/// A manager that logs in with `friends` (and a party of `party` when given) on its first update, and confirms every
/// request it is sent. Update it once a frame.
std::shared_ptr<FriendServiceManager> service(ImmutableList<FriendWithStatus> friends, UserId you,
                                              Option<PartyState> party = None);

} // namespace menus::SampleFriends
