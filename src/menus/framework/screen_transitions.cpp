/*
 * Plays a shade transition as a frame routine: fade in, run the queued actions, fade out, with
 * either fade left out according to the type. The component and the routine share one
 * `RunningTransition`; while `inTransition_` points at it, a further request joins it instead of
 * starting a second routine. The routine is static and reaches the component through a handle that
 * it tests before use, so it can run on after the component is gone. Its exit guard clears
 * `inTransition_`, which lets the next request start afresh.
 */
#include "menus/framework/screen_transitions.h"

#include "reactive/log/default_scoped_log.h"
#include "reactive/log/loggers.h"
#include "toolkit/async/async.h"
#include "toolkit/async/fade_steps.h"

namespace menus {
namespace {

using TransitionType = ScreenTransitions::TransitionType;

// Created on first use and never deleted, so a routine that ends late in the shutdown of the
// process can still log.
ILog& transitionsLog() {
    static auto* const log = new DefaultScopedLog("ScreenTransitions");
    return *log;
}

// Tests a single bit: `ShadeInOut` (3) contains both `ShadeIn` (1) and `ShadeOut` (2), while
// `None` (0) matches neither, so such a transition runs its actions without any fade.
bool has(TransitionType type, TransitionType flag) {
    return (static_cast<std::uint8_t>(type) & static_cast<std::uint8_t>(flag)) != 0;
}

std::string callersText(const std::vector<std::string>& callers) {
    std::string text = "[\n  ";
    for (std::size_t i = 0; i < callers.size(); ++i) {
        if (i > 0) text += ",\n  ";
        text += callers[i];
    }
    return text + "\n]";
}

void debug(const char* pattern, const std::string& location) {
    // The level is tested before formatting, so the text is not built when debug logging is off.
    if (transitionsLog().isDebug()) transitionsLog().debug(format(pattern, location));
}

/// Ends the transition however its routine ends: finished, stopped or dropped with the runner.
class ClearOnExit {
public:
    ClearOnExit(std::function<void()> clear) : clear_(std::move(clear)) {}
    ClearOnExit(const ClearOnExit&) = delete;
    ~ClearOnExit() { clear_(); }

private:
    std::function<void()> clear_;
};

Routine nothing() { co_return; }

} // namespace

std::string_view transitionTypeName(TransitionType type) {
    switch (type) {
        case TransitionType::None: return "None";
        case TransitionType::ShadeIn: return "ShadeIn";
        case TransitionType::ShadeOut: return "ShadeOut";
        case TransitionType::ShadeInOut: return "ShadeInOut";
    }
    return "None";
}

void ScreenTransitions::RunningTransition::runActions() {
    // By index: an action may add another, which then runs in this same pass.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        // Moved out of the vector before the call: the action may append to `actions`, and the
        // reallocation would otherwise destroy the function while it is running.
        const auto action = std::move(actions[i]);
        action();
    }
    actions.clear();
    // Set only after the whole pass. A request made from inside an action still reads false, so it
    // is queued for this loop rather than run nested in the current action.
    actionDone = true;
}

FrameRoutinePtr ScreenTransitions::doTransition(std::function<void()> doBetweenInAndOut, TransitionType type,
                                                CallerData caller) {
    // Calling an empty `std::function` throws, so a transition without an action gets one that
    // does nothing.
    if (!doBetweenInAndOut) doBetweenInAndOut = [] {};
    const std::string location = format("{0}/`{1} @ {2}:{3}`", transitionTypeName(type), caller.callerMemberName,
                                        caller.callerFilePath, caller.callerLineNumber);
    if (const auto running = inTransition_) {
        transitionsLog().error(format("transition start called from {0} while already in transition, ", location) +
                               format("previous action done={0}!\n", running->actionDone ? "True" : "False") +
                               format("previous callers = {0}", callersText(running->callers)));
        // After the pass nobody reads the queue again, so an action that arrives during the fade
        // out runs here, on the caller's stack, before this method returns.
        if (running->actionDone) {
            doBetweenInAndOut();
        } else {
            running->actions.push_back(std::move(doBetweenInAndOut));
            running->callers.push_back(location);
        }
        return ASync::StartFrameRoutine(nothing());
    }
    auto running = std::make_shared<RunningTransition>();
    running->actions.push_back(std::move(doBetweenInAndOut));
    running->callers.push_back(location);
    // Published before the routine starts, so a request made by the very first action already
    // finds a transition to join.
    inTransition_ = running;
    debug("transition start from {0}", location);
    return ASync::StartFrameRoutine(transition(Handle<ScreenTransitions>(this), running, type, location));
}

void ScreenTransitions::setAlpha(float p) {
    if (!transitionImage.get()) return;
    // The present colour is read back first so that red, green and blue survive the change of
    // alpha.
    Color color = transitionImage->color();
    color.a = screensTransitionCurve.evaluate(p);
    transitionImage->setColor(color);
}

Routine ScreenTransitions::transition(Handle<ScreenTransitions> self, std::shared_ptr<RunningTransition> running,
                                      TransitionType type, std::string location) {
    // The pointer comparison matters when `onDestroy` has already reset the field: an old routine
    // that ends later must not clear a transition that it does not own.
    const ClearOnExit clear([self, running] {
        if (auto* transitions = self.get(); transitions && transitions->inTransition_ == running)
            transitions->inTransition_ = nullptr;
    });
    // Each fade lasts the component's duration; a component gone with its scene fades no more.
    const auto fade = [self](bool in) {
        const auto duration = self.get() ? self->screensTransitionDuration : qel::lib::Duration(0);
        // Each ends in the frame of its last step, so that what follows (the action, the other fade) runs in that
        // same frame: a frame between them would hold the full shade alone on the screen for as long as the action
        // takes.
        return fadeSteps(duration, TimeScale::Kestrum, [self, in](float progress) {
            // A fade out walks the same curve backwards: at progress 0.25 a fade in passes 0.25 to
            // `setAlpha` and a fade out passes 0.75.
            if (auto* transitions = self.get()) transitions->setAlpha(in ? progress : 1 - progress);
        });
    };
    if (has(type, TransitionType::ShadeIn)) {
        debug("transition shade in start from {0}", location);
        auto fadeIn = fade(true);
        co_yield fadeIn;
        debug("transition shade in done from {0}", location);
    }
    if (transitionsLog().isDebug())
        transitionsLog().debug(format("transition {0} from {1}", "doBetweenInAndOut", location));
    // Does not depend on the component: the routine holds `running` itself, so the actions run
    // even if the scene went away during the fade in.
    running->runActions();
    if (transitionsLog().isDebug())
        transitionsLog().debug(format("transition {0} done from {1}", "doBetweenInAndOut", location));
    if (has(type, TransitionType::ShadeOut)) {
        debug("transition shade out start from {0}", location);
        auto fadeOut = fade(false);
        co_yield fadeOut;
        debug("transition shade out done from {0}", location);
    }
    debug("transition end from {0}", location);
}

} // namespace menus
