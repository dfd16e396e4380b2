/*
 * Turns a kill into at most one pending effect, which waits for the next update to be played and
 * cleared. Of several kills before that update the highest-ranked effect wins. A kill that earns
 * no effect goes straight to a character view as a reaction and leaves the pending effect alone.
 */
#include "game/components/effects/kill_effects.h"

#include "game/character/character_view.h"
#include "game/input/controls/tutorial_controls.h"
#include "game/match/player/local_player_data.h"
#include "sim/state/frame.h"
#include "sim/state/frame_exts.h"
#include "sim/values/out_of_range.h"

namespace game {

KillEffectsController::Init::Init(const KillEffectsController& backing, const PlayerData& localPlayer)
    : backing_(backing), localPlayer_(localPlayer) {}

void KillEffectsController::Init::onCurrentPlayerKill(const Frame& f, std::int32_t killsThisReincarnation,
                                                      std::int32_t comboKills, const DetrixCharacterInstance& killer,
                                                      const DetrixCharacterInstance& victim, bool isCurrentPlayerVictim,
                                                      bool victimIsTeammate) {
    DetrixCharacterInstance* mine = nullptr;
    const Character* character = nullptr;
    // The ace is tested first, or wiping out a team of three with a combo of 3 would count as a
    // triple kill. The minimum of 2 keeps a lone opponent from giving an ace, and a character
    // without a team can't earn one.
    if (comboKills >= 2 && localPlayer_.getCharacters(&f, mine, character) && character->team.isSome() &&
        comboKills == f.playersInTeam(TeamExts::enemyTeam(character->team.value()))) {
        return add(Type::Aced, victim);
    }
    // These tests match exact counts, so a combo of 4 that is no ace falls through to the ones
    // below. Combos come before the kill count: a fifth kill that also makes a combo of 2 adds
    // DoubleKill, not Dominating.
    if (comboKills == 3) return add(Type::TripleKill, victim);
    if (comboKills == 2) return add(Type::DoubleKill, victim);
    if (killsThisReincarnation == 5) return add(Type::Dominating, victim);
    if (victimIsTeammate) return killer.binding->anotherCharacterKilledTeammate();
    if (isCurrentPlayerVictim) return victim.binding->killedYourself();
    killer.binding->anotherCharacterKilled();
}

void KillEffectsController::Init::add(Type type, const DetrixCharacterInstance& victim) {
    // Of equal rank the earliest stays.
    if (pendingEffect_ && !higherPriority(type, pendingEffect_.get().first)) return;
    // The position is taken now, so playing the effect later needs nothing from the victim's view.
    pendingEffect_ = some(std::pair{type, victim.binding->position().xy()});
}

const KillEffectsController::KillEffects& KillEffectsController::Init::effectsOf(Type type) const {
    switch (type) {
        case Type::DoubleKill: return backing_.doubleKill;
        case Type::TripleKill: return backing_.tripleKill;
        case Type::Dominating: return backing_.dominating;
        case Type::Aced: return backing_.aced;
    }
    failUnknownValue("type", type);
}

void KillEffectsController::Init::update() {
    if (!pendingEffect_) return;
    // Copied out by value, because the next line empties the option.
    const auto [type, position] = pendingEffect_.get();
    pendingEffect_ = None;
    const auto& effects = effectsOf(type);
    effects.effects.play(0, position);
    // A template may give the message without a label to show it on; the effects play all the same.
    if (effects.message && backing_.showMessage) backing_.showMessage->play(effects.message.get());
}

} // namespace game
