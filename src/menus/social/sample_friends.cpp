/*
 * Makes up friends, ratings and a friend service for previews, with no network behind it.
 * `service` gives the manager a factory for `Link`, which holds a queue of incoming messages: the
 * login goes in first, and each answer to a sent message is added at the end. The manager meets
 * them as it pops the queue. The lists depend only on the index and the given time, so the same
 * arguments give the same friends.
 */
#include "menus/social/sample_friends.h"

#include <array>

#include "core/text/letter_case.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/game_config_asset.h"

namespace menus::SampleFriends {
using namespace online;

// The friends are copied out before the message is moved into the queue, as `accepted` points into
// it. Given a message other than a login, the list stays empty and searches find nobody.
Link::Link(IInMsg login) {
    if (const auto* accepted = std::get_if<InMsg::Login>(&login.v)) friends_ = accepted->friends;
    incoming_.push_back(std::move(login));
}

// Answers are only queued here and reach the caller through `tryPopMessage`. A message that is
// neither a friend search nor has a `msgId` gets no answer.
void Link::sendThreadSafe(const IOutMsg& msg) {
    std::visit(
        [&](const auto& sent) {
            using Sent = std::decay_t<decltype(sent)>;
            if constexpr (std::is_same_v<Sent, OutMsg::FindFriend>) {
                incoming_.push_back(IInMsg(InMsg::FindFriendResult{found(sent.nameStartsWith)}));
            } else if constexpr (std::is_same_v<Sent, OutMsg::SearchingForOpenParty>) {
                // This message has a `msgId` too, so its branch must stand before the general one,
                // which would confirm it without the success flag.
                incoming_.push_back(IInMsg(InMsg::ConfirmationWithSuccess{sent.msgId, true}));
            } else if constexpr (requires { sent.msgId; }) {
                incoming_.push_back(IInMsg(InMsg::Confirmation{sent.msgId}));
            }
        },
        msg.v);
}

// Messages leave in the order they were queued. With none waiting, `msg` is cleared, so no earlier
// message is left in it.
bool Link::tryPopMessage(Option<IInMsg>& msg) {
    if (incoming_.empty()) {
        msg = None;
        return false;
    }
    msg = some(incoming_.front());
    incoming_.erase(incoming_.begin());
    return true;
}

ImmutableArray<FindFriendUser> Link::found(const std::string& prefix) const {
    const auto lower = [](std::string_view text) { return qel::lib::utf8::toLowerCase(text); };
    std::vector<FindFriendUser> users;
    for (const auto& f : friends_) {
        // A friend without a name counts as an empty one, which only an empty prefix matches.
        const std::string name = f.friend_.name.isSome() ? f.friend_.name.get() : "";
        if (!lower(name).starts_with(lower(prefix))) continue;
        users.push_back({f.friend_.id, name, f.friend_.level, f.friend_.character, f.friend_.mmr});
        // Adding 1 to the first half of the id makes a user who is not in the friends list, so the
        // results hold both known and unknown people: "bo" finds "Borealis1" and "Borealis1x".
        users.push_back({UserId{QGuid(f.friend_.id.id.mostSigBits + 1, f.friend_.id.id.leastSigBits)}, name + "x",
                         f.friend_.level, f.friend_.character, f.friend_.mmr});
    }
    return ImmutableArray<FindFriendUser>(std::move(users));
}

ImmutableList<FriendWithStatus> friends(int count, UnixTime now) {
    static constexpr std::array<std::string_view, 16> names{"Kestrel", "alice", "Borealis", "Zed",   "mira",  "Ondra",
                                                            "Tamsin",  "Quill", "juniper",  "Rook",  "Sable", "Wren",
                                                            "Ember",   "fox",   "Lumen",    "Vesper"};
    const auto& characters = game::GameConfigAsset::instance()->charactersData.characters;
    std::vector<FriendWithStatus> list;
    for (int i = 0; i < count; ++i) {
        Friend f;
        // Apart in their first bytes, so that their tags differ.
        f.id = UserId{QGuid(0x5a17 + std::int64_t{i} * 0x9e3779b97f4a7, 1000 + i)};
        // Numbers 7, 30, 53 and so on have no name, which shows how the menus treat that. The
        // suffix grows with each round of the 16 names, so none repeats: number 17 is "alice2".
        if (i % 23 != 7) f.name = some(format("{0}{1}", names[static_cast<std::size_t>(i) % names.size()], i / 16 + 1));
        f.level = Level(static_cast<std::uint32_t>((i * 7) % 60));
        // The config must hold at least one character, or the remainder would divide by zero.
        f.character = characters[static_cast<std::size_t>(i) % characters.size()]->guid;
        // Ratings run from 800 to 3199, within the ranges of `rankTable`.
        f.mmr = MMR(800 + (i * 97) % 2400);
        IFriendStatus status;
        switch (i % 8) {
            case 0: status = FriendStatus::InvitationPendingIncoming{}; break;
            case 1: status = FriendStatus::Online{}; break;
            case 2:
                // The time differs from row to row: 77 seconds from now for number 2, 85 for
                // number 10.
                status = FriendStatus::InMatch{UnixTime(now.secondsSinceEpoch + 75 + i), qel::lib::Duration(60000)};
                break;
            case 3: status = FriendStatus::MatchStarting{}; break;
            case 4: status = FriendStatus::InNotTimedMatch{}; break;
            case 5: status = FriendStatus::Offline{}; break;
            case 6: status = FriendStatus::InvitationPendingOutgoing{}; break;
            default: status = FriendStatus::Online{}; break;
        }
        list.push_back({f, status});
    }
    return ImmutableList<FriendWithStatus>(std::move(list));
}

MMRRankTable rankTable() {
    std::vector<URange> ranks;
    // The ranges join without a gap: 0 to 1299, 1300 to 1799, and so on to 2800 to 3299. The first
    // starts at 0 rather than 800, so that lower ratings have a rank too.
    for (std::uint32_t rank = 0; rank < 5; ++rank)
        ranks.emplace_back(rank == 0 ? 0 : 800 + rank * 500, 1299 + rank * 500);
    return {ImmutableList<URange>(std::move(ranks))};
}

std::shared_ptr<FriendServiceManager> service(ImmutableList<FriendWithStatus> friends, UserId you,
                                              Option<PartyState> party) {
    FriendServiceManager::Args args;
    args.yourId = std::move(you);
    InMsg::Login login{std::move(friends), std::move(party)};
    // The factory keeps its own copy of the login, so each call makes a new `Link` with the full
    // friends list and an empty history.
    return FriendServiceManager::create(std::move(args),
                                        [login](const FriendServiceClient::Args&, const IFriendStatusOnline&) {
                                            return std::make_shared<Link>(login);
                                        });
}

} // namespace menus::SampleFriends
