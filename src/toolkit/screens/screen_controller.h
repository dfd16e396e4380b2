#pragma once

#include "reactive/log/loggers.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/screens/history_stack.h"

namespace vrk {

template <class Screen = void, class ScreenType = void>
class ScreenController;

template <>
class ScreenController<> {
public:
    /// True while back clicks are to be ignored.
    using IgnoreBackClicks = std::function<bool()>;
};

/// Shows one screen at a time and keeps the history of those passed through. Misuse is logged with the history's
/// state and otherwise ignored. Entering a screen activates its node, calls its `onEnter` and then `onEnterScreen`.
///
/// The current screen and the screen being moved to are pinned during each move, so a screen may navigate from inside
/// its own handlers. The controller must stay where it was made.
template <class Screen, class ScreenType>
class ScreenController {
public:
    using ScreenPtr = std::shared_ptr<Screen>;
    using Stack = HistoryStack<Screen>;
    using IgnoreBackClicks = ScreenController<>::IgnoreBackClicks;
    using Comparer = std::function<bool(const ScreenPtr&, const ScreenPtr&)>;

    /// Absent functions answer false; the absent comparer is identity; the absent logger is `Log::d()`.
    ScreenController(std::function<void(const ScreenPtr&)> onEnterScreen, ScreenPtr initialScreen,
                     SceneName emptySceneName, std::function<bool()> userClickedBackHanded = nullptr,
                     IgnoreBackClicks ignoreBackPresses = nullptr, ILog* log = nullptr, Comparer comparer = nullptr)
        : stack(std::move(initialScreen), std::move(emptySceneName)),
          active_(stack.current()),
          comparer(comparer ? std::move(comparer) : Comparer(equals<ScreenPtr>)),
          userClickedBackHanded(userClickedBackHanded ? std::move(userClickedBackHanded) : never()),
          ignoreBackPresses(ignoreBackPresses ? std::move(ignoreBackPresses) : never()),
          log_(ScopedLogExts::withScope(log ? *log : Log::d(), "ScreenController")) {
        activeSelfSubscription_ = active_.subscribe(
            NoOpDisposableTracker::instance(),
            [this, onEnterScreen = std::move(onEnterScreen)](const ScreenPtr& screen) {
                const ScreenPtr pinned = screen;
                if (log_.isDebug()) log_.debug(format("active = {0}", IScreenExts::analyticsScreenName(*pinned)));
                pinned->sceneNode()->setActive(true);
                pinned->onEnter();
                if (onEnterScreen) onEnterScreen(pinned);
            },
            CallerData{"ScreenController", "Assets/Plugins/modules/screen-controller/ScreenController", 50});
    }

    ScreenController(const ScreenController&) = delete;
    ScreenController& operator=(const ScreenController&) = delete;

    RxVal<ScreenPtr> active() const { return active_; }
    ILog& log() { return log_; }

    /// Once a frame: a back press of the current screen counts as a click on back.
    void update() {
        if (active_.value()->backWasPressed()) userClickedBack();
    }

    /// One step back, unless something else, the current screen or a lone history takes the click.
    void userClickedBack() {
        if (userClickedBackHanded()) return;
        if (ignoreBackPresses()) return;
        const ScreenPtr current = active_.value();
        if (current->handleBack()) return;
        if (stack.size() <= 1) return;
        back();
    }

    void back() { backByPredicate(Stack::Once::instance()); }

    /// Each screen that becomes the top on the way is left and removed in turn.
    void backToRoot() {
        while (stack.size() > 1) stack.pop(Stack::Once::instance(), log_);
        active_.setValue(stack.current());
    }

    void backTo(const ScreenPtr& screen) { backByPredicate(typename Stack::ToScreen(screen)); }

    /// Back to the nearest screen below the current one that carries any of `tags`.
    template <class Tag>
    void backToTags(std::set<Tag> tags, typename Stack::template GetTags<Tag> getTags) {
        backByPredicate(typename Stack::template ByScreenTags<Tag>(std::move(tags), true, std::move(getTags)));
    }

    /// Back to the nearest screen below the current one that carries none of the tags.
    template <class Tag>
    void backSkippingTagged(std::set<Tag> skipIfHasAnyOfTheseTags, typename Stack::template GetTags<Tag> getTags) {
        backByPredicate(
            typename Stack::template ByScreenTags<Tag>(std::move(skipIfHasAnyOfTheseTags), false, std::move(getTags)));
    }

    /// The screen being left decides whether it stays in the history under the new one.
    void goToNextScreen(ScreenPtr newScreen) {
        const ScreenPtr current = active_.value();
        const bool replace = !current->recordInHistory(*newScreen);
        goToScreen(std::move(newScreen), replace);
    }

    void replaceCurrentScreen(ScreenPtr newScreen) { goToScreen(std::move(newScreen), true); }

    /// Quietly nothing for the current screen.
    void replaceCurrentScreenIfDifferent(ScreenPtr newScreen) {
        if (comparer(newScreen, active_.value())) return;
        goToScreen(std::move(newScreen), true);
    }

    void logStackState(ILog& log, LogLevel level, std::string_view message) const {
        stack.logStackState(log, level, message);
    }

    const Stack& history() const { return stack; }

private:
    static std::function<bool()> never() {
        return [] { return false; };
    }

    void backByPredicate(const typename Stack::PopPredicate& predicate) {
        const ScreenPtr pinned = active_.value();
        stack.pop(predicate, log_);
        active_.setValue(stack.current());
    }

    void goToScreen(ScreenPtr newScreen, bool replace) {
        const ScreenPtr current = active_.value();
        if (comparer(newScreen, current)) {
            stack.logStackState(log_, LogLevel::ERROR, "Trying to go to same screen!");
            return;
        }
        if (stack.contains(newScreen)) {
            stack.logStackState(
                log_, LogLevel::ERROR,
                format("New screen {0} ({1}={2}) is already in the screens stack, ", newScreen, "replace", replace) +
                    "going back to it instead!");
            backTo(newScreen);
            return;
        }
        stack.current()->onLeave();
        if (replace) {
            stack.replace(newScreen, log_);
        } else {
            stack.push(newScreen, log_);
        }
        active_.setValue(newScreen);
    }

    Stack stack;
    SubscriptionPtr activeSelfSubscription_;
    RxRef<ScreenPtr> active_;
    const Comparer comparer;
    const std::function<bool()> userClickedBackHanded;
    const IgnoreBackClicks ignoreBackPresses;
    ScopedLog log_;
};

} // namespace vrk
