#pragma once

#include "core/values/either.h"
#include "menus/framework/event_stream.h"
#include "menus/framework/popup.h"
#include "menus/widgets/settings_controls.h"
#include "menus/widgets/small_widgets.h"
#include "menus/widgets/tabs.h"
#include "online/friends/friend_service_manager.h"
#include "online/records/config/server_game_config.h"
#include "online/records/state/game_state.h"
#include "online/session/player_values.h"
#include "platform/engine/ui/graphics/image.h"
#include "progression/data/map_guid.h"
#include "progression/metagame/tutorials.h"
#include "toolkit/components/pointer_forwarders.h"
#include "toolkit/prefs/pref_val_storage.h"

namespace online {
class LoggedInSession;
}

namespace menus {

/// One team mode's button in the game modes popup: not selected, selected, ready to unlock, or the way to it.
class GameModeButton final : public SceneComponent {
public:
    enum class State : std::uint8_t { NotSelected = 0, Selected = 1, Unlock = 2 };

    Handle<SceneNode> notSelected, selected, unlock, progress;
    Handle<Text> progressText;
    /// {0} the level that unlocks the mode, counted from 1.
    std::string progressTemplate = "{0}";
    Handle<Image> progressImage;
    Handle<RedDotNotification> notification;
    Handle<UIClickForwarder> clickForwarder;
    QEL_FIELDS(storedAs(notSelected, "_notSelected"), storedAs(selected, "_selected"), storedAs(unlock, "_unlock"),
               storedAs(progress, "_progress"), storedAs(progressText, "_progressText"),
               storedAs(progressTemplate, "_progressTemplate"), storedAs(progressImage, "_progressImage"),
               storedAs(notification, "_notification"), storedAs(clickForwarder, "_clickForwarder"))

    /// Every look off, the mark hidden.
    void reset() const;
    void setState(State state) const;
    /// The way from the player's level to the unlocking one, both counted from 0.
    void setProgress(Level current, Level target) const;
    void setActive(bool active) const { node().setActive(active); }
};
QEL_ENUM_NAMES(GameModeButton::State, NotSelected, Selected, Unlock)

/// What the game modes popup reads of the logged-in session.
struct GameModesSession {
    GameStateRx gameStateRx;
    RxVal<Level> playerLevel;
    RxVal<bool> startingTournamentGameModeTutorialPassed;
    /// The session's own preference, which outlives this.
    RxRef<MatchmakingSettings> matchmakingSettings;
    /// The per-player store, mirrored to the server.
    PrefValStorage prefVal;
    UserId userId;
    std::shared_ptr<FriendServiceManager> friendService;
    /// Outlives the popup.
    const ServerGameConfig* serverGameConfig = nullptr;

    static GameModesSession from(online::LoggedInSession& session);
};

/// Where the player chooses what to play: team modes for matchmaking (training or ranked), deathmatch as a party,
/// the campaign alone, or the playground. Alone the choice is stored per player; in a party it is the party's, and
/// only its leader changes it.
class GameModesPopup final : public SceneComponent {
public:
    class Init;

    /// How far a locked mode is: the player's level and the tutorial that opens it.
    struct GameModeUnlockProgress {
        Level playerLevel;
        GameModeTutorial tutorial;

        bool canPlayTutorial() const { return playerLevel.level >= tutorial.unlocksAt.level; }
        bool operator==(const GameModeUnlockProgress& other) const {
            return playerLevel == other.playerLevel && tutorial == other.tutorial;
        }
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    /// Left true: unlocked; left false: not offered; right: locked, opened by its tutorial.
    struct GameModeState {
        Either<bool, GameModeUnlockProgress> state;

        bool isUnlocked() const { return state.isLeft() && state.unsafeGetLeft(); }
        GameModeState lockedToUnlocked() const {
            return state.isRight() ? GameModeState{Either<bool, GameModeUnlockProgress>::Left(true)} : *this;
        }
        Option<GameModeUnlockProgress> progressOut() const {
            return state.isRight() ? some(state.unsafeGetRight()) : Option<GameModeUnlockProgress>(None);
        }
        bool operator==(const GameModeState& other) const { return equals(state, other.state); }
        std::int32_t GetHashCode() const { return hashOf(state); }
        std::string ToString() const { return format("GameModeState(state: {0})", state); }
    };

    static constexpr std::string_view localSelectedGameModesKey = "GameModesPopup:localSelectedGameModes";
    static constexpr std::string_view campaignSelectedKey = "GameModesPopup:campaignSelected";
    /// The stored form of an empty set.
    static constexpr std::string_view emptySetError = "empty hashset for starting game modes!";

    Handle<SceneNode> closeButton, overlay, requestPending;
    Handle<GameModeButton> hv, br, ctf, pl, tdm, cq;
    Handle<SceneNode> panelTeamModes, panelDethmatch, rankedModeOptionsPanel, panelPlayground, panelCampaign;
    Handle<ScreenTab> tabTeamModes, tabDeathmatch, tabPlayground, tabCampaign;
    Handle<SettingsToggle> toggleTraining, toggleRanked;
    Handle<UIClickForwarder> startPlayground;
    QEL_FIELDS(storedAs(closeButton, "_closeButton"), storedAs(overlay, "_overlay"),
               storedAs(requestPending, "_requestPending"), storedAs(hv, "_hv"), storedAs(br, "_br"),
               storedAs(ctf, "_ctf"), storedAs(pl, "_pl"), storedAs(tdm, "_tdm"), storedAs(cq, "_cq"),
               storedAs(panelTeamModes, "_panelTeamModes"), storedAs(panelDethmatch, "_panelDethmatch"),
               storedAs(rankedModeOptionsPanel, "_rankedModeOptionsPanel"),
               storedAs(panelPlayground, "_panelPlayground"), storedAs(panelCampaign, "_panelCampaign"),
               storedAs(tabTeamModes, "_tabTeamModes"), storedAs(tabDeathmatch, "_tabDeathmatch"),
               storedAs(tabPlayground, "_tabPlayground"), storedAs(tabCampaign, "_tabCampaign"),
               storedAs(toggleTraining, "_toggleTraining"), storedAs(toggleRanked, "_toggleRanked"),
               storedAs(startPlayground, "_startPlayground"))

    /// The six buttons with their modes, in the order the popup lists them before sorting.
    std::array<std::pair<Handle<GameModeButton>, TeamGameMode>, 6> buttons() const;
};

using TeamGameModeSet = NonEmpty<ImmutableHashSet<TeamGameMode>>;

class GameModesPopup::Init final : public IPopup {
public:
    /// Built hidden. `playgroundMap` is what the start-playground button loads.
    Init(Handle<GameModesPopup> backing, EventStream events, const GameModesSession& session,
         IDisposableTracker& tracker, MapGuid playgroundMap);

    void show() const { backing->node().setActive(true); }
    void close() override { backing->node().setActive(false); }
    /// After the starting game-mode tutorial was started.
    void deselectCampaignAndPlayground();
    /// The team modes matchmaking searches for: deathmatch stands for the starting mode.
    TeamGameModeSet selectedTeamGameModes() const;

    /// The unlock state of one team mode.
    static GameModeState gameModeUnlockProgress(TutorialsPassed passed, Level playerLevel, TeamGameMode mode,
                                                const GameProgress& progress);
    /// The stored own set, reduced to the modes unlocked now and written back; never empty.
    static PrefVal<TeamGameModeSet> createLocalSelectedGameModesRx(const GameProgress& progress, TutorialsPassed passed,
                                                                   Level playerLevel, const PrefValStorage& storage);
    /// The stored form: a 32-bit count, then a byte per mode.
    static const ISerializedRW<TeamGameModeSet>& modesRW();

    const Handle<GameModesPopup> backing;
    RxRef<bool> playgroundIsActive{false};
    RxVal<bool> canUnlockAny;
    RxVal<std::int32_t> maxTeamGameModesToSelect;
    RxVal<IGameModes> selectedGameModes;
    RxVal<bool> rankedModeRx;
    PrefVal<bool> campaignSelected;
    PrefVal<TeamGameModeSet> localSelectedGameModesRx;

private:
    /// Runs `solo` alone, the leader's action with the party and the connection, and refuses other members.
    void gate(const std::function<void(const Party&, const FriendServiceManager::ConnectedPtr&)>& leader,
              const std::function<void()>& solo) const;
    void modeClicked(TeamGameMode mode, const GameModeState& rawState);
    void setRanked(bool ranked);
    /// Sets the busy flag until `request` completes.
    void whileRequest(const Future<Option<FriendServiceManager::ConnectionError>>& request) const;

    EventStream events_;
    GameModesSession session_;
    RxRef<bool> requestPending_{false};
};

} // namespace menus
