/*
 * Collects touches through the collision signals and turns them into enter, stay and exit effects
 * in `GameUpdate`. The signals just set a bit per trigger in the globals, so several bodies in one
 * trigger count as one touch, and `GameUpdate` clears the bits when it is done.
 */
#include "sim/systems/world/triggers_system.h"

#include "platform/lockstep/session/log.h"
#include "sim/data/map/map_extra_data.h"
#include "sim/state/frame.h"
#include "sim/state/helpers/list_exts.h"
#include "sim/systems/effects/map_effects.h"

namespace detrix {
namespace {

bool reactsTo(const StaticTriggerData& trigger, const Character& character) {
    using enum StaticTriggerData::TriggersOnCharacter;
    switch (trigger.triggersOnCharacter) {
        case No: return false;
        case BotAndPlayer: return true;
        case OnlyPlayer: return !character.isBot();
    }
    // An unknown value is logged and counts as no reaction, so the match goes on.
    gameLog().error(format("TriggersSystem: unknown triggersOnCharacter {0}", trigger.triggersOnCharacter));
    return false;
}

void markTouched(Frame& f, const StaticCollisionInfo& info, auto&& accepts) {
    const StaticTriggers& triggers = f.mapExtras().staticTriggers;
    // One collider can stand for several triggers, and each is asked separately whether it accepts
    // the body.
    for (const int32_t index : triggers.localIndex(info.StaticData->colliderId)) {
        if (accepts(IListExts::at(triggers.data, index))) f.Global().staticTriggerTriggered.Set(index);
    }
}

} // namespace

void TriggersSystem::applyInitialEnabledStates(Frame& f) {
    const StaticTriggers& triggers = f.mapExtras().staticTriggers;
    // Triggers hold consecutive collider numbers in list order, starting at `firstColliderIdx`;
    // `GameUpdate` relies on the same numbering.
    int32_t collider = triggers.firstColliderIdx;
    for (const StaticTriggerData& trigger : triggers.data)
        f.Global().staticColliderEnabled.Set(collider++, trigger.initialEnabledState);
}

void TriggersSystem::GameUpdate(Frame& f) {
    const auto run = [&](const Effects& effects) {
        EffectsExts::activate(effects, f, rngCache_, dependencies_.damageDoneThisFrame);
    };
    Globals& globals = f.Global();
    const StaticTriggers& triggers = f.mapExtras().staticTriggers;
    for (int32_t index = 0; index < triggers.length(); ++index) {
        // A disabled trigger is frozen as it is: if it was active, its exit waits until it is
        // enabled again.
        if (!globals.staticColliderEnabled.IsSet(triggers.firstColliderIdx + index)) continue;

        const StaticTriggerData& trigger = IListExts::at(triggers.data, index);
        // 0 means inactive; from 1 up it is the earliest frame at which the trigger may exit.
        int32_t& mayEndAt = globals.staticTriggerState[index];
        const bool active = mayEndAt >= 1;
        if (globals.staticTriggerTriggered.IsSet(index)) {
            if (!active) run(trigger.onEnter);
            run(trigger.onStay);
            // Set on entering and not renewed by staying. Entered at frame 200 with a duration of
            // 60 and left at 220, the trigger exits at 260; if still touched then, it exits on the
            // first later step without a touch.
            if (!active) mayEndAt = f.NumberGame() + trigger.minimalActiveDuration;
        } else if (active && f.NumberGame() >= mayEndAt) {
            run(trigger.onExit);
            mayEndAt = 0;
        }
    }
    // Also drops touches on disabled triggers, so they can't fire late when enabled.
    globals.staticTriggerTriggered.ClearAll();
}

void TriggersSystem::OnTriggerStaticCharacter(Frame& f, Character& character, StaticCollisionInfo info) {
    markTouched(f, info, [&](const StaticTriggerData& trigger) { return reactsTo(trigger, character); });
}

void TriggersSystem::OnTriggerStaticAnchorableBody(Frame& f, AnchorableBody& body, StaticCollisionInfo info) {
    markTouched(f, info,
                [&](const StaticTriggerData& trigger) { return trigger.triggersOnTag.exists(body.staticData(f).tag); });
}

} // namespace detrix
