/*
 * Runs the popup where the player picks what to play: team modes, deathmatch, the campaign or the
 * playground. Init merges the player's saved choices with the party's settings into live values,
 * and the panels, tabs and mode buttons are drawn from those. Clicks that change modes or ranked
 * play pass through gate, which sends a party leader's change to the server, keeps a solo player's
 * change locally and turns other members away. Around a mode request, requestPending_ is raised
 * first and whileRequest lowers it when the answer comes.
 */
#include "menus/modes/game_modes_popup.h"

#include <algorithm>

#include "core/binary/collection_rws.h"
#include "core/functional/f.h"
#include "menus/framework/screen_events.h"
#include "online/session/logged_in_session.h"
#include "reactive/log/log.h"
#include "reactive/values/rx_val_ops.h"
#include "toolkit/async/timing_ops.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/nodes/ui_exts.h"

namespace menus {

// Clears all four looks and the red dot. setState and setProgress both start from here, so one
// look shows at a time and the mark of an earlier Unlock does not linger.
void GameModeButton::reset() const {
    for (const auto& look : {notSelected, selected, unlock, progress}) look->setActive(false);
    notification->setState(RedDotNotification::State::Hidden);
}

void GameModeButton::setState(State state) const {
    reset();
    switch (state) {
        case State::NotSelected: notSelected->setActive(true); break;
        case State::Selected: selected->setActive(true); break;
        case State::Unlock:
            unlock->setActive(true);
            notification->setState(RedDotNotification::State::ShowExcMark);
            break;
    }
}

void GameModeButton::setProgress(Level current, Level target) const {
    reset();
    progress->setActive(true);
    // Level 3 of a required 8 fills 3 / 8 = 0.375 of the image. The text names only the required
    // level.
    progressImage->setFillAmount(static_cast<float>(current.oneBased()) / static_cast<float>(target.oneBased()));
    progressText->setText(format(progressTemplate, target.oneBased()));
}

// Collects the parts of the session that the popup needs. The last one is a pointer to the
// session's own config, so the session must outlive the result.
GameModesSession GameModesSession::from(online::LoggedInSession& session) {
    return {session.gameStateRx(),       session.playerLevel,        session.startingTournamentGameModeTutorialPassed,
            session.matchmakingSettings, session.prefVal(),          session.userId(),
            session.friendService(),     &session.serverGameConfig()};
}

std::int32_t GameModesPopup::GameModeUnlockProgress::GetHashCode() const {
    return combineHash(hashOf(playerLevel), hashOf(tutorial));
}

std::string GameModesPopup::GameModeUnlockProgress::ToString() const {
    return format("GameModeUnlockProgress(playerLevel: {0}, tutorial: {1})", playerLevel, tutorial);
}

// Pairs each button with its mode. This is not the order on screen, since Init sorts the buttons
// by unlock level, but it decides between modes that unlock at the same level.
std::array<std::pair<Handle<GameModeButton>, TeamGameMode>, 6> GameModesPopup::buttons() const {
    return {{{hv, TeamGameMode::Harvest},
             {br, TeamGameMode::BombingRun},
             {ctf, TeamGameMode::CaptureTheFlag},
             {pl, TeamGameMode::Payload},
             {tdm, TeamGameMode::TeamDeathmatch},
             {cq, TeamGameMode::Conquest}}};
}

namespace {

using State = GameModesPopup::GameModeState;
using Progress = GameModesPopup::GameModeUnlockProgress;
using ScreenEvents::InformationMessage;

// Lists the modes that the saved choice can contain. modesRW takes its upper bound from the size
// of this array, and a mode missing here is never among the default choices.
constexpr std::array allTeamModes{TeamGameMode::BombingRun, TeamGameMode::CaptureTheFlag, TeamGameMode::Payload,
                                  TeamGameMode::Harvest,    TeamGameMode::TeamDeathmatch, TeamGameMode::Conquest};

bool isTeamModes(const IGameModes& modes) { return std::holds_alternative<GameModes::TeamGameModes>(modes.v); }

ScreenEventPtr information(InformationMessage::Type type) { return makeEvent<InformationMessage>(type); }

TeamGameModeSet setOf(TeamGameMode mode) { return NonEmpty<>::hashSet(mode); }

} // namespace

// The checks run from open to closed. The starting mode is open to everyone, and so is a mode
// whose tutorial was passed. A mode with a tutorial still to play gives Right with the player's
// level, and one without a tutorial gives Left(false), which is neither unlocked nor in progress.
State GameModesPopup::Init::gameModeUnlockProgress(TutorialsPassed passed, Level playerLevel, TeamGameMode mode,
                                                   const GameProgress& progress) {
    using E = Either<bool, Progress>;
    if (mode == progress.startingGameMode) return {E::Left(true)};
    if (TutorialsPassed_::isModeTutorialPassed(passed, mode)) return {E::Left(true)};
    const auto tutorial = progress.gameModeTutorials.get(mode);
    if (tutorial.isSome()) return {E::Right(Progress{playerLevel, tutorial.get()})};
    return {E::Left(false)};
}

// Describes how the set of modes is saved: a collection of one byte per mode. It is built once, on
// first use, and a Left from either mapping marks the data as unreadable.
const ISerializedRW<TeamGameModeSet>& GameModesPopup::Init::modesRW() {
    static const ISerializedRW<TeamGameModeSet> rw = [] {
        const auto mode = SerializedRW::byte_().map(
            [](std::uint8_t byte) {
                // There are six modes, so bytes 0 to 5 are accepted and 6 or more is an error.
                // This check has to come before the cast, which would accept any number.
                if (byte >= allTeamModes.size()) {
                    return Either<std::string, TeamGameMode>::Left(format("no team game mode {0}", byte));
                }
                return Either<std::string, TeamGameMode>::Right(static_cast<TeamGameMode>(byte));
            },
            [](TeamGameMode m) { return static_cast<std::uint8_t>(m); });
        return SerializedRW::collectionRW<TeamGameMode, ImmutableHashSet<TeamGameMode>>(
                   mode, CollectionBuilderKnownSizeFactory<TeamGameMode>::immutableHashSet)
            .map(
                [](ImmutableHashSet<TeamGameMode> set) {
                    // A saved set without modes is refused here, because TeamGameModeSet cannot be
                    // empty.
                    auto nonEmpty = NonEmpty<>::toNonEmpty(std::move(set));
                    if (nonEmpty.isNone())
                        return Either<std::string, TeamGameModeSet>::Left(std::string(emptySetError));
                    return Either<std::string, TeamGameModeSet>::Right(nonEmpty.get());
                },
                [](const TeamGameModeSet& set) { return set.a(); });
    }();
    return rw;
}

// Loads the player's saved modes and drops those that are not unlocked now. If {Payload, Conquest}
// was saved and Conquest is locked, {Payload} remains; if only Conquest was saved, nothing remains
// and the starting mode takes its place. The result is written back, so the stored value is
// cleaned up as well.
PrefVal<TeamGameModeSet> GameModesPopup::Init::createLocalSelectedGameModesRx(const GameProgress& progress,
                                                                              TutorialsPassed passed, Level playerLevel,
                                                                              const PrefValStorage& storage) {
    const auto unlocked = [&](TeamGameMode mode) {
        return gameModeUnlockProgress(passed, playerLevel, mode, progress).isUnlocked();
    };
    std::vector<TeamGameMode> open;
    for (const auto mode : allTeamModes)
        if (unlocked(mode)) open.push_back(mode);
    // The default for a player with nothing saved is every unlocked mode. The starting mode is
    // passed separately, which guarantees that the set is not empty.
    const auto defaultSet = NonEmpty<>::hashSet(progress.startingGameMode, open);
    auto pref = storage.custom(std::string(localSelectedGameModesKey), defaultSet, modesRW());
    std::vector<TeamGameMode> kept;
    for (const auto mode : pref.value().a())
        if (unlocked(mode)) kept.push_back(mode);
    const auto reduced = NonEmpty<>::toNonEmpty(ImmutableHashSet<TeamGameMode>(kept));
    pref.setValue(reduced.isSome() ? reduced.get() : setOf(progress.startingGameMode));
    return pref;
}

// Sets up every subscription of the popup. Many of them capture this, so the Init must stay alive
// until the tracker ends them. The saved modes are filtered by the tutorials and level at
// construction, while the buttons go on following both as they change.
GameModesPopup::Init::Init(Handle<GameModesPopup> backing, EventStream events, const GameModesSession& session,
                           IDisposableTracker& tracker, MapGuid playgroundMap)
    : backing(backing),
      campaignSelected(session.prefVal.boolean(std::string(campaignSelectedKey), true)),
      localSelectedGameModesRx(createLocalSelectedGameModesRx(session.serverGameConfig->gameProgress,
                                                              session.gameStateRx.value()->user()->tutorialsPassed,
                                                              session.playerLevel.value(), session.prefVal)),
      events_(std::move(events)),
      session_(session) {
    backing->node().setActive(false);
    const auto& friends = *session.friendService;
    const GameProgress& progress = session.serverGameConfig->gameProgress;

    const auto playground = playgroundIsActive;
    // A click on the overlay counts as a click on the close button. Either one also leaves the
    // playground tab, so the popup does not reopen on it.
    ObservableOps::join(UIExts::uiClick(backing->closeButton), UIExts::uiClick(backing->overlay))
        .subscribe(tracker, [events = events_, playground](Unit) {
            events.push(ScreenEvents::Back::instance);
            playground.setValue(false);
        });

    const auto tutorialsAndLevel = RxValOps::zip(
        session.gameStateRx.map([](const std::shared_ptr<GameState>& state) { return state->user()->tutorialsPassed; }),
        session.playerLevel, [](TutorialsPassed passed, Level level) {
            return std::pair{passed, level};
        });

    // In a party the party's modes count and the player's own are only hidden, so they apply again
    // after leaving. The ranked flag below follows the same rule.
    selectedGameModes = RxValOps::zip(friends.maybePartyRx, RxVal<TeamGameModeSet>(localSelectedGameModesRx),
                                      [](const Option<Party>& party, const TeamGameModeSet& own) {
                                          return party.isSome() ? party.get().state.gameModes
                                                                : IGameModes{GameModes::TeamGameModes{own}};
                                      });
    rankedModeRx =
        RxValOps::zip(friends.maybePartyRx, RxVal<MatchmakingSettings>(session.matchmakingSettings),
                      [](const Option<Party>& party, const MatchmakingSettings& own) {
                          return party.isSome() ? party.get().state.matchmakingSettings.rankedMode : own.rankedMode;
                      });

    UIExts::uiClick(Handle<SceneComponent>(backing->startPlayground))
        .subscribe(tracker, [events = events_, playgroundMap](Unit) {
            // Back goes out before the load event, so the popup is asked to close before the
            // playground is asked to load.
            events.push(ScreenEvents::Back::instance);
            events.forcePush(makeEvent<ScreenEvents::LoadPlayground>(playgroundMap));
        });
    UIExts::uiClick(Handle<SceneNode>(&backing->tabPlayground->node())).subscribe(tracker, [playground](Unit) {
        playground.setValue(true);
    });
    UIExts::uiClick(Handle<SceneNode>(&backing->tabCampaign->node()))
        .subscribe(tracker,
                   [events = events_, playground, campaign = campaignSelected, inParty = friends.inPartyRx](Unit) {
                       playground.setValue(false);
                       // The campaign is for a player alone: in a party the click only explains
                       // this and leaves the saved choice as it was. The playground tab is left in
                       // both cases.
                       if (!inParty.value()) {
                           campaign.setValue(true);
                       } else {
                           events.push(information(InformationMessage::Type::CantSelectCampaignMultiPlayer));
                       }
                   });

    // Remembers the previous value so that the change from in a party to out of it can be
    // recognised. Only that change leaves the playground tab; a value that is false from the start
    // does not. The flag is shared because the subscription outlives this constructor.
    const auto wasInParty = std::make_shared<bool>(friends.inPartyRx.value());
    friends.inPartyRx.subscribe(tracker, [wasInParty, playground](bool inParty) {
        if (*wasInParty && !inParty) playground.setValue(false);
        *wasInParty = inParty;
    });

    // A party overrides the playground and the campaign without changing their flags, so a saved
    // campaign choice shows again once the player leaves the party.
    const auto masked = [&](RxVal<bool> flag) {
        return RxValOps::zip(flag, friends.inPartyRx, [](bool on, bool inParty) { return on && !inParty; });
    };
    const bool rankedEnabled = session.serverGameConfig->rankedSelectionEnabled;
    RxValOps::zip(selectedGameModes, masked(playgroundIsActive), masked(campaignSelected),
                  [](const IGameModes& modes, bool play, bool campaign) {
                      return std::tuple{isTeamModes(modes), play, campaign};
                  })
        .subscribe(tracker, [backing, rankedEnabled](const std::tuple<bool, bool, bool>& choice) {
            const auto [team, play, campaign] = choice;
            // Of the four panels exactly one is shown, and the playground wins over the campaign.
            // With team, play and campaign all true, teamShown is false, the campaign fails on
            // !play, and only the playground remains.
            const bool teamShown = team && !play && !campaign;
            const bool deathmatchShown = !team && !play && !campaign;
            backing->panelTeamModes->setActive(teamShown);
            backing->tabTeamModes->setState(teamShown);
            backing->rankedModeOptionsPanel->setActive(teamShown && rankedEnabled);
            backing->panelDethmatch->setActive(deathmatchShown);
            backing->tabDeathmatch->setState(deathmatchShown);
            // The deathmatch tab disappears altogether while the campaign is chosen, whereas the
            // other tabs only change their state.
            backing->tabDeathmatch->node().setActive(!campaign);
            backing->panelCampaign->setActive(campaign && !play);
            backing->tabCampaign->setState(campaign && !play);
            backing->panelPlayground->setActive(play);
            backing->tabPlayground->setState(play);
        });

    // Set directly once, because later changes reach the indicator only through lastWithinTimeout.
    backing->requestPending->setActive(requestPending_.value());
    ObservableOps::lastWithinTimeout(Observable<bool>(requestPending_), qel::lib::Duration(100))
        .subscribe(tracker, [backing](bool pending) { backing->requestPending->setActive(pending); });

    // The mode buttons, by the level that unlocks each; a mode that is never offered has no button.
    struct Ordered {
        Handle<GameModeButton> button;
        TeamGameMode mode;
        Level unlocksAt;
    };
    std::vector<Ordered> ordered;
    for (const auto& [button, mode] : backing->buttons()) {
        if (mode == progress.startingGameMode) {
            // Level 0 sorts the starting mode ahead of the modes that a level unlocks.
            ordered.push_back({button, mode, Level{0}});
            continue;
        }
        const auto tutorial = progress.gameModeTutorials.get(mode);
        if (tutorial.isNone()) {
            button->setActive(false);
            continue;
        }
        ordered.push_back({button, mode, tutorial.get().unlocksAt});
    }
    // Levels 0, 5, 3 and 5 become 0, 3, 5 and 5, and the stable sort keeps the two fives in the
    // order of buttons(), so tied buttons do not swap places.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Ordered& a, const Ordered& b) { return a.unlocksAt.level < b.unlocksAt.level; });
    // The ranked options take the first place among the siblings, which is why the buttons below
    // start at index 1.
    backing->rankedModeOptionsPanel->transform().setSiblingIndex(0);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        ordered[i].button->node().transform().setSiblingIndex(static_cast<int>(i + 1));
    }

    const UserId you = session.userId;
    const auto notLeaderMember = friends.maybePartyRx.map(
        [you](const Option<Party>& party) { return party.isSome() && !party.get().isLeader(you); });
    std::vector<RxVal<bool>> canUnlock, selectable;
    for (const auto& item : ordered) {
        const auto mode = item.mode;
        // Two states are kept for each mode. The raw one is the player's own progress and is what
        // a click uses; the shown one passes through lockedToUnlocked for a party member who does
        // not lead, since the leader's progress and not theirs decides the modes.
        const auto raw = tutorialsAndLevel.map([mode, progress](const std::pair<TutorialsPassed, Level>& pair) {
            return gameModeUnlockProgress(pair.first, pair.second, mode, progress);
        });
        const auto shown = RxValOps::zip(raw, notLeaderMember, [](const State& state, bool member) {
            return member ? state.lockedToUnlocked() : state;
        });
        RxValOps::zip(shown, selectedGameModes,
                      [](const State& s, const IGameModes& m) {
                          return std::pair{s, m};
                      })
            .subscribe(tracker,
                       [button = item.button, mode, target = item.unlocksAt](const std::pair<State, IGameModes>& pair) {
                           const auto& [state, modes] = pair;
                           const auto locked = state.progressOut();
                           // A locked mode shows its tutorial or its level progress whether or not
                           // it is selected, so this is settled before the selection is looked at.
                           if (locked.isSome()) {
                               if (locked.get().canPlayTutorial()) {
                                   button->setState(GameModeButton::State::Unlock);
                               } else {
                                   button->setProgress(locked.get().playerLevel, target);
                               }
                               return;
                           }
                           // With team modes the button shows whether its mode is in the set. In
                           // deathmatch it keeps its last look, as the team panel is then hidden.
                           GameModesMatcher::voidMatch(
                               modes,
                               [&](const GameModes::TeamGameModes& team) {
                                   button->setState(team.modes.a().contains(mode) ? GameModeButton::State::Selected
                                                                                  : GameModeButton::State::NotSelected);
                               },
                               [](const GameModes::Deathmatch&) {});
                       });
        // Taken from the shown state, so a mode counts only if its button offers the tutorial to
        // this player.
        canUnlock.push_back(shown.map([](const State& s) {
            const auto locked = s.progressOut();
            return locked.isSome() && locked.get().canPlayTutorial();
        }));
        selectable.push_back(shown.map([](const State& s) { return s.isUnlocked(); }));
        item.button->clickForwarder->onClick().subscribe(tracker,
                                                         [this, mode, raw](Unit) { modeClicked(mode, raw.value()); });
    }
    // No unlock is announced until the starting tutorial has been passed, even if some mode's
    // level has been reached.
    canUnlockAny = RxValOps::zip(session.startingTournamentGameModeTutorialPassed, RxValOps::anyOf(canUnlock), F::and2);
    // Counts the modes that are open as shown: flags of true, false, true give 2. The count
    // follows the level and the party.
    maxTeamGameModesToSelect = RxValOps::traverse(selectable, [](const std::vector<bool>& flags) {
        return static_cast<std::int32_t>(std::count(flags.begin(), flags.end(), true));
    });

    UIExts::uiClick(Handle<SceneNode>(&backing->tabTeamModes->node())).subscribe(tracker, [this](Unit) {
        // Until the starting tutorial is passed, the tab loads that tutorial and neither the
        // selection nor the party is touched.
        if (!session_.startingTournamentGameModeTutorialPassed.value()) {
            events_.push(ScreenEvents::LoadStartingTournamentGameModeTutorial::instance);
            return;
        }
        deselectCampaignAndPlayground();
        // Alone there is nothing more to do: with the campaign and the playground deselected, the
        // player's own team modes show by themselves. A leader has to move the party over, and
        // sends the locally saved modes for that.
        gate(
            [this](const Party& party, const FriendServiceManager::ConnectedPtr& connected) {
                // The party already plays team modes, so sending the local set would overwrite the
                // party's choice.
                if (isTeamModes(party.state.gameModes)) return;
                requestPending_.setValue(true);
                whileRequest(
                    connected->setGameModes(IGameModes{GameModes::TeamGameModes{localSelectedGameModesRx.value()}}));
            },
            [] {});
    });
    UIExts::uiClick(Handle<SceneNode>(&backing->tabDeathmatch->node())).subscribe(tracker, [this](Unit) {
        deselectCampaignAndPlayground();
        // Deathmatch exists only as a party setting. A player alone gets a message instead, after
        // the campaign and the playground have been deselected.
        gate(
            [this](const Party&, const FriendServiceManager::ConnectedPtr& connected) {
                requestPending_.setValue(true);
                whileRequest(connected->setGameModes(IGameModes{GameModes::Deathmatch{}}));
            },
            [this] { events_.push(information(InformationMessage::Type::CantOpenDeathmatchSinglePlayer)); });
    });

    RxValOps::zip(selectedGameModes, rankedModeRx, [](const IGameModes& m, bool r) {
        return std::pair{m, r};
    }).subscribe(tracker, [backing](const std::pair<IGameModes, bool>& pair) {
        // In deathmatch the toggles keep their last position. Setting them without notifying
        // matters, because a normal change would call setRanked and send the value out again.
        if (!isTeamModes(pair.first)) return;
        backing->toggleTraining->toggle->setIsOnWithoutNotify(!pair.second);
        backing->toggleRanked->toggle->setIsOnWithoutNotify(pair.second);
    });
    // The reported value is ignored: any change of the training toggle asks for training, and any
    // change of the other one asks for ranked. setRanked then puts both toggles in order.
    KestrumEventExts::subscribe(backing->toggleTraining->toggle->onValueChanged, tracker,
                                [this](bool) { setRanked(false); });
    KestrumEventExts::subscribe(backing->toggleRanked->toggle->onValueChanged, tracker,
                                [this](bool) { setRanked(true); });
}

void GameModesPopup::Init::deselectCampaignAndPlayground() {
    playgroundIsActive.setValue(false);
    campaignSelected.setValue(false);
}

// Gives callers a set in every case: in deathmatch, which has no team modes, it is the starting
// mode alone.
TeamGameModeSet GameModesPopup::Init::selectedTeamGameModes() const {
    return GameModesMatcher::match(
        selectedGameModes.value(), [](const GameModes::TeamGameModes& team) { return team.modes; },
        [this](const GameModes::Deathmatch&) {
            return setOf(session_.serverGameConfig->gameProgress.startingGameMode);
        });
}

// Decides who may change the settings. Without a party solo runs, a leader with a live connection
// gets leader, and any other member gets only a message. A leader without a connection changes
// nothing. Both callbacks run before gate returns, so they may capture the caller's locals by
// reference.
void GameModesPopup::Init::gate(
    const std::function<void(const Party&, const FriendServiceManager::ConnectedPtr&)>& leader,
    const std::function<void()>& solo) const {
    const auto party = session_.friendService->maybePartyRx.value();
    if (party.isNone()) {
        solo();
        return;
    }
    if (!party.get().isLeader(session_.userId)) {
        events_.push(information(InformationMessage::Type::CantChangePartyModesUnlessLeader));
        return;
    }
    FriendServiceManager::ConnectedPtr connected;
    Option<FriendServiceManager::State> state;
    if (session_.friendService->connectedAndLoggedIn_out(connected, state)) leader(party.get(), connected);
}

namespace {
/// The set with the mode toggled; none when that would empty it.
Option<TeamGameModeSet> toggled(const TeamGameModeSet& set, TeamGameMode mode) {
    // Toggling Payload turns {Harvest} into {Harvest, Payload} and back again. Toggling Harvest in
    // {Harvest} would leave nothing, so the result is None and the caller has to refuse it.
    if (!set.a().contains(mode)) return some(NonEmptyExts::add(set, mode));
    return NonEmpty<>::toNonEmpty(set.a().remove(mode));
}
} // namespace

// Handles a click on a mode button. The lock is checked inside gate, so a member who does not lead
// is told so before their own progress matters. For the others a locked mode never reaches the
// toggling.
void GameModesPopup::Init::modeClicked(TeamGameMode mode, const GameModeState& rawState) {
    // A locked mode: its tutorial once the level allows it, else nothing.
    const auto locked = rawState.progressOut();
    // Returns true for any locked mode, which tells the caller to stop, and asks for the tutorial
    // on the way if the level allows it. Below that level the click has no effect.
    const auto lockedCheck = [&] {
        if (locked.isNone()) return false;
        if (locked.get().canPlayTutorial()) {
            events_.push(makeEvent<ScreenEvents::UnlockGameMode>(mode, locked.get().tutorial));
        }
        return true;
    };
    gate(
        [&](const Party& party, const FriendServiceManager::ConnectedPtr& connected) {
            if (lockedCheck()) return;
            GameModesMatcher::voidMatch(
                party.state.gameModes,
                [&](const GameModes::TeamGameModes& team) {
                    // Starts from the party's modes and not the local ones, so the leader's own
                    // saved choice stays as it is while in a party.
                    const auto next = toggled(team.modes, mode);
                    if (next.isNone()) {
                        events_.push(information(InformationMessage::Type::CantDeselectAllModes));
                        return;
                    }
                    // Raised before the request is made. If the answer came at once and the flag
                    // were raised afterwards, nothing would lower it again.
                    requestPending_.setValue(true);
                    whileRequest(connected->setGameModes(IGameModes{team.copy(next)}));
                },
                [](const GameModes::Deathmatch&) { Log::d().error("Trying to toggle game mode while in deathmatch"); });
        },
        [&] {
            if (lockedCheck()) return;
            const auto next = toggled(localSelectedGameModesRx.value(), mode);
            if (next.isNone()) {
                events_.push(information(InformationMessage::Type::CantDeselectAllModes));
                return;
            }
            // No request is needed alone: the new set goes into the saved preference, and the
            // buttons follow through selectedGameModes.
            localSelectedGameModesRx.setValue(next.get());
        });
}

// Changes only the ranked flag in a copy of the current settings, so the other matchmaking
// settings are sent or stored as they were. A leader's copy comes from the party, a solo player's
// from the session. Unlike the mode changes it does not raise requestPending_.
void GameModesPopup::Init::setRanked(bool ranked) {
    gate(
        [ranked](const Party& party, const FriendServiceManager::ConnectedPtr& connected) {
            auto settings = party.state.matchmakingSettings;
            settings.rankedMode = ranked;
            connected->setMatchmakingSettings(settings);
        },
        [this, ranked] {
            auto settings = session_.matchmakingSettings.value();
            settings.rankedMode = ranked;
            session_.matchmakingSettings.setValue(settings);
        });
    // Set without notifying, since these toggles call setRanked on every change and would
    // otherwise call it again from here.
    backing->toggleTraining->toggle->setIsOnWithoutNotify(!ranked);
    backing->toggleRanked->toggle->setIsOnWithoutNotify(ranked);
}

// Lowers the flag on any outcome, a connection error included, so the indicator cannot stay up
// after a failed request. The callback holds its own copy of requestPending_ and does not need
// this Init. Callers raise the flag themselves beforehand.
void GameModesPopup::Init::whileRequest(const Future<Option<FriendServiceManager::ConnectionError>>& request) const {
    request.onComplete(
        [pending = requestPending_](const Option<FriendServiceManager::ConnectionError>&) { pending.setValue(false); });
}

} // namespace menus
