#pragma once

#include <memory>

#include "menus/base.h"
#include "online/friends/friend_service_manager.h"
#include "online/records/config/server_game_config.h"

// Friends lists made up for the menus' previews and benchmarks, served by a friend service that answers at once.
namespace menus::SampleFriends {
using namespace online;

/// `count` friends of every status, with the game's characters and made-up names.
ImmutableList<FriendWithStatus> friends(int count, UnixTime now = UnixTime::now());

/// Five ranks of 500 points from 800, as the samples' ratings run.
MMRRankTable rankTable();

/// A manager that logs in with `friends` (and a party of `party` when given) on its first update, and confirms every
/// request it is sent. Update it once a frame.
std::shared_ptr<FriendServiceManager> service(ImmutableList<FriendWithStatus> friends, UserId you,
                                              Option<PartyState> party = None);

} // namespace menus::SampleFriends
