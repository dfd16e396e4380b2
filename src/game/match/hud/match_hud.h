#pragma once

#include "game/match/hud/game_window.h"
#include "game/match/hud/indicators_controller.h"
#include "game/match/hud/killed_by_screen.h"
#include "game/match/hud/status_messages.h"
#include "game/match/player/player_controller.h"

namespace game {

class GameConfigAsset;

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
    };

    MatchHud(Handle<GameWindow> window, IDisposableTracker& tracker, const LocalPlayerData& localPlayer,
             RxVal<Option<Viewport>> viewport, Handle<GameConfigAsset> config, Settings settings);
    MatchHud(const MatchHud&) = delete;

    /// Every engine frame: the mode's message, the short messages and the floating numbers.
    void onUpdate(const Frame* current);
    /// Every view update after the pre-game: scores, place, respawn countdown, minimap, screen effects, outposts.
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

private:
    Handle<GameWindow> window_;
    const LocalPlayerData* localPlayer_;
    RxVal<Option<Viewport>> viewport_;
    Settings settings_;
    std::string overtimeColorText_;
    RxRef<Option<TeamScores>> teamScores_;
    RxRef<std::int32_t> score_{0};
    RxRef<std::uint8_t> position_{0};
    std::unique_ptr<StatusMessagesController> statusMessages_;
    std::unique_ptr<KilledByScreen::Init> killedBy_;
    std::unique_ptr<MiniMap::Init> miniMap_;
    std::unique_ptr<ScreenEffects::Init> screenEffects_;
    std::unique_ptr<IndicatorsController> indicators_;
};

} // namespace game
