/*
 * Runs a state machine whose states each name a timeline. Each frame `update` tests the current
 * state's transitions in order, and the first open one moves to its target through `enter`, which
 * hands the timeline to the `TimelinePlayer`. Other code steers it by parameters, which are all
 * kept as doubles and found by name. `onEnable` must have set `player_` before a transition is
 * tested.
 */
#include "platform/engine/animation/animator.h"

#include <algorithm>

#include "core/numbers.h"
#include "core/text/format.h"
#include "platform/engine/scene/node.h"

namespace kestrum {

using enum AnimatorParameterType;

bool Animator::getBool(std::string_view parameter) { return valueOf(parameter, Bool) != 0; }
int Animator::getInteger(std::string_view parameter) { return saturatingCast<int>(valueOf(parameter, Int)); }
float Animator::getFloat(std::string_view parameter) { return static_cast<float>(valueOf(parameter, Float)); }
void Animator::setBool(std::string_view parameter, bool value) { valueOf(parameter, Bool) = value; }
void Animator::setInteger(std::string_view parameter, int value) { valueOf(parameter, Int) = value; }
void Animator::setFloat(std::string_view parameter, float value) { valueOf(parameter, Float) = value; }
void Animator::setTrigger(std::string_view parameter) { valueOf(parameter, Trigger) = 1; }

AnimatorParameter& Animator::parameterNamed(std::string_view name) {
    const auto found = std::ranges::find(parameters, name, &AnimatorParameter::name);
    if (found == parameters.end()) fail<KeyNotFoundException>("The animator has no parameter '{0}'", name);
    return *found;
}

// Returns a reference, so the getters and setters share one lookup and one check of the kind; a
// trigger can thus be set but not read through `getBool`.
double& Animator::valueOf(std::string_view parameter, AnimatorParameterType kind) {
    AnimatorParameter& found = parameterNamed(parameter);
    if (found.kind != kind) fail<KeyNotFoundException>("The animator has no {0} parameter '{1}'", kind, parameter);
    return found.value;
}

size_t Animator::stateIndex(std::string_view name) const {
    const auto found = std::ranges::find(states, name, &AnimatorState::name);
    if (found == states.end()) fail<KeyNotFoundException>("The animator has no state '{0}'", name);
    return found - states.begin();
}

// The lookups run only for their exceptions, so a bad name fails on reading rather than when its
// transition is first tried.
void Animator::afterRead() {
    for (const AnimatorState& state : states) {
        for (const AnimatorTransition& transition : state.transitions) {
            stateIndex(transition.to);
            for (const AnimatorCondition& condition : transition.when) parameterNamed(condition.parameter);
        }
    }
}

bool Animator::holds(const AnimatorCondition& condition) {
    // Compared as floats, so a stored 0.1 equals a condition's 0.1; widening the condition to
    // double would make `Is` fail.
    const auto value = static_cast<float>(parameterNamed(condition.parameter).value);
    switch (condition.test) {
        case AnimatorTest::Set: return value != 0;
        case AnimatorTest::Clear: return value == 0;
        case AnimatorTest::Above: return value > condition.value;
        case AnimatorTest::Below: return value < condition.value;
        case AnimatorTest::Is: return value == condition.value;
    }
    return false;
}

bool Animator::isOpen(const AnimatorTransition& transition) {
    // With no conditions `all_of` is true, so such a transition opens at once, or with `atEnd`
    // once the timeline has played. A state without a timeline counts as played.
    return (!transition.atEnd || player_->hasPlayedOnce()) &&
           std::ranges::all_of(transition.when, [this](const auto& condition) { return holds(condition); });
}

void Animator::enter(size_t state) {
    state_ = state;
    player_->play(states[state].timeline, states[state].wrapMode);
}

void Animator::onEnable() {
    player_ = node().ensureComponent<TimelinePlayer>();
    if (!states.empty()) enter(0);
}

void Animator::onDisable() {
    if (player_) player_->pause();
}

void Animator::update() {
    if (state_ >= states.size()) return;
    for (const AnimatorTransition& transition : states[state_].transitions) {
        if (!isOpen(transition)) continue;
        for (const AnimatorCondition& condition : transition.when) {
            // Clears the triggers of the taken transition alone; one that it does not name stays
            // set for a later frame.
            if (auto& used = parameterNamed(condition.parameter); used.kind == Trigger) used.value = 0;
        }
        return enter(stateIndex(transition.to));
    }
}

} // namespace kestrum
