#pragma once

#include "game/components/effects/effects.h"

namespace detrix {
class Frame;
}

namespace game {

class PlayerData;
class TutorialMessage;
struct DetrixCharacterInstance;

/// The local player's multi-kill effects, set in the game controller's template.
struct KillEffectsController {
    struct KillEffects {
        components::Effects effects;
        /// Shown with the effects when set.
        Option<std::string> message;
        QEL_FIELDS(effects, message)
    };

    KillEffects doubleKill, tripleKill, dominating, aced;
    Handle<TutorialMessage> showMessage;
    QEL_FIELDS(doubleKill, tripleKill, dominating, aced, showMessage)

    class Init;
};

/// Keeps the best kill effect of a view update and plays it in the next.
class KillEffectsController::Init {
public:
    /// A greater number ranks higher.
    enum class Type : std::int32_t { DoubleKill = 0, TripleKill = 1, Dominating = 2, Aced = 3 };

    static bool higherPriority(Type a, Type b) { return a > b; }

    Init(const KillEffectsController& backing, const PlayerData& localPlayer);

    /// When the character that the local viewport shows has killed: a kill effect, or else the reaction of the
    /// character views. `killsThisReincarnation` and `comboKills` are the killer's counters.
    void onCurrentPlayerKill(const Frame& f, std::int32_t killsThisReincarnation, std::int32_t comboKills,
                             const DetrixCharacterInstance& killer, const DetrixCharacterInstance& victim,
                             bool isCurrentPlayerVictim, bool victimIsTeammate);
    /// Plays and clears the pending effect.
    void update();

    /// With the victim's position.
    const Option<std::pair<Type, Vector2>>& pendingEffect() const { return pendingEffect_; }

private:
    void add(Type type, const DetrixCharacterInstance& victim);
    const KillEffects& effectsOf(Type type) const;

    const KillEffectsController& backing_;
    const PlayerData& localPlayer_;
    Option<std::pair<Type, Vector2>> pendingEffect_;
};
QEL_ENUM_NAMES(KillEffectsController::Init::Type, DoubleKill, TripleKill, Dominating, Aced)

} // namespace game
