/*
 * Keeps the scene side of a character: its team colour, ice cube, plate position and the end of
 * its view. Enabled bindings share one set, and a single `lateUpdate` call arranges the plates of
 * them all. Destroying a binding disposes of its view's subscriptions.
 */
#include "game/character/character_binding.h"

#include "core/math/color_exts.h"
#include "game/character/character_view.h"
#include "game/character/plates.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/text/text.h"

namespace game {

void IceCube::apply(bool active, Color color) const {
    shaker->node().setActive(active);
    if (!active) return;
    spriteRenderer->color = ColorExts::withAlpha(color, spriteRenderer->color.a);
    shaker->update(Time::time());
}

void IceCube::shake() const {
    if (shaker->node().activeSelf()) shaker->shake();
}

Color CharacterBinding::teamColor(const Option<Teams>& teams) const {
    if (!teams || !teams.get().team) return noTeamColor;
    return teams.get().team.get() == teams.get().yourTeam ? yourTeamColor : enemyTeamColor;
}

EnabledSet<CharacterBinding>& CharacterBinding::instances() {
    // Never freed, so a binding disabled while statics are being destroyed can still remove
    // itself.
    static auto* set = new EnabledSet<CharacterBinding>;
    return *set;
}

void CharacterBinding::awake() {
    if (const RectTransform* plate = plateOf(*this)) plateHome_ = plate->anchoredPosition();
}

void CharacterBinding::lateUpdate() {
    static int arranged = -1;
    // `exchange` hands back the frame last arranged: in frame 7 the first binding gets 6 and goes
    // on, the next gets 7 and returns.
    if (std::exchange(arranged, Time::frameCount()) == Time::frameCount()) return;
    liftCoveredPlates(instances().snapshot());
}

void CharacterBinding::onDestroy() {
    if (view_) view_->tracker_.Dispose();
}

} // namespace game
