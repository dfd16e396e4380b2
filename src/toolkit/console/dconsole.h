#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/collections/dictionary.h"
#include "core/collections/immutable_set.h"
#include "core/data/duration.h"
#include "core/data/key_code_with_modifiers.h"
#include "core/data/ref.h"
#include "core/values/option.h"
#include "platform/engine/scene/node.h"
#include "reactive/streams/observable.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/base.h"
#include "toolkit/console/console_log.h"

namespace vrk {

class DConsoleRegistrar;
class DebugConsoleBinding;
class DebugConsoleListBinding;
class ButtonBinding;

/// The developer panel: command groups as buttons, their commands as buttons, and the engine's log. One per process.
/// Everything but the log callbacks runs on the main thread.
class DConsole {
public:
    enum class Direction { Left, Up, Right, Down };
    QEL_NESTED_ENUM_NAMES(Direction, Left, Up, Right, Down)

    /// Copies share the action, and equal commands are those of the same group, name and action.
    struct Command {
        std::string cmdGroup;
        std::string name;
        std::shared_ptr<const std::function<void()>> run;

        static Command a(std::string cmdGroup, std::string name, std::function<void()> run) {
            return {std::move(cmdGroup), std::move(name),
                    std::make_shared<const std::function<void()>>(std::move(run))};
        }
        QEL_RECORD(Command, cmdGroup, name, run)
    };

    /// Taps on a grid of screen cells, numbered column + width × row from the lower left.
    struct DebugSequenceMouseData {
        int width = 2, height = 2;
        std::vector<int> sequence;

        /// An empty sequence is the default one.
        DebugSequenceMouseData(int width = 2, int height = 2, std::vector<int> sequence = {});
    };

    /// Moves of two input axes within a time frame.
    struct DebugSequenceDirectionData {
        std::string horizonalAxisName = "Horizontal";
        std::string verticalAxisName = "Vertical";
        Duration timeframe;
        std::vector<Direction> sequence;

        /// A time frame of 0 is 5 seconds and an empty sequence the default one. Two equal neighbours throw
        /// `ArgumentException`.
        DebugSequenceDirectionData(std::string horizonalAxisName = "Horizontal",
                                   std::string verticalAxisName = "Vertical", Duration timeframe = {},
                                   std::vector<Direction> sequence = {});
    };

    using OnShow = std::function<void(DConsole&)>;
    using OnShowPtr = std::shared_ptr<const OnShow>;
    using RegistrarAction = std::function<void(DConsole&, DConsoleRegistrar&)>;

    /// The open panel.
    struct Instance {
        Handle<DebugConsoleBinding> view;
        std::shared_ptr<DynamicVerticalLayout::Init> dynamicVerticalLayout;
        std::uint64_t logCallback = 0;
        LogEntryPoolPtr pool;

        bool operator==(const Instance&) const = default;
        std::int32_t GetHashCode() const;
        std::string ToString() const;
    };

    /// A line of the engine's log.
    struct LogEntry {
        std::string message;
        LogType type = LogType::Log;
        QEL_RECORD(LogEntry, message, type)
    };

    /// The debug lock's access codes, as settings; see console_settings.h.
    static const std::vector<int>& DEFAULT_MOUSE_SEQUENCE();
    static const std::vector<Direction>& DEFAULT_DIRECTION_SEQUENCE();
    static const DebugSequenceMouseData& DEFAULT_MOUSE_DATA();
    static const DebugSequenceDirectionData& DEFAULT_DIRECTION_DATA();

    /// Made at first use, with the group "DConsole"; dropped by `FrameLoop::reset`.
    static DConsole& instance();
    DConsole();
    DConsole(const DConsole&) = delete;
    ~DConsole();

    /// A registrar for the group `prefix` whose commands `tracker` keeps.
    DConsoleRegistrar registrarFor(std::string prefix, IDisposableTracker& tracker);
    /// `action` fills the group `prefix` at the next `show`; nothing in the editor. Its commands live until `tracker`
    /// ends them.
    SubscriptionPtr registrarOnShow(IDisposableTracker& tracker, std::string prefix, RegistrarAction action,
                                    CallerData caller = CallerData::here());
    /// Adds the command to its group until the subscription ends; the group stays.
    SubscriptionPtr register_(IDisposableTracker& tracker, Command command);

    /// Opens the console on taps of screen cells, on moves of two axes and on a key, as each is given. The panel is
    /// `binding`, or else the resource "Debug Console Template".
    static Observable<Unit> registerDebugSequence(IDisposableTracker& tracker, Option<std::string> unlockCode,
                                                  Option<DebugSequenceMouseData> mouseData = None,
                                                  Option<DebugSequenceDirectionData> directionDataOpt = None,
                                                  Handle<DebugConsoleBinding> binding = nullptr,
                                                  Option<KeyCodeWithModifiers> keyboardShortcutOpt = None,
                                                  CallerData caller = CallerData::here());

    /// Closes an open panel, runs the pending builders and opens a new one. With `unlockCode`, the groups stay hidden
    /// until that word is typed into their filter.
    void show(Option<std::string> unlockCode = None, Handle<DebugConsoleBinding> binding = nullptr);
    void destroy();

    void addOnShow(OnShowPtr onShow);
    void removeOnShow(const OnShowPtr& onShow);

    /// Keeps the engine's log for a console opened later: everything in a development build or while the default
    /// logger is at `DEBUG`, else the newest 201 lines. Once per process; nothing in the editor.
    static void registerLogMessages();

    /// A copy of the saved log, oldest first.
    static std::vector<LogEntry> savedLog();
    static void clearSavedLog();
    /// The rows of one message, the last row first: the time, the type's tag and the text, cut to `lineWidth`.
    /// `cache` is the scratch list. A type outside the five throws.
    static std::vector<LogElementPtr> createEntries(const LogEntry& data, const LogEntryPoolPtr& pool,
                                                    std::vector<std::string>& cache, float lineWidth);
    /// The open panel's live append: on any thread, it hands the message to the main thread.
    /// The panel is named by its serial, as the callback may outlive it and run on any thread.
    Debug::LogListener onLogMessageReceived(std::uint64_t panel, std::shared_ptr<std::vector<std::string>> resultsTo);

    /// Commands over a set: list it, clear it, and ask and toggle each option.
    template <class A, class Options>
    static void registerHashSet(std::string name, IDisposableTracker& tracker, Ref<ImmutableHashSet<A>> pv,
                                const Options& options);

    const Dictionary<std::string, std::vector<Command>>& commands() const { return commands_; }
    const Option<Instance>& current() const { return current_; }
    std::size_t pendingBuilders() const { return onShow_.size(); }
    /// Set once the unlock word has been typed; it stays for the process.
    static bool dconsoleUnlocked();

    /// The buttons of the open group, and whether the panel is minimised.
    const std::vector<Handle<ButtonBinding>>& commandButtons() const { return commandButtons_; }
    const std::vector<Handle<ButtonBinding>>& groupButtons() const { return groupButtons_; }
    void setMinimised(bool minimised);
    bool minimised() const { return minimised_; }

    /// Empties the open panel's log list; the saved log stays.
    void clearVisibleLog();

private:
    void registerBuiltIns();
    void appendLive(std::uint64_t panel, const LogEntry& entry,
                    const std::shared_ptr<std::vector<std::string>>& scratch, const std::shared_ptr<bool>& busy);
    void showGroup(const std::string& group);
    void setupList(const Option<std::string>& unlockCode, DebugConsoleListBinding& list,
                   std::function<std::vector<Handle<ButtonBinding>>()> buttons);
    Handle<ButtonBinding> makeButton(Handle<ButtonBinding> buttonTemplate, Handle<SceneNode> holder,
                                     const std::string& label, std::function<void()> onPress);

    Dictionary<std::string, std::vector<Command>> commands_;
    std::vector<OnShowPtr> onShow_;
    /// Expires with the console, so that a registration ended after an engine reset touches nothing.
    std::shared_ptr<const int> alive_ = std::make_shared<const int>(0);
    Option<Instance> current_;
    std::vector<Handle<ButtonBinding>> groupButtons_, commandButtons_;
    bool minimised_ = false;
    /// The serial of the open panel, 0 when closed; read by the log callback on any thread.
    std::atomic<std::uint64_t> openPanel_ = 0;
    std::uint64_t lastPanel_ = 0;
};

} // namespace vrk

#include "toolkit/console/dconsole_registrar.h"

namespace vrk {

template <class A, class Options>
void DConsole::registerHashSet(std::string name, IDisposableTracker& tracker, Ref<ImmutableHashSet<A>> pv,
                               const Options& options) {
    auto r = instance().registrarFor(std::move(name), tracker);
    const auto debugText = [pv] { return exts::AnyExts::asDebugString(pv.value()); };
    (void)r.register_("List", debugText);
    (void)r.register_("Clear", [pv, debugText] {
        pv.setValue(ImmutableHashSet<A>());
        return debugText();
    });
    for (const auto& option : options) {
        (void)r.register_(format("{0}?", option), [pv, option] { return pv.value().contains(option); });
        (void)r.register_(format("Toggle {0}", option), [pv, option] {
            pv.setValue(ImmutableHashSetExts::toggle(pv.value(), option));
            return format("in set={0}", pv.value().contains(option));
        });
    }
}

} // namespace vrk
