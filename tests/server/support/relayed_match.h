#pragma once

#include <memory>

#include "platform/relay/region.h"
#include "server/support/recorded_match.h"

namespace server::testing {

/// A player of a matched online match that plays it through a real relay as a device does: a relay client of its own,
/// in the room that its matched message names, and the game stepped in real time, with the moves
/// that `recordMatch` chooses for `moves`.
class RelayedPlayer {
public:
    /// Connects to `relay` and enters the room, asking for one of `maxPlayers`, as a device asks for one of two;
    /// throws with the relay's reason when it refuses the room.
    RelayedPlayer(const Joined& player, const corvex::Endpoint& relay, std::uint32_t moves,
                  std::uint8_t maxPlayers = 2);
    ~RelayedPlayer();

    /// Services the relay client and steps the match, once it plays.
    void update();
    bool inRoom() const;
    /// Takes its seat in the match.
    void play();
    /// The match ended, and the second after its end was stepped too, as the game shows the end.
    bool ended() const;
    /// What its client reports: its recording of the match's inputs and the results of its end.
    RecordedMatch recording() const;
    /// Says goodbye to the relay, which closes the room once nobody is in it.
    void leave();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Updates every one of `players` until `done`; throws when it does not come true in a time that even a loaded machine
/// does not need.
void updateUntil(const std::vector<RelayedPlayer*>& players, const std::function<bool()>& done);

class GameClient;
struct Reply;

/// The reply to the report of `played` by `game`'s player, whose matched message was `matched`, once the relay has
/// told the server of all of it: the relay tells of a match at most once a second, and the report is sent again while
/// the server answers 503, as a client sends it again later.
Reply reportOnceWitnessed(GameClient& game, const JsonNode& matched, const RecordedMatch& played);

} // namespace server::testing
