#pragma once

#include <algorithm>

#include "reactive/streams/subject.h"

namespace vrk {

/// The instances of one kind that are active now, such as the enabled components of a type.
template <class A>
class ActiveInstanceTracker {
public:
    using Action = std::function<void(const A&)>;

    /// During a walk the set changes only when the outermost walk ends; the report is made at once.
    void onEnable(const A& instance) {
        change({instance, true});
        onEnabled_.push(instance);
    }
    void onDisable(const A& instance) {
        change({instance, false});
        onDisabled_.push(instance);
    }

    /// In the order of enabling.
    const std::vector<A>& unsafeActive() const { return active_; }

    template <class F>
    void forEach(F&& action) {
        ++walks_;
        try {
            for (const A& instance : active_) action(instance);
        } catch (...) {
            endWalk();
            throw;
        }
        endWalk();
    }

    /// Reports changes until `tracker` is disposed. `runOnEnabled` also runs now for each active instance. Either
    /// action may be null.
    void track(IDisposableTracker& tracker, const Action& runOnEnabled, const Action& runOnDisabled = nullptr) {
        constexpr CallerData site{"track", "Assets/Vendor/VRKLib/core/Data/ActiveInstanceTracker", 0};
        if (runOnEnabled) {
            onEnabled_.subscribe(tracker, runOnEnabled, site);
            forEach(runOnEnabled);
        }
        if (runOnDisabled) onDisabled_.subscribe(tracker, runOnDisabled, site);
    }

    std::string ToString() const { return format("{0} instances of {1}", active_.size(), shortTypeName<A>()); }

private:
    struct Change {
        A instance;
        bool enable;
    };

    void change(Change change) {
        if (walks_ > 0) return pending_.push_back(std::move(change));
        const auto found = std::ranges::find_if(active_, [&](const A& a) { return equals(a, change.instance); });
        if (change.enable && found == active_.end()) active_.push_back(std::move(change.instance));
        if (!change.enable && found != active_.end()) active_.erase(found);
    }

    void endWalk() {
        if (--walks_ > 0) return;
        for (Change& pending : std::exchange(pending_, {})) change(std::move(pending));
    }

    std::vector<A> active_;
    std::vector<Change> pending_;
    int walks_ = 0;
    Subject<A> onEnabled_;
    Subject<A> onDisabled_;
};

} // namespace vrk
