/*
 * Turns a request for a tutorial or the playground into a locally run match. The player's
 * character, its active skin parts, its starting weapon and the map are resolved first. Then the
 * loading screen goes up, and a frame later the match is built and handed to the host with its
 * callbacks. When a tutorial ends, its callback reports the pass to the server, updates the held
 * session and leaves the result in the pending action slot. The playground takes the same path up
 * to the hand-over but makes no such report.
 */
#include "flow/events/event_stream_handling.h"
#include "game/match/session/session_config.h"
#include "online/records/state/game_state.h"
#include "online/session/session.h"
#include "progression/data/assets/map_asset.h"
#include "progression/data/database/kestrum_db.h"
#include "toolkit/async/async.h"

namespace flow {

using namespace ScreenEvents;

namespace {

// The last branch takes every alternative not named above it, so a new kind of run needs its own
// `map` member or a branch here, or it won't compile.
MapGuid mapOf(const TutorialToRun& what) {
    return std::visit(
        [](const auto& run) -> MapGuid {
            using T = std::decay_t<decltype(run)>;
            if constexpr (std::is_same_v<T, PendingAction::RunTutorial>) {
                return run.tutorial->map;
            } else if constexpr (std::is_same_v<T, UnlockGameMode>) {
                return run.tutorial.map;
            } else {
                return run.map;
            }
        },
        what);
}

/// Every bot or none: the first that does not convert gives its error.
template <class Bots>
Either<std::string, std::vector<ServerBotData>> toServerBots(const Bots& bots) {
    using Out = Either<std::string, std::vector<ServerBotData>>;
    std::vector<ServerBotData> converted;
    // An empty list skips the loop and gives a Right with an empty vector, so success doesn't
    // promise that there is a bot.
    for (const auto& bot : bots) {
        auto server = bot.toServer();
        if (server.isLeft()) return Out::Left(server.unsafeGetLeft());
        converted.push_back(server.unsafeGetRight());
    }
    return Out::Right(std::move(converted));
}

/// A finished match that reports nothing and completes at once.
RunServerMatchFinished reportNothing() {
    return [](const MatchResults&) { return Future<Unit>::successful(Unit()); };
}

} // namespace

// The definition goes into a shared object of its own, so the returned action doesn't point into
// the session's config. The flag to report is derived from the starting game mode.
PendingAction::RunTutorial EventStreamHandling::createStartingGameModeTutorial() {
    const GameProgress& progress = session().serverGameConfig().gameProgress;
    return PendingAction::RunTutorial(std::make_shared<const TutorialDefinition>(progress.startingGameModeTutorial),
                                      TutorialsPassed_::toTutorialsPassed(progress.startingGameMode));
}

// Everything that can fail to resolve is looked up before the loading screen is pushed. Each
// failure shows the error screen and returns, so `goOn` only ever sees found assets.
void EventStreamHandling::playTutorial(const TutorialToRun& what) {
    const auto& state = session().gameState();
    const UpgradableGuid characterGuid = state->user()->characterGuid;
    SkinData skin{CharacterDataLink{characterGuid.asString()}, {}};
    for (const QGuid& part : state->getSkinParts(characterGuid)->active) skin.skinItems.push_back(part);

    const MapGuid mapGuid = mapOf(what);
    const auto map = KestrumDB2::FindAsset<MapAsset>(mapGuid.asString());
    if (map.isLeft()) {
        showErrorScreenForUnhandledErrorAndRestartGame(format("Can't initialize: {0}", map.unsafeGetLeft()), false);
        return;
    }
    const auto character = KestrumDB2::FindAsset<CharacterDataAsset>(characterGuid.asString());
    if (character.isLeft()) {
        showErrorScreenForUnhandledErrorAndRestartGame(format("Can't initialize: {0}", character.unsafeGetLeft()),
                                                       false);
        return;
    }
    const auto weapon = state->getStartingWeapon(characterGuid);
    if (weapon.isLeft()) {
        showErrorScreenForUnhandledErrorAndRestartGame(format("Can't initialize: {0}", weapon.unsafeGetLeft()), false);
        return;
    }

    // This may run long after the function has returned, once the slideshow ends. It therefore
    // captures the resolved assets by value and is wrapped because it holds a raw `this`.
    const auto goOn = whileAlive([this, what, map = map.unsafeGetRight(), character = character.unsafeGetRight(),
                                  weapon = weapon.unsafeGetRight(), skin] {
        pushScreen(host_.screen(MenuScreen::Loading));
        // The match is built a frame later, which lets the loading screen just pushed appear
        // before that work starts.
        ASync::NextFrame(whileAlive(
            [this, what, map, character, weapon, skin] { startTutorialMatch(what, map, character, weapon, skin); }));
    });
    const auto* run = std::get_if<PendingAction::RunTutorial>(&what);
    // This is an equality test, not a flag test: a value combining Intro with another flag would
    // start without the slideshow. For the other kinds of run `run` is null, and the match starts
    // at once.
    if (run && run->tutorialsPassed == TutorialsPassed::Intro) {
        host_.playIntroSlideshow().onComplete([goOn](const Unit&) { goOn(); });
    } else {
        goOn();
    }
}

void EventStreamHandling::startTutorialMatch(const TutorialToRun& what, const Handle<MapAsset>& map,
                                             const Handle<CharacterDataAsset>& character,
                                             const Handle<RangedWeaponDataAsset>& weapon, const SkinData& skin) {
    LoggedInSession& s = session();
    const auto& config = s.serverGameConfig();
    const QGuid userId = s.userId().id;
    const std::string nickname = s.playerNickname.value();
    const Level level = s.playerLevel.value();
    const MMR mmr = s.playerMmr.value();
    const ActiveTechnologies technologies =
        activeTechnologiesOf(*character, *s.gameConfig(), *s.gameState(), config.techsCanBeAdditive);
    const RangedWeaponDataLink weaponLink = weapon->link();
    // All three kinds of run, the playground included, are recorded under a fresh random id as
    // GameMode::Tutorial.
    const auto recorder =
        s.createReplayRecorder(ReplayId::random(), map->analyticsName, GameMode::Tutorial, host_.log());

    if (const auto* run = std::get_if<PendingAction::RunTutorial>(&what)) {
        // The teacher is the first enemy bot, and only if the whole list converts. With bots A, B
        // and C it is A; if C fails, or the list is empty, the match starts with no teacher and no
        // error is shown.
        Option<ServerBotData> teacher;
        const auto bots = toServerBots(run->tutorial->enemyBots);
        if (bots.isRight() && !bots.unsafeGetRight().empty()) teacher = some(bots.unsafeGetRight().front());
        const auto local = Local::createTeacherTutorial(map, userId, skin, nickname, level, mmr, weaponLink, teacher,
                                                        recorder, technologies);
        tutorialInit(local, run->tutorialsPassed, None);
    } else if (const auto* unlock = std::get_if<UnlockGameMode>(&what)) {
        const auto playerBots = toServerBots(unlock->tutorial.playerBots);
        // A failure on the player side is carried over into `enemyBots`, so the one check below
        // covers both lists. Past it, both are known to be Right and can be unwrapped.
        const auto enemyBots = playerBots.isLeft() ? playerBots : toServerBots(unlock->tutorial.enemyBots);
        if (enemyBots.isLeft()) {
            showErrorScreenForUnhandledErrorAndRestartGame(
                format("Can't convert team tutorial match bots to detrix data: {0}", enemyBots.unsafeGetLeft()), false);
            return;
        }
        const auto local =
            Local::createTeamTutorial(map, userId, unlock->mode, skin, nickname, level, mmr, weaponLink, technologies,
                                      playerBots.unsafeGetRight(), enemyBots.unsafeGetRight(), recorder);
        tutorialInit(local, TutorialsPassed_::toTutorialsPassed(unlock->mode), some(unlock->mode));
    } else {
        // The playground reports nothing, but its end still brings the menu back.
        const auto local =
            Local::createPlayground(map, userId, skin, nickname, level, mmr, weaponLink, recorder, technologies);
        host_.localSessionInit(local, host_.gameFinished(reportNothing()), nullptr,
                               qel::replays::daily_quests::DailyQuestsProgress::createEmpty(),
                               LocalInputArgs{config.showAutoRunButton, s.globalSession().gameInit().analytics()});
    }
}

// Logs the start, then gives the host a match whose end callback reports `passed`. Without an
// unlocked mode, the mode selection and the party are left alone.
void EventStreamHandling::tutorialInit(std::shared_ptr<Local> local, TutorialsPassed passed,
                                       Option<TeamGameMode> maybeUnlockedMode) {
    LoggedInSession& s = session();
    const Handle<MapAsset> map = local->map();
    s.analytics().logEvent(GameEvent::TutorialProgress{map, false});

    // The report runs after this scene is gone: it holds only what outlives it.
    const LoggedInSessionPtr held = s.shared_from_this();
    // Fetched now, while the host is there, because the report must not reach for `host_` later.
    // It can be empty, hence the check before the call.
    const std::function<void(TeamGameMode)> addSelectedMode = host_.addLocalSelectedGameMode();
    // The match results are ignored: reaching the end counts as a pass, won or lost. The finish
    // event is logged before the request, so it doesn't depend on the reply.
    const RunServerMatchFinished report = [held, map, passed, maybeUnlockedMode, addSelectedMode](const MatchResults&) {
        held->analytics().logEvent(GameEvent::TutorialProgress{map, true});
        return held->serverApi()
            ->tutorialPassed(TutorialPassed::Request{passed})
            .map([held, passed, maybeUnlockedMode,
                  addSelectedMode](const Either<ServerAPI::RequestError, TutorialPassed::Response>& reply) {
                Option<PendingActionPtr>& slot = PendingActionSlot::maybePendingAction();
                if (reply.isLeft()) {
                    // A failed request returns before any local change, so the flags, selected
                    // modes and party stay as they were. The future still completes normally; the
                    // error travels only through the slot.
                    slot = some<PendingActionPtr>(std::make_shared<const PendingAction::FatalError>(
                        PendingAction::FatalError::tutorialCompletedFailed(reply.unsafeGetLeft())));
                    return Unit();
                }
                // Local state follows only once the server has accepted. The OR keeps earlier
                // passes: for example, bits 001 held and 100 passed give 101, and passing the same
                // tutorial again changes nothing.
                held->editState([passed](GameState& state) {
                    state.user()->tutorialsPassed = state.user()->tutorialsPassed | passed;
                });
                if (maybeUnlockedMode) {
                    const TeamGameMode mode = maybeUnlockedMode.get();
                    if (addSelectedMode) addSelectedMode(mode);
                    const auto& friends = held->friendService();
                    FriendServiceManager::ConnectedPtr connected;
                    Option<FriendServiceManager::State> state;
                    // `connected` and `state` are filled by this call and may be read only when it
                    // returns true.
                    if (friends && friends->connectedAndLoggedIn_out(connected, state)) {
                        const auto& maybeParty = state.get().maybeParty;
                        // Only the party leader passes the new mode on to the party; any other
                        // player gets it just in their own stored selection.
                        if (maybeParty.isRight() && maybeParty.unsafeGetRight().isLeader(held->userId())) {
                            const auto& modes = maybeParty.unsafeGetRight().state.gameModes;
                            if (const auto* team = std::get_if<GameModes::TeamGameModes>(&modes.v)) {
                                // The mode is added to the party's current team modes, and the
                                // request goes out only if the result is a non-empty set. A party
                                // set to another kind of mode is skipped above.
                                const auto added = NonEmpty<>::toNonEmpty(team->modes.a().add(mode));
                                if (added) connected->setGameModes(IGameModes{GameModes::TeamGameModes{added.get()}});
                            }
                        }
                    }
                }
                const Rewards& rewards = reply.unsafeGetRight().rewards;
                // Rewards equal to a default-built value mean there is nothing to show, so the
                // slot is cleared, which also drops any action already in it.
                if (rewards == Rewards{}) {
                    slot = None;
                } else {
                    slot = some<PendingActionPtr>(std::make_shared<const PendingAction::TutorialMatchRewards>(rewards));
                }
                return Unit();
            });
    };
    // Separate from the start event above, which is logged before the map loads. Like the report,
    // it holds the session and the map, not this handler.
    const auto mapLoaded =
        MatchSettings::mapLoaded([held, map] { held->analytics().logEvent(GameEvent::TutorialMapLoaded{map}); });
    host_.localSessionInit(std::move(local), host_.gameFinished(report), mapLoaded,
                           qel::replays::daily_quests::DailyQuestsProgress::createEmpty(),
                           LocalInputArgs{false, s.globalSession().gameInit().analytics()});
}

} // namespace flow
