#include "server/playback/match_playback.h"

#include <mutex>

#include "platform/lockstep/session/replay/input_provider.h"
#include "sim/maps/game_content.h"
#include "sim/state/events/event_handlers.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"

namespace server {

using namespace detrix;

namespace {

/// The player who heads the standings that the end of a match without teams shows, as its own client would tell.
Option<QGuid> firstPlaceOf(const Frame& f) {
    for (const Character& character : f.GetAllCharacters()) {
        const RuntimePlayer* player = character.getPlayerData(f);
        if (player && FrameExts::wonWithoutTeams(f, player->userId)) return some(player->userId);
    }
    return None;
}

/// Keeps the events of `player` in `game` that its quests count.
template <class Event>
EventHandler hearing(const DetrixGame& game, const QGuid& player, QuestDeeds& deeds) {
    return OnRaisedFromGame<Event>([&game, &player, &deeds](const Event& event, IDeterministicGame& from) {
        if (&from == &game) deeds.heard(event, player);
    });
}

} // namespace

PlayedMatch playMatch(const MatchDescription& description, const ReportedInputs& inputs, const QGuid& player) {
    DeterministicSessionConfig config;
    config.PlayerCount = description.serverGameData->userCount();
    for (const DeterministicTickInputSet& set : inputs.ticks) {
        if (set.playerCount != config.PlayerCount)
            fail<FormatException>("Tick {0} has the inputs of {1} players, the match {2}.", set.tick, set.playerCount,
                                  config.PlayerCount);
    }
    PlayedMatch played{.rate = config.simulationRate};
    const auto callbacks = std::make_shared<DetrixGameCallbacks>();
    // A join that the match refused stays in its frames, unvalidated, until another join of the slot is taken.
    std::vector<bool> refused(std::size_t(config.PlayerCount));
    callbacks->OnSimulateFinished = [&refused](DetrixGame&, const Frame& f) {
        if (!f.IsVerified()) return;
        for (std::int32_t slot = 0; slot < f.PlayerCount() && std::size_t(slot) < refused.size(); ++slot) {
            if (f.GetUnvalidatedPlayerData(slot) && !f.playerDataValidated(slot)) refused[std::size_t(slot)] = true;
        }
    };
    DetrixGame game(callbacks, description.serverGameData, some(description.runtimeConfig));
    SessionArgs args;
    args.mode = DeterministicGameMode::Replay;
    args.config = config;
    args.runtimeConfig = RuntimeConfig::ToByteArray(description.runtimeConfig);
    args.replayProvider = std::make_shared<InputProvider>(config.PlayerCount, inputs.ticks);
    // Nothing shows the match.
    args.keepsPreviousFrame = false;
    DeterministicSession session(game, std::move(args));

    // Handlers hear every game of the process.
    const EventHandler ended =
        OnRaisedFromGame<EventMatchEnded>([&](const EventMatchEnded& event, IDeterministicGame& from) {
            if (&from != &game || played.ended) return;
            played.ended = true;
            played.steps = event.frameNo;
            played.results = event.matchResults;
            // The frame of the event, as the client's end of the match reads it.
            const Frame& f = *game.Frames().Current;
            played.deeds.matchEnded(f, event, player);
            if (!GameModeExts::isTeamBased(played.deeds.mode)) played.firstPlace = firstPlaceOf(f);
        });
    const EventHandler killed = hearing<EventEnemyKilled>(game, player, played.deeds);
    const EventHandler damaged = hearing<EventEnemyDamaged>(game, player, played.deeds);
    const EventHandler held = hearing<EventHarvestTokensHeld>(game, player, played.deeds);
    const EventHandler quest = hearing<EventStandardQuest>(game, player, played.deeds);
    session.join("server", config.PlayerCount);
    session.update(0.0);
    // A second of steps at a time, up to the last input; after the end a step at a time, up to the one whose time
    // has slowed to a stop, where the client shuts the match down: whatever follows is never counted, only paid for.
    while (session.isRunning() && !session.isStalling()) {
        if (!played.ended) {
            session.update(1.0);
            continue;
        }
        if (const Frame* shown = game.Frames().Verified; shown && shown->Global().timescale == FP(0)) break;
        session.update(1.0 / config.simulationRate);
    }
    if (!session.failure().empty()) fail<FormatException>("The match stopped: {0}", session.failure());
    const FrameBase* last = session.verifiedFrame();
    played.lastStep = last ? last->Number() : 0;
    for (std::size_t slot = 0; slot < refused.size(); ++slot) {
        if (refused[slot]) played.refusedJoins.push_back(std::int32_t(slot));
    }
    if (!played.ended) played.steps = played.lastStep;
    session.destroy();
    return played;
}

void requireSimulationAssets(const std::filesystem::path& assetsFolder) {
    static std::mutex mutex;
    const std::lock_guard lock(mutex);
    if (assetLookup::installed()) return;
    // Never destroyed: matches may be played on any thread until the process ends. A static pointer holds them, so
    // that the leak check at exit finds them reachable.
    struct Assets {
        explicit Assets(const std::string& folder) : files(folder), content(files) {}
        AssetFiles files;
        GameContent content;
    };
    static const Assets* const assets = new Assets(assetsFolder.string());
    (void)assets;
}

} // namespace server
