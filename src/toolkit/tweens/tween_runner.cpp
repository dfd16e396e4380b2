/*
 * Keeps one set of playing managers for each kind of tween time and steps them from the engine's
 * update, late update and fixed update calls. A manager's `time` picks its set, and `runningIn_`
 * marks which set lists it, which saves a search. While a set is being stepped, adds and removes
 * go to pending lists that `settle` applies afterwards. The runner itself is found through a
 * handle and made on demand.
 */
#include "toolkit/tweens/tween_runner.h"

#include <algorithm>

#include "platform/engine/loop/time.h"
#include "platform/engine/scene/node.h"
#include "platform/engine/scene/scene.h"
#include "reactive/log/log.h"

namespace vrk {
namespace {

Handle<TweenManagerRunner>& liveRunner() {
    // The handle is allocated and never freed, so it stays usable while other statics are
    // destroyed at exit.
    static auto& runner = *new Handle<TweenManagerRunner>;
    return runner;
}

// These two overloads let `contains` and `take` search both the owning lists and the list of bare
// addresses.
const TweenManager* addressOf(const TweenManagerPtr& manager) { return manager.get(); }
const TweenManager* addressOf(const TweenManager* manager) { return manager; }

template <class List>
bool contains(const List& list, const TweenManager* manager) {
    return std::any_of(list.begin(), list.end(), [&](const auto& item) { return addressOf(item) == manager; });
}

template <class List>
bool take(List& list, const TweenManager* manager) {
    return std::erase_if(list, [&](const auto& item) { return addressOf(item) == manager; }) != 0;
}

[[noreturn, gnu::cold]] void failOutOfRange(const char* message, const char* parameter, int value) {
    throw ArgumentOutOfRangeException(message, parameter, toText(value));
}

} // namespace

TweenManagerRunner::Tweens::~Tweens() {
    // A manager may have moved on to the runner that replaced this one.
    for (const auto& manager : current_) {
        // A later set could lie at the same address, and a stale marker would make `add` believe
        // that the manager was already listed there.
        if (manager->runningIn_ == this) manager->runningIn_ = nullptr;
    }
}

void TweenManagerRunner::Tweens::add(const TweenManagerPtr& manager, KestrumPhase phase) {
    // A manager played during Update but timed for LateUpdate is not applied here; it waits for
    // its own stage.
    if (phaseEqualsTweenTime(phase, manager->time)) {
        try {
            manager->timeline->applyStateAt(manager->timeline->timePassed());
        } catch (...) {
            auto& log = Log::d();
            log.error("Error trying to apply state at " + manager->context + ": " +
                      exceptionMessage(std::current_exception()));
            log.error(std::current_exception());
            // Leaves before any list is touched, so a manager that was already playing stays
            // listed.
            return;
        }
    }
    const bool inCurrent = manager->runningIn_ == this;
    if (!running_) {
        if (!inCurrent) {
            current_.push_back(manager);
            manager->runningIn_ = this;
        }
    } else if (take(toRemove_, manager.get())) {
        // Stopped and played again in one pass: one that was not playing must still start.
        if (!inCurrent && !contains(toAdd_, manager.get())) toAdd_.push_back(manager);
    } else if (!contains(toAdd_, manager.get())) {
        // A playing manager that is played again from its own callback lands here too; `settle`
        // sees its marker and does not list it twice.
        toAdd_.push_back(manager);
    }
}

void TweenManagerRunner::Tweens::remove(const TweenManager& manager) {
    if (!running_) {
        if (manager.runningIn_ != this) return;
        // Must come before the erase, which may release the last reference and destroy the
        // manager.
        const_cast<TweenManager&>(manager).runningIn_ = nullptr;
        std::erase_if(current_, [&](const TweenManagerPtr& held) { return held.get() == &manager; });
    } else if (!take(toAdd_, &manager) && !contains(toRemove_, &manager)) {
        toRemove_.push_back(&manager);
    }
}

void TweenManagerRunner::Tweens::runOn(float deltaTime) {
    running_ = true;
    // A manager stopped by an earlier one in the same pass still gets this step, because its
    // removal is only queued.
    try {
        // The list does not change during the pass: changes wait in the pending lists.
        for (std::size_t i = 0; i < current_.size(); ++i) current_[i]->update(deltaTime);
    } catch (...) {
        // Without this, `running_` would stay true after a throw, and changes made between passes
        // would be queued instead of taking effect at once.
        settle();
        throw;
    }
    settle();
}

void TweenManagerRunner::Tweens::settle() {
    running_ = false;
    if (!toRemove_.empty()) {
        // Only the held ones are touched: a manager that was stopped without playing may be gone by now.
        std::erase_if(current_, [this](const TweenManagerPtr& held) {
            if (!contains(toRemove_, held.get())) return false;
            // Cleared while the list still holds the manager, since the erase may destroy it.
            held->runningIn_ = nullptr;
            return true;
        });
        toRemove_.clear();
    }
    for (auto& manager : toAdd_) {
        if (manager->runningIn_ == this) continue;
        // The marker is set before the move, which leaves `manager` null.
        manager->runningIn_ = this;
        current_.push_back(std::move(manager));
    }
    toAdd_.clear();
}

TweenManagerRunner& TweenManagerRunner::instance() {
    auto& runner = liveRunner();
    // A runner marked for destruction counts as gone. Its replacement starts with empty sets:
    // managers listed in the old one are not carried over and must be played again.
    if (!runner || runner->isDoomed()) {
        const auto node = SceneNode::create("TweenManagerRunner");
        dontDestroyOnLoad(node);
        runner = node->addComponent<TweenManagerRunner>();
    }
    return *runner;
}

bool TweenManagerRunner::hasActiveInstance() {
    const auto& runner = liveRunner();
    return runner && !runner->isDoomed();
}

TweenManagerRunner::Tweens& TweenManagerRunner::lookupSet(TweenTime time) {
    switch (time) {
        case TweenTime::OnUpdate: return onUpdate;
        case TweenTime::OnUpdateUnscaled: return onUpdateUnscaled;
        case TweenTime::OnLateUpdate: return onLateUpdate;
        case TweenTime::OnLateUpdateUnscaled: return onLateUpdateUnscaled;
        case TweenTime::OnFixedUpdate: return onFixedUpdate;
    }
    // Reached only by a number outside the enum. Having no `default` lets compilers warn when a
    // new enumerator is not handled.
    failOutOfRange("unknown tween time", "time", static_cast<int>(time));
}

bool TweenManagerRunner::phaseEqualsTweenTime(KestrumPhase phase, TweenTime time) {
    switch (phase) {
        case KestrumPhase::Update: return time == TweenTime::OnUpdate || time == TweenTime::OnUpdateUnscaled;
        case KestrumPhase::LateUpdate:
            return time == TweenTime::OnLateUpdate || time == TweenTime::OnLateUpdateUnscaled;
        case KestrumPhase::FixedUpdate: return time == TweenTime::OnFixedUpdate;
    }
    failOutOfRange("unknown phase", "phase", static_cast<int>(phase));
}

void TweenManagerRunner::update() {
    // Set before the passes, so that a manager started from a callback is compared with the stage
    // now running.
    phase_ = KestrumPhase::Update;
    onUpdate.runOn(Time::deltaTime());
    // Runs second, so an unscaled manager started by a callback of the scaled pass joins a set
    // that is idle and gets its first step in this same frame. If the scaled pass throws, this one
    // is skipped for the frame.
    onUpdateUnscaled.runOn(Time::unscaledDeltaTime());
}

void TweenManagerRunner::lateUpdate() {
    phase_ = KestrumPhase::LateUpdate;
    onLateUpdate.runOn(Time::deltaTime());
    onLateUpdateUnscaled.runOn(Time::unscaledDeltaTime());
}

void TweenManagerRunner::fixedUpdate() {
    // The value stays after the call, so whatever is played before the next stage begins is still
    // judged as FixedUpdate.
    phase_ = KestrumPhase::FixedUpdate;
    onFixedUpdate.runOn(Time::fixedDeltaTime());
}

} // namespace vrk
