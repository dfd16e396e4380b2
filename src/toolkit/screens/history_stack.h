#pragma once

#include <functional>
#include <set>

#include "core/text/sequence_text.h"
#include "toolkit/screens/screen.h"

namespace vrk {

namespace detail {
/// The engine's count of loaded scenes; 0 is logged as an error and answered as it is.
int loadedSceneCount(ILog& log);
/// Switches off the roots of a scene that no screen of the history holds any more, then unloads it: by loading the
/// empty scene when it is the last one, else asynchronously, lowering `loadedScenes`.
void letSceneGo(const RuntimeSceneRef& scene, int& loadedScenes, const SceneName& emptySceneName, ILog& log);
[[noreturn, gnu::cold]] void refuseNullScreen(const char* parameter);
void logWithStackState(ILog& log, LogLevel level, std::string_view message, const std::string& stackState);
} // namespace detail

/// The back-navigation history: the screens passed through, the top being the one on show. It is never empty, and
/// keeps the scenes of the screens it holds hidden, shown or unloaded as screens come and go.
///
/// Screens are shared, and pinned while they are removed, since a screen may navigate away from inside its own
/// handler.
template <class Screen>
class HistoryStack {
public:
    using ScreenPtr = std::shared_ptr<Screen>;

    /// Chooses how far a step back goes.
    class PopPredicate {
    public:
        virtual ~PopPredicate() = default;
        /// `currentScreenIndex` counts from the top: 0 is the current screen.
        virtual bool matches(std::uint32_t currentScreenIndex, const Screen& screen) const = 0;
        virtual std::string ToString() const = 0;
    };

    /// One step.
    class Once final : public PopPredicate {
    public:
        static const Once& instance() {
            static const Once once;
            return once;
        }
        bool matches(std::uint32_t currentScreenIndex, const Screen&) const override { return currentScreenIndex == 1; }
        std::string ToString() const override { return "Once"; }
    };

    /// Back to the screen that is the same object as `screen`.
    class ToScreen final : public PopPredicate {
    public:
        explicit ToScreen(std::shared_ptr<const IUsableScreen<>> screen) : screen(std::move(screen)) {}

        bool matches(std::uint32_t, const Screen& candidate) const override {
            return static_cast<const IUsableScreen<>*>(&candidate) == screen.get();
        }
        std::string ToString() const override { return format("{0}({1})", "ToScreen", screen->ToString()); }

        const std::shared_ptr<const IUsableScreen<>> screen;
    };

    template <class Tag>
    using GetTags = std::function<std::set<Tag>(const Screen&)>;

    /// Back to the nearest screen below the current one that carries any of `tags` (`shouldMatchTag`), or none of
    /// them.
    template <class Tag>
    class ByScreenTags final : public PopPredicate {
    public:
        ByScreenTags(std::set<Tag> tags, bool shouldMatchTag, GetTags<Tag> getScreenTags)
            : tags(std::move(tags)), shouldMatchTag(shouldMatchTag), getScreenTags(std::move(getScreenTags)) {}

        bool matches(std::uint32_t currentScreenIndex, const Screen& screen) const override {
            if (currentScreenIndex == 0) return false;
            const auto screenTags = getScreenTags(screen);
            const bool hasAny =
                std::any_of(tags.begin(), tags.end(), [&](const Tag& tag) { return screenTags.contains(tag); });
            return hasAny == shouldMatchTag;
        }
        std::string ToString() const override {
            return format("{0}({1}, match={2})", "ByScreenTags", exts::IEnumerableExts::mkString(tags, ", ", "[", "]"),
                          shouldMatchTag);
        }

        const std::set<Tag> tags;
        const bool shouldMatchTag;
        const GetTags<Tag> getScreenTags;
    };

    HistoryStack(ScreenPtr initialScreen, SceneName emptySceneName)
        : emptySceneName(std::move(emptySceneName)), stack_{std::move(initialScreen)} {
        if (!stack_.back()) detail::refuseNullScreen("initialScreen");
    }

    const ScreenPtr& current() const { return stack_.back(); }
    std::int32_t size() const { return static_cast<std::int32_t>(stack_.size()); }
    bool contains(const ScreenPtr& screen) const {
        return std::find(stack_.begin(), stack_.end(), screen) != stack_.end();
    }
    /// From the top down.
    std::vector<ScreenPtr> screens() const { return {stack_.rbegin(), stack_.rend()}; }

    /// Covers the current screen, hiding its scene unless the new one shares it.
    void push(ScreenPtr newScreen, ILog& log) {
        if (log.isDebug()) {
            logStackState(log, LogLevel::DEBUG,
                          format("Pushing to top of history stack, {0}={1}", "newScreen", newScreen));
        }
        const auto oldScene = current()->associatedScene();
        const auto newScene = newScreen->associatedScene();
        if (oldScene != newScene && oldScene.isSome()) oldScene.unsafeGet()->hide(log);
        stack_.push_back(std::move(newScreen));
        setupScreen(*current(), log);
    }

    /// Disposes the current screen and puts `newScreen` in its place. A scene that both share stays.
    void replace(ScreenPtr newScreen, ILog& log) {
        int loadedScenes = getLoadedSceneCount(log);
        if (log.isDebug()) {
            logStackState(log, LogLevel::DEBUG,
                          format("Replacing top of history stack, {0}={1}, ", "newScreen", newScreen) +
                              format("{0}={1}", "loadedSceneCount", loadedScenes));
        }
        const ScreenPtr old = std::move(stack_.back());
        stack_.pop_back();
        // The new screen already holds its scene, so that the clean-up does not unload it from under it.
        cleanupScreen(*old, loadedScenes, log, newScreen.get());
        stack_.push_back(std::move(newScreen));
        setupScreen(*current(), log);
    }

    /// Removes the screens above the first that `predicate` matches; when none matches, all but the first.
    void pop(const PopPredicate& predicate, ILog& log) {
        int loadedScenes = getLoadedSceneCount(log);
        if (log.isDebug()) {
            logStackState(log, LogLevel::DEBUG,
                          format("Popping history stack, {0}={1}, ", "predicate", predicate.ToString()) +
                              format("{0}={1}", "loadedSceneCount", loadedScenes));
        }
        std::uint32_t above = 0;
        bool found = false;
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it, ++above) {
            if (predicate.matches(above, **it)) {
                found = true;
                break;
            }
        }
        if (!found) {
            logStackState(
                log, LogLevel::ERROR,
                format("Unable to find a screen in stack by {0}! Going back to first screen.", predicate.ToString()));
            above -= 1;
        }
        if (above == 0) {
            logStackState(log, LogLevel::ERROR,
                          format("Trying to go back to same screen with {0}!", predicate.ToString()));
        } else {
            const ScreenPtr leaving = current();
            leaving->onLeave();
        }
        for (std::uint32_t i = 0; i < above; ++i) {
            const ScreenPtr old = std::move(stack_.back());
            stack_.pop_back();
            cleanupScreen(*old, loadedScenes, log);
        }
        setupScreen(*current(), log);
    }

    /// "[" + the analytics names from the top down + "]".
    std::string debugStackState() const {
        std::vector<std::string> names;
        for (auto it = stack_.rbegin(); it != stack_.rend(); ++it)
            names.push_back(IScreenExts::analyticsScreenName(**it));
        return exts::IEnumerableExts::mkStringEnum(names);
    }

    void logStackState(ILog& log, LogLevel level, std::string_view message) const {
        detail::logWithStackState(log, level, message, debugStackState());
    }

    /// The engine's count of loaded scenes; 0 is logged as an error and answered as it is.
    static int getLoadedSceneCount(ILog& log) { return detail::loadedSceneCount(log); }

    const SceneName emptySceneName;

    /// `old` has left the stack already; `incoming`, about to enter it, counts as a holder of its scene too.
    void cleanupScreen(Screen& old, int& loadedScenes, ILog& log, const Screen* incoming = nullptr) {
        if (log.isDebug()) log.debug(format("Cleaning up {0}.", old.ToString()));
        old.Dispose();
        const auto scene = old.associatedScene();
        if (scene.isNone()) return;
        const auto holds = [&](const Screen& screen) {
            const auto own = screen.associatedScene();
            return own.isSome() && own.unsafeGet() == scene.unsafeGet();
        };
        const bool stillHeld =
            std::any_of(stack_.begin(), stack_.end(), [&](const ScreenPtr& s) { return holds(*s); }) ||
            (incoming && holds(*incoming));
        if (!stillHeld) detail::letSceneGo(scene.unsafeGet()->sceneRef(), loadedScenes, emptySceneName, log);
    }

    static void setupScreen(const Screen& screen, ILog& log) {
        const auto scene = screen.associatedScene();
        if (scene.isNone()) return;
        if (log.isDebug()) {
            log.debug(
                format("Setting up associated scene {0} for {1}", scene.unsafeGet()->ToString(), screen.ToString()));
        }
        scene.unsafeGet()->unhide(log);
    }

private:
    /// The top is the back.
    std::vector<ScreenPtr> stack_;
};

} // namespace vrk
