/*
 * Connects a timeline described in scene data to a `TweenManager` that plays it. The play, resume,
 * stop, rewind and state methods go through `manager()`, which builds the manager on first use and
 * then keeps it. Changed fields therefore take effect only after `invalidate`, which drops the
 * manager and builds another. `lastStateWasPlaying_` records whether the last command was to play
 * or to stop, so that a `Local` component can pick up again when it is enabled after being
 * disabled.
 */
#include "toolkit/tweens/serialization/fun_tween_manager.h"

#include "reactive/log/log.h"

namespace vrk {
namespace {

[[noreturn, gnu::cold]] void failUnknownAction(FunTweenManager::Action action) {
    fail("Unknown action {0} for {1}", static_cast<int>(action), "FunTweenManager");
}

} // namespace

TweenManager& FunTweenManager::manager() {
    if (_manager) return *_manager;
    auto& log = Log::d();
    if (log.isDebug()) {
        log.debug(format("Creating {0} for {1}", "TweenManager", *this), LogContext::of(Handle<FunTweenManager>(this)));
    }
    // Only reported: the manager is still made, so callers get a valid reference.
    if (_timeline._elements.empty()) {
        log.error(format("{0} has no timeline elements, so it plays nothing", *this),
                  LogContext::of(Handle<FunTweenManager>(this)));
    }
    auto made = std::make_shared<TweenManager>(_timeline.timeline(), _time, _looping, Handle<SceneNode>(node()));
    const auto missing = [&](const char* list) {
        log.error(format("{0} has an empty entry in {1}, which is left out", *this, list),
                  LogContext::of(Handle<FunTweenManager>(this)));
    };
    // An empty entry is logged and skipped, and the remaining callbacks are still added in list
    // order.
    for (const auto& callback : _onStart) {
        if (!callback) {
            missing("_onStart");
            continue;
        }
        // Captures the callback object made now, so later edits to the list do not reach this
        // manager.
        made->addOnStartCallback(
            [element = callback->callback()](TweenCallback::Event event) { element->callback(event); });
    }
    for (const auto& callback : _onEnd) {
        if (!callback) {
            missing("_onEnd");
            continue;
        }
        made->addOnEndCallback(
            [element = callback->callback()](TweenCallback::Event event) { element->callback(event); });
    }
    // Stored last, so if an earlier step throws, `_manager` stays null and the next call starts
    // over.
    _manager = std::move(made);
    return *_manager;
}

void FunTweenManager::playForwards() {
    manager().play(true);
    lastStateWasPlaying_ = true;
}

void FunTweenManager::playBackwards() {
    manager().play(false);
    lastStateWasPlaying_ = true;
}

void FunTweenManager::resumeForwards() {
    manager().resume(true);
    lastStateWasPlaying_ = true;
}

void FunTweenManager::resumeBackwards() {
    manager().resume(false);
    lastStateWasPlaying_ = true;
}

void FunTweenManager::resume() {
    manager().resume();
    lastStateWasPlaying_ = true;
}

void FunTweenManager::stop() {
    manager().stop();
    lastStateWasPlaying_ = false;
}

void FunTweenManager::reverse() { manager().reverse(); }

void FunTweenManager::rewind() { manager().rewind(false); }

void FunTweenManager::rewindWithEffectsForRelative() { manager().rewind(true); }

void FunTweenManager::applyZeroState() { manager().timeline->applyStateAt(0); }

void FunTweenManager::applyMaxDurationState() {
    const auto& timeline = manager().timeline;
    timeline->applyStateAt(timeline->duration());
}

// Has no default case, so a stored number outside the enumeration falls through to the failure
// below.
void FunTweenManager::run(Action action) {
    switch (action) {
        case Action::PlayForwards: return playForwards();
        case Action::PlayBackwards: return playBackwards();
        case Action::ResumeForwards: return resumeForwards();
        case Action::ResumeBackwards: return resumeBackwards();
        case Action::Resume: return resume();
        case Action::Stop: return stop();
        case Action::Reverse: return reverse();
        case Action::Rewind: return rewind();
        case Action::RewindWithEffectsForRelative: return rewindWithEffectsForRelative();
        case Action::ApplyZeroState: return applyZeroState();
        case Action::ApplyMaxDurationState: return applyMaxDurationState();
    }
    failUnknownAction(action);
}

// The order matters. The old manager is stopped while still reachable, and the timeline is
// invalidated before `manager()` reads it again.
void FunTweenManager::invalidate() {
    if (_manager) _manager->stop();
    lastStateWasPlaying_ = false;
    _timeline.invalidate();
    _manager = nullptr;
    applyStartState();
    if (autoplays()) manager().play(true);
}

void FunTweenManager::onEnable() {
    if (autoplays()) {
        playForwards();
    } else if (_runMode == RunMode::Local && lastStateWasPlaying_) {
        resume();
    }
}

void FunTweenManager::start() {
    manager();
    applyStartState();
}

void FunTweenManager::applyStartState() {
    switch (_autoplay) {
        case AutoplayMode::ApplyZeroStateOnStart:
        case AutoplayMode::EnabledAndApplyZeroStateOnStart: applyZeroState(); break;
        case AutoplayMode::ApplyEndStateOnStart: applyMaxDurationState(); break;
        default: break;
    }
}

void FunTweenManager::onDisable() {
    // Stops the manager directly instead of calling `stop()`, which would clear
    // `lastStateWasPlaying_` and keep `onEnable` from resuming.
    if (_runMode == RunMode::Local && lastStateWasPlaying_ && _manager) _manager->stop();
}

void FunTweenManager::onDestroy() {
    // Checks `_manager` rather than calling `manager()`, so that destruction does not build one
    // just to stop it.
    if (_runMode == RunMode::Local && _manager) _manager->stop();
}

} // namespace vrk
