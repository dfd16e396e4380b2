/*
 * Takes a match from its last event to the closed finish screen, and turns a checksum mismatch
 * into a written report. When the match ends, the local player's result is worked out, a finish
 * screen is built if there is one, and the exit is wired through two signals: the exit promise and
 * the shutdown subject. The future that tells other code that the screen is closed needs both. The
 * exit handler sends the shutdown first and completes the promise after the shade has faded in.
 * Desync reports are put together as text, then go to a file or, failing that, to the log.
 */
#include <algorithm>
#include <fstream>

#include "game/entry/main_entry_point.h"
#include "game/match/controller/game_controller.h"
#include "game/match/hud/match_hud.h"
#include "game/match/hud/match_windows.h"
#include "game/match/hud/team_scores.h"
#include "game/match/loading/map_loading_controller.h"
#include "game/match/session/corvex_client.h"
#include "game/match/session/detrix_runner.h"
#include "game/match/session/detrix_stats.h"
#include "game/match/session/match_channel.h"
#include "game/match/session/replay_recorder.h"
#include "game/networking/corvex/corvex_catalogue.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "platform/relay/client/relay_client.h"
#include "progression/data/assets/character_data_asset.h"
#include "progression/data/assets/weapon_data_asset.h"
#include "reactive/log/log.h"
#include "sim/data/assets/character_data.h"
#include "sim/data/assets/weapon_data.h"
#include "sim/data/match/server_game_data.h"
#include "sim/state/entities/character.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/systems/detrix_game.h"
#include "sim/systems/flow/checksum_systems.h"
#include "toolkit/async/async.h"
#include "toolkit/reporting/error_reporter.h"

namespace game {
namespace {

/// The frame of `tick`, else the nearest (the first of equally near ones); null without frames.
const Frame* frameNearest(std::span<const Frame* const> frames, std::int32_t tick, bool& exact) {
    // The strict comparison keeps the earlier of two equally distant frames: for tick 10 with
    // frames 8 and 12, both 2 away, 8 stays. An exact hit ends the scan at once, and null entries
    // are skipped.
    const Frame* nearest = nullptr;
    exact = false;
    for (const Frame* frame : frames) {
        if (!frame) continue;
        if (frame->Number() == tick) {
            exact = true;
            return frame;
        }
        if (!nearest || std::abs(frame->Number() - tick) < std::abs(nearest->Number() - tick)) nearest = frame;
    }
    return nearest;
}

/// Who the client of a checksum entry is, by its relay number and the user id that it published; "???" when that is
/// not known.
std::string clientName(std::uint8_t client) {
    const corvex::RelayClient* relay = CorvexClient::current();
    if (!relay || !relay->inRoom()) return "???";
    const auto userId = CorvexLogic::findBySenderId(*relay, client);
    if (!userId) return "???";
    return QELDetrixGame::playerName(userId.get()).getOrElse("???");
}

} // namespace

// Completes once the shutdown was signalled and the exit was clicked. The click is listened to
// from within the shutdown listener, so a click that comes first waits in its future until the
// shutdown arrives. Completion also disposes the tracker, which drops the other end-of-match
// subscriptions.
Future<Unit> finishScreenClosed(const Observable<Unit>& shutdown, const Future<Unit>& exitClicked,
                                const std::shared_ptr<DisposableTracker>& tracker) {
    Promise<Unit> closed;
    const auto future = Future<Unit>::async(closed);
    // Registered first, so that it runs before the listeners that the future is handed to.
    future.onComplete([tracker](const Unit&) {
        // Resets the time scale here as well as in the exit handler, since the match may close
        // without a click on a finish screen.
        Time::setTimeScale(1);
        tracker->Dispose();
    });
    shutdown.subscribeForOneEvent(*tracker, [exitClicked, closed](const Unit&) {
        exitClicked.onComplete([closed](const Unit&) { closed.tryComplete(Unit()); });
    });
    return future;
}

// Makes one row per character of the frame, bots included. Level, rating, skins, weapon and frame
// come from the server data; a character without an entry there keeps the row's defaults for them.
std::vector<VictoryMatchPlayerData> victoryRows(const Frame& f, QGuid localUser) {
    std::vector<VictoryMatchPlayerData> rows;
    const IServerGameData& match = f.serverGameData();
    for (const Character& character : f.GetAllCharacters()) {
        const auto& stats = character.stats(f);
        VictoryMatchPlayerData row;
        row.teamPoints = stats.teamPointsUInt();
        row.kills = stats.kills;
        row.deaths = stats.deaths;
        const RuntimePlayer* player = character.getPlayerData(f);
        row.isLocal = player && player->userId == localUser;
        row.isBot = character.isBot();
        row.team = character.team;
        row.name = character.name(f);
        row.characterData = GetKestrumAsset(character.data.asset());
        if (const ServerCharacterData* entry = match.tryCharacter(character.type.id)) {
            // A bot's visible level is its difficulty, which is unset (`noBotDifficulty`) for most.
            row.level = Level(static_cast<std::uint32_t>(std::max(entry->userVisibleLevel(), 0)));
            row.mmrOpt = some(entry->mmr);
            row.skinItems = entry->skinnedCharacter.skinItems;
            row.weapon = GetKestrumAsset(entry->startingWeapon.asset());
            row.frameIndex = entry->pastSeasonFrame;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Appends to `builder` and keeps what it already holds, so a caller can write its own heading
// first, as desyncReport does.
void GameController::dumpFullFrame(std::string& builder, const Frame& f) {
    builder += "Frame[\n";
    builder += format("  number: {0}\n", f.Number());
    builder += format("  game number: {0}\n", f.NumberGame());
    builder += format("  is predicted: {0}\n", !f.IsVerified() ? "True" : "False");
    builder += format("  is verified: {0}\n", f.IsVerified() ? "True" : "False");
    // Two dumps "a" and "b" come out on lines of their own, with a comma after the first; without
    // dumps just the brackets remain.
    std::string dumps = "[\n  ";
    for (std::size_t i = 0; i < f.manifoldDumpsBeforeImpulseResolution.size(); ++i) {
        if (i > 0) dumps += ",\n  ";
        dumps += f.manifoldDumpsBeforeImpulseResolution[i];
    }
    dumps += "\n]";
    builder += format("  manifoldDumpsBeforeImpulseResolution: {0}\n", dumps);
    builder += "  dump: " + f.DumpFrame() + "]";
}

// None when there is no persistent data folder; onDesync then sends its report to the log instead.
Option<std::string> GameController::Init::debugPath(std::string_view fileName) {
    const std::string& folder = Application::persistentDataPath();
    if (folder.empty()) return None;
    return some(folder + "/" + std::string(fileName));
}

// Logs the text and, if the view has an error label, shows it on screen. The flag affects just the
// log entry, not the label.
void GameController::Init::onError(std::string_view text, bool reportToErrorTracking) {
    log_.error(vrk::LogEntry::simple(std::string(text), reportToErrorTracking));
    if (const auto& errorText = backing_->errorText) {
        errorText->setText(text);
        errorText->node().setActive(true);
    }
}

// Joins the checksums of the error, the local checksums and a dump of the frame at the failing
// tick, in that order. If there is no frame to dump, the report stops after the local checksums.
std::string desyncReport(const ChecksumError& error, std::span<const Frame* const> frames,
                         std::string_view localChecksums) {
    std::string lines;
    for (std::size_t i = 0; i < error.checksums.size(); ++i) {
        const auto& entry = error.checksums[i];
        if (i > 0) lines += "\n";
        lines += format("idx: {0}, player: [{1}] {2}, checksum: {3}", i, entry.client, clientName(entry.client),
                        entry.checksum);
    }
    std::string report = format("Desync at tick {0}. Checksums:\n{1}\n\n", error.tick, lines);
    report += format("Local checksums:\n{0}\n\n", localChecksums);
    bool exact = false;
    if (const Frame* frame = frameNearest(frames, error.tick, exact)) {
        // If tick 120 is wanted and 118 is the closest frame, the report first says that 120 was
        // not found and then prints "Frame 118: ".
        if (!exact) {
            report += format("Could not find frame {0}\n", error.tick);
            report += "Printing closest frame\n";
        }
        report += format("Frame {0}: ", frame->Number());
        GameController::dumpFullFrame(report, *frame);
        report += "\n";
    }
    return report;
}

// A null collector gives the heading and the closing line with nothing between them.
std::string loggedEntries(const vrk::LogEventCollector* collector) {
    std::string text = "\n\nLogged entries so far:\n";
    if (collector) {
        for (const auto& line : collector->events()) text += line + "\n\n";
    }
    text += "End of logged entries.\n";
    return text;
}

void GameController::Init::onDesync(DetrixGame&, const ChecksumError& error, std::span<const Frame* const> frames) {
    const Frame* current = game_->Frames().Current;
    std::string report = desyncReport(error, frames, current ? ChecksumSystem::status(*current) : std::string());
    // The name joins the id drawn at construction, the running number and the tick, for example
    // "desync_id7_no0_frame120.txt". The number rises after every report, so a second desync at
    // the same tick does not overwrite the first file.
    const auto path = debugPath(format("desync_id{0}_no{1}_frame{2}.txt", randomId_, desyncNo_, error.tick));
    if (path) {
        // Added once there is a path to write to; without one, the report goes to the log without
        // these entries.
        report += loggedEntries(Initializer::errorCollectorIfMade());
        std::ofstream file(path.get(), std::ios::binary | std::ios::trunc);
        file << report;
        // A file that could not be opened leaves the stream in a failed state, and the whole
        // report is then logged instead.
        if (file) {
            onError(format("Desync error, wrote log to {0}", path.get()), false);
        } else {
            onError(
                format("Desync error, could not write log to filesystem, reporting to default logger.\n\n{0}", report),
                false);
        }
    } else {
        onError(format("Desync error, could not write log to filesystem, reporting to default logger.\n\n{0}", report),
                false);
    }
    ++desyncNo_;
}

// Without a local character or its player data, the channel is told that the match ended with no
// result, and no finish screen is built. The exit wiring in the second half runs in those cases
// too, so `onGameFinished` still gets its future.
void GameController::Init::onMatchEnd(const EventMatchEnded& event, DetrixGame& game) {
    if (&game != game_) return;
    log_.debug("onMatchEnd");
    const Frame* current = game.Frames().Current;
    if (log_.isDebug()) {
        const Frame* verified = game.Frames().Verified;
        log_.debug(format("{0} frame event = {1} / verified = {2}", "onMatchEnd", event.frameNo,
                          verified ? verified->Number() : -1) +
                   format(" / current = {0} / current IsVerified = {1}", current ? current->Number() : -1,
                          current && current->IsVerified()));
    }
    const MatchResults results = event.matchResults;
    const Character* character = current ? current->findCharacterById(localPlayerId_) : nullptr;
    if (!character) {
        log_.error(format("Unable to get {0} from {1}", "Character", "localPlayer"));
        MatchChannel::ended(None);
    } else if (!character->getPlayerData(*current)) {
        log_.error(format("Unable to get {0} from {1}", "RuntimePlayer", "localDetrixCharacter"));
        MatchChannel::ended(None);
    } else {
        const GameMode mode = serverData_->gameMode();
        const auto result =
            localMatchResult(GameModeExts::isTeamBased(mode), results, localPlayerId_,
                             !GameModeExts::isTeamBased(mode) && FrameExts::wonWithoutTeams(*current, localPlayerId_));
        if (log_.isDebug()) log_.debug(format("Local result: {0}", result));
        MatchChannel::ended(some(result));
        dailyQuestHandler_->onMatchEndQuests(result == MatchFinished::WinStatus::Won, mode,
                                             UpgradableGuid(CharacterDataLink(character->data.asset())));
        const bool teamBased = GameModeExts::isTeamBased(mode);
        const bool botIcons = matchSettings_.showBotIcons || ServerGameDataExts::showBotIcons(*serverData_);
        const auto icons = matchSettings_.getIconForRank;
        const auto rankIcon = [icons](const MMR& mmr) { return icons ? (*icons)(mmr) : Handle<Sprite>(); };
        const Handle<MatchHudParts> parts = backing_->node().getComponent<MatchHudParts>();
        const Handle<OldFinishedGameWindow> finishWindow = parts ? parts->finishGameWindow : nullptr;
        if (finishWindow) finishWindow->node().setActive(false);
        if (backing_->victoryScreen) backing_->victoryScreen->node().setActive(false);
        // One player alone, or the tutorial, gets the small finish window; everyone else the victory screen.
        if (serverData_->useSinglePlayerUI() && finishWindow && playerController_) {
            const auto rows = playersDataOf(*current, *playerController_, some(event.matchResultsForKestrum), mode);
            finishWindow_ = std::make_unique<OldFinishedGameWindow::Init>(
                finishWindow, teamBased, rows, character, matchSettings_.isTestMode, result,
                FrameExts::teamScore(*current, Team::A), FrameExts::teamScore(*current, Team::B), mode, rankIcon,
                matchSettings_.showLevels, true, botIcons);
        } else if (backing_->victoryScreen) {
            auto rows = victoryRows(*current, localPlayerId_);
            // Sorting has to come before the rows are moved into the screen.
            sortVictoryRows(rows, teamBased);
            victory_ = std::make_unique<VictoryScreen::Init>(
                backing_->victoryScreen, teamBased, std::move(rows), character->team, matchSettings_.isTestMode, result,
                FrameExts::teamScore(*current, Team::A), FrameExts::teamScore(*current, Team::B), mode,
                [rankIcon](MMR mmr) { return rankIcon(mmr); }, matchSettings_.showLevels, gameConfigAsset_, botIcons);
        }
        // Leaving Screen::Game also turns playerInputEnabled_ false, which gives the system's
        // cursor back for the finish screen.
        screen_.setValue(Screen::Victory);
    }

    // The exit from the finish screen, then the shade faded in over it, under which the menu comes up; without a
    // screen, a frame after the match end.
    const auto matchEndTracker = std::make_shared<DisposableTracker>();
    // The member is a weak handle, which the destructor locks; the listener in finishScreenClosed
    // is what keeps the tracker alive.
    matchEndTracker_ = matchEndTracker;
    Promise<Unit> exitClicked;
    const auto exitClickedFuture = Future<Unit>::async(exitClicked);
    // What the game-finished callback below says the exit waits for before the shade comes over the loading view.
    const auto mayLeave = std::make_shared<Future<Unit>>(Future<Unit>::successful(Unit()));
    // The result is known since the match ended: the slowing steps after it only show the end, and a player who
    // leaves during them need not wait for them to run out.
    const auto onExit = [this, exitClicked, mayLeave](auto* screen) {
        return [this, screen, exitClicked, mayLeave](const Unit&) {
            screen->hideExitGameAndShowLoading();
            Time::setTimeScale(1);
            // Copied out so that the callback below does not need `this`, which may be gone when
            // mayLeave completes.
            const Handle<ExitShade> shade = backing_->exitShade;
            shutdownSimulation();
            // The loading view shows while the match's report travels: under the shade it would be a dark screen.
            mayLeave->onComplete([shade, exitClicked](const Unit&) {
                // Looked up when the callback runs, not when it is made: if the shade is gone by
                // then, the exit completes on the next frame without a fade.
                if (auto* live = shade.get()) {
                    (void)live->fadeIn([exitClicked] { exitClicked.tryComplete(Unit()); });
                } else {
                    vrk::ASync::NextFrame([exitClicked] { exitClicked.tryComplete(Unit()); });
                }
            });
        };
    };
    if (finishWindow_) {
        finishWindow_->exitGame().subscribeForOneEvent(*matchEndTracker, onExit(finishWindow_.get()));
    } else if (victory_) {
        victory_->exitGame().subscribeForOneEvent(*matchEndTracker, onExit(victory_.get()));
    } else {
        // No exit handler is wired on this path, so nothing else completes the promise and plain
        // `complete` is enough. The closed future still waits for the shutdown signal.
        vrk::ASync::NextFrame([exitClicked] { exitClicked.complete(Unit()); });
    }

    if (log_.isDebug()) {
        shutdownDetrixSubject_.subscribe(
            *matchEndTracker, [](const Unit&) { vrk::Log::d().debug(format("{0} invoked", "shutdownDetrixSubject")); });
        exitClickedFuture.onComplete([](const Unit&) { vrk::Log::d().debug("exitGameClicked"); });
    }
    const auto closed = finishScreenClosed(shutdownDetrixSubject_, exitClickedFuture, matchEndTracker);
    // Before the listeners that it is handed to, which make the menu's pictures.
    closed.onComplete([backing = backing_](const Unit&) {
        // Uses its own copy of the handle and checks it, because closing can come after this
        // controller and its view are gone.
        if (backing) backing->closeFight();
    });
    if (replayType_.isC()) replayType_.unsafeGetC()->onMatchEnd(game);
    // Writes into the shared cell, so the exit handler made earlier waits for this future when the
    // click comes.
    if (matchSettings_.onGameFinished) *mayLeave = (*matchSettings_.onGameFinished)(results, closed);
}

void GameController::Init::shutdownSimulation() {
    // The exchange lets the first call through and turns later ones into no-ops. Cleaning up
    // precedes the push, so listeners of the subject run after the clean-up.
    if (std::exchange(simulationShutDown_, true)) return;
    MainEntryPoint::cleanUpAfterMatch();
    shutdownDetrixSubject_.push(Unit());
}

} // namespace game
