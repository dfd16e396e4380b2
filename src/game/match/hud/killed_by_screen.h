#pragma once

#include "core/data/duration.h"
#include "core/functional/f.h"
#include "core/values/either.h"
#include "game/match/hud/team_sprites.h"
#include "platform/engine/text/text.h"
#include "reactive/values/rx_ref.h"
#include "sim/data/match/match_values.h"
#include "sim/values/links.h"

namespace vrk {
class FunTweenManager;
class TweenManager;
} // namespace vrk

namespace game {

class CharacterDisplay;
class MobDataAsset;

/// The panel that names the local character's killer and counts down to the respawn.
class KilledByScreen final : public SceneComponent {
public:
    using TeamImageSprites = game::TeamImageSprites;
    using TeamCustomImageSprites = game::TeamCustomImageSprites;

    enum class DeathSource : std::int32_t { Suicide, Teammate, Enemy };

    /// A player or bot killer.
    struct UserData {
        SkinData skinData;
        Option<AssetRefRangedWeaponData> weapon;
        std::string username;
        DeathSource deadFrom = DeathSource::Enemy;
        /// Counted from 0.
        Level level;
        /// Its kills.
        std::uint32_t score = 0;
        bool isBot = false;
        QEL_RECORD(UserData, skinData, weapon, username, deadFrom, level, score, isBot)
    };

    /// A mob killer.
    struct MobData {
        Handle<MobDataAsset> asset;
        QEL_RECORD(MobData, asset)
    };

    class Init;

    Handle<Text> username, level, score, killedByText, respawnTimer;
    Handle<RectTransform> rightEdge, mobContainer;
    Handle<CharacterDisplay> characterDisplay;
    /// Played forwards it hides the panel; backwards it shows it.
    Handle<FunTweenManager> tweenHidePanel;
    std::vector<TeamImageSprites> teamSprites;
    /// How long before the respawn the panel starts to hide.
    qel::lib::Duration timeBeforeHideAnimation{500};
    QEL_FIELDS(username, level, score, killedByText, respawnTimer, rightEdge, mobContainer, characterDisplay,
               tweenHidePanel, teamSprites, timeBeforeHideAnimation)

    void setMyTeam(bool isMyTeam) const;
};
QEL_ENUM_NAMES(KilledByScreen::DeathSource, Suicide, Teammate, Enemy)

/// The killed-by panel of one match.
class KilledByScreen::Init {
public:
    Init(Handle<KilledByScreen> backing, IDisposableTracker& tracker, bool showPlayerLevels, bool showBotIcons);

    /// Shows the panel for the killer; it starts to hide `timeBeforeHideAnimation` before `seconds` have passed.
    void toggleOn(const Either<UserData, MobData>& killer, float seconds);
    void animateOut();
    /// At once, dropping the pending hide.
    void animateOutIfNeeded();
    void updateRespawnTimer(std::int32_t seconds);

    RxVal<bool> isHidden() const { return isHidden_; }
    /// The panel's visible width; 0 while hidden.
    RxVal<float> width() const { return width_; }

    /// The level label's text: "DIF n" for a bot with bot icons, "LVL n" with levels shown, else empty.
    static std::string levelText(const UserData& user, bool showPlayerLevels, bool showBotIcons);

private:
    Handle<KilledByScreen> backing_;
    bool showPlayerLevels_, showBotIcons_;
    TweenManager* manager_;
    RxRef<bool> isHidden_{true};
    RxRef<float> width_{0};
    DisposablePtr waitFrameRoutine_;
};

} // namespace game
