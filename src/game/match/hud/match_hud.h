#pragma once

#include "core/data/ref.h"
#include "game/match/hud/detrix_stats_display.h"
#include "game/match/hud/game_window.h"
#include "game/match/hud/hud_reactions.h"
#include "game/match/hud/indicators_controller.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/match_windows.h"
#include "game/match/hud/presence_notices.h"
#include "game/match/hud/status_messages.h"
#include "game/match/player/player_controller.h"
#include "sim/state/events/event_handlers.h"

namespace detrix {
struct BakedMap;
}

namespace game {

class DetrixStatsQEL;
class GameConfigAsset;
class ILocalInput;

/// What the game controller's template carries for the HUD beside its window: the windows over the match, the
/// statistics overlay and the team events' sounds and pictures. It sits on the controller's own node.
class MatchHudParts final : public SceneComponent {
public:
    /// The scoreboard while Tab is held or a click opened it; also the finish window of a match for one player.
    Handle<OldFinishedGameWindow> finishGameWindow;
    Handle<SettingsWindow> settingsUI;
    /// Opens `settingsUI`, as Escape does.
    Handle<kestrum::Button> settingsButton;
    /// Shown while the match catches up.
    Handle<ReconnectingWindow> reconnectingWindow;
    Handle<DetrixStatsQELDisplay> detrixStatsDisplay;
    TeamEventAssets teamEvents;
    QEL_FIELDS(finishGameWindow, settingsUI, settingsButton, reconnectingWindow, detrixStatsDisplay, teamEvents)
};

/// The HUD of one match, put together from its window: status messages, killed-by panel, minimap, screen effects,
/// floating numbers and the score line. The game controller builds it with the match view, calls `onUpdate` every
/// engine frame and `onUpdateDtx` every view update, and hands it what the player controller asks of the HUD.
class MatchHud {
public:
    struct Settings {
        GameMode mode{};
        /// Conquest's two bars in place of the score line.
        bool showConquestScoreUI = false;
        bool showLevels = true, showBotIcons = false;
        /// Tutorial maps may hide these.
        bool hideMiniMap = false, hideTeamScores = false;
        /// The minimap's area: half its size and its centre, in world units.
        Vector2 miniMapZone{20, 10}, miniMapOffset;
        MiniMap::Textures miniMapTextures;
        /// Harvest's two pictures trade places for a player who is not in team A of a match with teams.
        bool swapHarvestImages = false;
        /// The map's conquest outposts, each with an icon while there is one.
        std::int32_t conquestOutposts = 0;
        Handle<Camera> canvasCamera, mainCamera;
        /// Where `miniMapTextures` are unset, the minimap's picture is drawn from this map's colliders.
        const detrix::BakedMap* bakedMap = nullptr;
    };

    /// What the HUD needs of its match beyond the window, for the simulation's events and the windows.
    struct Match {
        DetrixGame* game = nullptr;
        PlayerController* players = nullptr;
        ILocalInput* localInput = nullptr;
        Handle<MatchHudParts> parts;
        /// The one view of all ordinary items.
        Handle<ItemOnScene> itemTemplate;
        /// The screen is the match itself, the scoreboard over it, or the match's end.
        RxVal<bool> inGame, scoreboardShown, victoryShown;
        /// Whether a click opened the scoreboard; a click on the scoreboard closes it.
        RxRef<bool> statsOpened;
        /// (peak, current) seconds of simulation not yet stepped, while the match catches up.
        RxVal<Option<std::pair<float, float>>> catchingUpState;
        /// The match's statistics; fed while the overlay shows or `recording`.
        DetrixStatsQEL* stats = nullptr;
        bool recording = false;
        bool isReplay = false;
        bool useSinglePlayerUI = false;
        RankIcon rankIcon;
        /// The tutorial's outpost view, if it has one; it outlives the HUD.
        const ConquestOutpost::Init* tutorialOutpost = nullptr;
    };

    MatchHud(Handle<GameWindow> window, IDisposableTracker& tracker, const LocalPlayerData& localPlayer,
             RxVal<Option<Viewport>> viewport, Handle<GameConfigAsset> config, Settings settings);
    MatchHud(const MatchHud&) = delete;
    ~MatchHud();

    /// Hears the match's team events, items and weapon sounds until `Dispose`, and opens and fills the windows.
    void connect(Match match);
    /// Stops every event handler and subscription of `connect`; a second call changes nothing.
    void Dispose();

    /// Every engine frame: the mode's message, the short messages, the floating numbers, Escape and the settings.
    void onUpdate(const Frame* current);
    /// Every view update, also before the pre-game: the statistics collector and its overlay.
    void onViewUpdate();
    /// Every view update after the pre-game: scores, place, respawn countdown, minimap, screen effects, outposts,
    /// the live scoreboard, the item views, and a message when another player goes absent or is back.
    void onUpdateDtx(const Frame& f);

    // What the player controller asks of the HUD.
    void spawnForCharacter(std::uint32_t value, Vector2 position, IndicatorType type, const CharacterView& shownFor,
                           EntityRefCharacter character);
    void characterDamaged(const Character& character, float hp);
    bool isMyTeam(Team team) const { return statusMessages_->isMyTeam(team); }
    void addMessage(const PlayerControllerHud::KillMessage& message);
    void showKilledBy(const PlayerControllerHud::KilledByUser& killer, float seconds);
    void showKilledByMob(Handle<MobDataAsset> mob, float seconds);
    /// None without the inventory widget.
    Option<FillAndColor> heatFillAndColor(const Character& character) const;

    Handle<GameWindow> window() const { return window_; }
    /// The window's overtime template filled with its overtime colour as RRGGBB.
    const std::string& overtimeColorText() const { return overtimeColorText_; }
    StatusMessagesController& statusMessages() { return *statusMessages_; }
    KilledByScreen::Init* killedBy() { return killedBy_.get(); }
    /// Null where the map hides it.
    MiniMap::Init* miniMap() { return miniMap_.get(); }
    ScreenEffects::Init& screenEffects() { return *screenEffects_; }
    IndicatorsController& indicators() { return *indicators_; }
    /// None until the first view update with a local character.
    RxVal<Option<TeamScores>> teamScores() const { return teamScores_; }
    RxVal<std::int32_t> score() const { return score_; }
    RxVal<std::uint8_t> position() const { return position_; }
    /// Null until `connect`.
    HudReactions* reactions() { return reactions_.get(); }
    RxVal<bool> settingsOpen() const { return settingsOpen_; }
    /// The settings offer the picker, which closes them to open; the input waits while it or its popup shows.
    void offerArmory(const PlaygroundArmoryHook::Picker& picker);
    void setSettingsOpen(bool open) const { settingsOpen_.setValue(open); }

private:
    void wireEvents();
    void connectWindows();
    /// A new hold on the local input's controls; a no-op without a local input.
    Ref<bool> holdInput();
    void refreshScoreboard(const Frame& f, const Character* local) const;
    void onGainedConquestScore(const EventGainedConquestScore& event) const;

    Handle<GameWindow> window_;
    const LocalPlayerData* localPlayer_;
    RxVal<Option<Viewport>> viewport_;
    Handle<GameConfigAsset> config_;
    Settings settings_;
    std::string overtimeColorText_;
    RxRef<Option<TeamScores>> teamScores_;
    RxRef<std::int32_t> score_{0};
    RxRef<std::uint8_t> position_{0};
    std::unique_ptr<StatusMessagesController> statusMessages_;
    PresenceNotices presence_;
    std::unique_ptr<KilledByScreen::Init> killedBy_;
    std::unique_ptr<MiniMap::Init> miniMap_;
    std::unique_ptr<ScreenEffects::Init> screenEffects_;
    std::unique_ptr<IndicatorsController> indicators_;
    /// Drawn from the map for this match, and destroyed with the HUD.
    Handle<Sprite> miniMapPicture_;
    Match match_;
    std::unique_ptr<HudReactions> reactions_;
    RxRef<bool> settingsOpen_{false};
    bool escapeOpensSettings_ = true;
    /// Each hides the touch controls while set; all are let go with the HUD.
    std::vector<Ref<bool>> inputHolds_;
    bool connected_ = false, disposed_ = false;
    DisposableTracker tracker_;
    /// Last, so that they go first.
    std::vector<EventHandler> handlers_;
};

} // namespace game
