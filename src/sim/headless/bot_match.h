#pragma once

#include "sim/maps/game_content.h"
#include "sim/state/fwd.h"

namespace lockstep {
class DeterministicSession;
}

namespace detrix {

class DetrixGame;

struct BotMatchSettings {
    std::string map;
    GameMode mode{};
    std::int32_t seed = 0;
    std::int32_t bots = 8;
    /// After every step, simulate this many steps again; a difference is logged as an error.
    std::int32_t rewind = 0;
    /// Each step rewound keeps a frame of its own: ten seconds of them.
    static constexpr std::int32_t mostRewoundSteps = 600;
    /// Steps after which the match goes on in a new game, started from the serialized frame; 0 is never.
    std::int32_t snapshotEvery = 0;
};

struct BotMatchResult {
    bool ended = false;
    std::int32_t ticks = 0;
    std::uint64_t checksum = 0;
    std::int32_t teamAScore = 0, teamBScore = 0, kills = 0;

    QEL_RECORD(BotMatchResult, ended, ticks, checksum, teamAScore, teamBScore, kills)
};

/// A match of bots alone, with no window and no clock. The seed also chooses the characters.
/// Matches share only `content`, so each may run on a thread of its own.
class BotMatch {
public:
    /// Throws `ArgumentException` for an unknown map, a mode that it does not offer, or a number out of range.
    BotMatch(const GameContent& content, BotMatchSettings settings);
    ~BotMatch();

    void step();
    /// The match has ended, or has gone on for so long that it never will.
    bool isOver() const;
    /// Steps until `isOver`.
    BotMatchResult play();

    /// Good until the next step.
    const Frame& frame() const;
    const DetrixGame& game() const { return *game_; }
    BotMatchResult result() const;

private:
    void startGame(std::int32_t tick, Bytes snapshot);
    void resumeFromSnapshot();

    BotMatchSettings settings_;
    RuntimeConfig runtimeConfig_;
    std::shared_ptr<const IServerGameData> description_;
    std::unique_ptr<DetrixGame> game_;
    std::unique_ptr<lockstep::DeterministicSession> session_;
};

/// Every map with each of its modes but the tutorial.
std::vector<std::pair<std::string, GameMode>> playablePairs(const GameContent& content);

/// One line of JSON, with the checksum as hexadecimal text, since readers may hold numbers as doubles.
std::string toJsonLine(const BotMatchResult& result, std::int32_t errors, double seconds);

} // namespace detrix
