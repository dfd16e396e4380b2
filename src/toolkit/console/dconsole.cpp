/*
 * Keeps the table of debug commands and builds the panel that shows them. Commands enter through
 * `register_` and leave when their subscription ends, while builders queued by `registrarOnShow`
 * wait until `show` runs them. `show` closes the old panel, runs the builders, makes the group
 * buttons and log rows, and only then attaches the live log listener; `destroy` takes all of it
 * down again. Pressing a group button rebuilds the command buttons through `showGroup`, and
 * `setupList` filters both lists and applies the unlock word. `openPanel_` tells log callbacks on
 * other threads which panel is open.
 */
#include "toolkit/console/dconsole.h"

#include <algorithm>
#include <atomic>

#include <malloc.h>

#include "core/exts/string_exts.h"
#include "platform/engine/content/resources.h"
#include "platform/engine/scene/scene.h"
#include "platform/engine/system/application.h"
#include "toolkit/async/timed_futures.h"
#include "toolkit/console/console_binding.h"
#include "toolkit/console/console_settings.h"
#include "toolkit/nodes/event_exts.h"
#include "toolkit/runtime.h"

namespace vrk {
namespace {

// Kept outside the console object, so it outlives a console dropped by an engine reset.
// `setupList` sets it, and a later `show` with an unlock word then shows its groups at once.
std::atomic<bool> unlocked = false;

using Extensions::StringExts::toLowerAscii;

/// Ordinal, ignoring the case of ASCII letters.
bool equalsIgnoreCase(std::string_view a, std::string_view b) { return toLowerAscii(a) == toLowerAscii(b); }

bool containsIgnoreCase(std::string_view text, std::string_view part) {
    // An empty `part` is found at position 0, so an empty filter matches every label; "gc" is
    // found in "Run GC" at 4.
    return toLowerAscii(text).find(toLowerAscii(part)) != std::string::npos;
}

/// Letters ignoring case first; case only breaks ties, lower before upper.
bool groupOrder(const std::string& a, const std::string& b) {
    const auto fa = toLowerAscii(a), fb = toLowerAscii(b);
    if (fa != fb) return fa < fb;
    // In ASCII lower-case letters have the higher codes, so `>` puts "audio" before "Audio". Equal
    // strings give false both ways, as a sort's ordering must.
    return a > b;
}

} // namespace

DConsole::DebugSequenceMouseData::DebugSequenceMouseData(int width, int height, std::vector<int> sequence)
    : width(width), height(height), sequence(sequence.empty() ? DEFAULT_MOUSE_SEQUENCE() : std::move(sequence)) {}

DConsole::DebugSequenceDirectionData::DebugSequenceDirectionData(std::string horizonalAxisName,
                                                                 std::string verticalAxisName, Duration timeframe,
                                                                 std::vector<Direction> sequence)
    : horizonalAxisName(std::move(horizonalAxisName)),
      verticalAxisName(std::move(verticalAxisName)),
      timeframe(timeframe == Duration() ? Duration::fromSeconds(5) : timeframe),
      sequence(sequence.empty() ? DEFAULT_DIRECTION_SEQUENCE() : std::move(sequence)) {
    // Reads the member through `this`, because the parameter of the same name may have been moved
    // from. The default sequence is checked too. Left, Left, Up throws and reports positions 0 and
    // 1.
    for (std::size_t i = 1; i < this->sequence.size(); ++i) {
        if (this->sequence[i - 1] == this->sequence[i]) {
            throw ArgumentException(
                format("{0} sequence can't contain subsequent elements! ", "DebugSequenceDirectionData") +
                    format("Found {0} at {1} & {2}.", this->sequence[i], i - 1, i),
                "sequence");
        }
    }
}

const std::vector<int>& DConsole::DEFAULT_MOUSE_SEQUENCE() { return DebugConsoleSettings::instance().mouseSequence; }

const std::vector<DConsole::Direction>& DConsole::DEFAULT_DIRECTION_SEQUENCE() {
    return DebugConsoleSettings::instance().directionSequence;
}

// Built with no arguments, so the grid is 2 by 2 and the sequence comes from the settings; those
// are read at the first call, not at program start.
const DConsole::DebugSequenceMouseData& DConsole::DEFAULT_MOUSE_DATA() { return untilReset<DebugSequenceMouseData>(); }

const DConsole::DebugSequenceDirectionData& DConsole::DEFAULT_DIRECTION_DATA() {
    return untilReset<DebugSequenceDirectionData>();
}

// Combines the same four fields that `==` compares, so equal instances hash alike. The two shared
// pointers count by identity, not by what they point to.
std::int32_t DConsole::Instance::GetHashCode() const {
    std::int32_t hash = hashOf(view);
    hash = combineHash(hash, hashOf(dynamicVerticalLayout));
    hash = combineHash(hash, hashOf(logCallback));
    return combineHash(hash, hashOf(pool));
}

std::string DConsole::Instance::ToString() const {
    return format("Instance(view: {0}, dynamicVerticalLayout: {1}, logCallback: {2}, pool: {3})", view,
                  static_cast<const void*>(dynamicVerticalLayout.get()), logCallback,
                  static_cast<const void*>(pool.get()));
}

// The built-in commands are added in the slot's constructor, so no caller gets a console without
// them. `registerBuiltIns` works on the object itself; calling `instance()` from there would
// re-enter this construction.
DConsole& DConsole::instance() {
    struct Slot {
        DConsole console;
        Slot() { console.registerBuiltIns(); }
    };
    return untilReset<Slot>().console;
}

DConsole::DConsole() = default;

DConsole::~DConsole() {
    // The scenes are gone by now; only the engine's log still knows the panel.
    if (current_.isSome()) Debug::removeLogListener(current_.get().logCallback);
}

bool DConsole::dconsoleUnlocked() { return unlocked; }

DConsoleRegistrar DConsole::registrarFor(std::string prefix, IDisposableTracker& tracker) {
    return DConsoleRegistrar(*this, std::move(prefix), tracker);
}

SubscriptionPtr DConsole::register_(IDisposableTracker& tracker, Command command) {
    // `at` below needs the group to exist. A group whose commands have all ended keeps its empty
    // list, so it still gets a button.
    if (!commands_.find(command.cmdGroup)) commands_.add(command.cmdGroup, {});
    commands_.at(command.cmdGroup).push_back(command);
    // Holds a weak reference to `alive_`, since a tracker may end the subscription after the
    // console is gone and `this` would then dangle.
    const auto subscription = Subscription::a([this, alive = std::weak_ptr(alive_), command] {
        if (alive.expired()) return;
        if (auto* list = commands_.find(command.cmdGroup)) {
            // Equality includes the shared action pointer, so two commands made separately under
            // the same group and name stay distinct, and each subscription removes its own.
            const auto found = std::ranges::find_if(*list, [&](const Command& c) { return c == command; });
            if (found != list->end()) list->erase(found);
        }
    });
    tracker.track(subscription, CallerData{"DConsole register", "", 0});
    return subscription;
}

SubscriptionPtr DConsole::registrarOnShow(IDisposableTracker& tracker, std::string prefix, RegistrarAction action,
                                          CallerData caller) {
    if (!Application::isPlaying()) return Subscription::empty();
    // Held by shared pointer because `std::function` has no equality; `removeOnShow` finds the
    // builder by its address. The tracker is captured by address as well, and its subscription
    // below takes a waiting builder off the list.
    const auto builder = std::make_shared<const OnShow>(
        [prefix = std::move(prefix), action = std::move(action), tracker = &tracker](DConsole& console) {
            DConsoleRegistrar registrar(console, prefix, *tracker);
            action(console, registrar);
        });
    addOnShow(builder);
    const auto subscription = Subscription::a([this, alive = std::weak_ptr(alive_), builder] {
        if (!alive.expired()) removeOnShow(builder);
    });
    tracker.track(subscription, CallerData{"registrarOnShow", caller.callerFilePath, caller.callerLineNumber});
    return subscription;
}

void DConsole::addOnShow(OnShowPtr onShow) { onShow_.push_back(std::move(onShow)); }

// Finds nothing once `show` has taken the list, so ending the subscription after the builder has
// run is harmless here. The commands it added have subscriptions of their own.
void DConsole::removeOnShow(const OnShowPtr& onShow) {
    const auto found = std::ranges::find(onShow_, onShow);
    if (found != onShow_.end()) onShow_.erase(found);
}

// The label becomes both the node's name and the visible text; the filter in `setupList` matches
// against the text.
Handle<ButtonBinding> DConsole::makeButton(Handle<ButtonBinding> buttonTemplate, Handle<SceneNode> holder,
                                           const std::string& label, std::function<void()> onPress) {
    const auto button = instantiate(buttonTemplate, holder);
    button->node().setParent(holder, false);
    button->node().setActive(true);
    button->node().setName(label);
    button->text->setText(label);
    (void)KestrumEventExts::subscribe(button->button->onClick, std::move(onPress));
    return button;
}

void DConsole::show(Option<std::string> unlockCode, Handle<DebugConsoleBinding> binding) {
    const auto template_ =
        binding ? binding : Resources::load<DebugConsoleBinding>(DebugConsoleSettings::instance().consoleTemplate);
    // Returns before anything changes: a panel already open stays, and the pending builders still
    // wait for a later call.
    if (!template_) {
        Log::d().error(format("DConsole: there is no console template at '{0}'.",
                              DebugConsoleSettings::instance().consoleTemplate));
        return;
    }
    // The old panel goes first, so that its listener, rows and buttons are released before the
    // members that track them are filled again. The builders then run before the groups are read,
    // which gives the groups they add a button in this same panel.
    destroy();

    // A builder may register more builders, which wait for the next show.
    for (const auto pending = std::exchange(onShow_, {}); const auto& builder : pending) (*builder)(*this);

    const auto view = instantiate(template_);
    dontDestroyOnLoad(view->node());
    view->node().setActive(true);
    commandButtons_.clear();
    groupButtons_.clear();
    minimised_ = false;

    // Takes no unlock word: this list stays empty until a group button is pressed, and those
    // buttons are hidden while the panel is locked.
    setupList(None, *view->commands, [this] { return commandButtons_; });

    // The names are copied out so that they can be sorted; the table itself keeps its order.
    std::vector<std::string> groups;
    for (const auto& [group, list] : commands_) groups.push_back(group);
    std::ranges::stable_sort(groups, groupOrder);
    for (const auto& group : groups) {
        groupButtons_.push_back(
            makeButton(view->buttonTemplate, view->commandGroups->holder, group, [this, group] { showGroup(group); }));
    }
    // Must follow the loop above, since it applies the filter once to the buttons that exist by
    // then and so hides them while locked.
    setupList(unlockCode, *view->commandGroups, [this] { return groupButtons_; });

    // The rows of the saved log, built from a copy: building may log, which takes the saved log's lock.
    const auto pool = LogEntryPool::a(LogEntryPool::Init::noReparenting(
        "DConsole log entry pool", [logEntry = view->logEntry] { return logEntry.instantiate(); }));
    // One scratch list serves the saved rows here and then the live callback, which shares its
    // ownership.
    const auto scratch = std::make_shared<std::vector<std::string>>();
    std::vector<DynamicVerticalLayout::ElementPtr> rows;
    for (const auto& entry : savedLog()) {
        for (auto& row : createEntries(entry, pool, *scratch, view->lineWidth())) rows.push_back(std::move(row));
    }
    // The latest rows show first.
    const auto list = std::make_shared<DynamicVerticalLayout::Init>(view->dynamicLayout, std::move(rows), true);
    // Serials start at 1, which leaves 0 free to mean closed. If panel 1 is closed and panel 2
    // opened, a late callback still carrying 1 can be told apart from the new panel's.
    const std::uint64_t panel = ++lastPanel_;
    current_ =
        Option<Instance>(Instance{view, list, Debug::addLogListener(onLogMessageReceived(panel, scratch)), pool});
    // Set after `current_`, so a callback that sees this serial does not get ahead of the panel it
    // names.
    openPanel_ = panel;

    (void)KestrumEventExts::subscribe(view->closeButton->onClick, [this] { destroy(); });
    (void)KestrumEventExts::subscribe(view->minimiseButton->onClick, [this] { setMinimised(!minimised_); });
}

// The minimise button is not among the nodes hidden here, as it is what brings the panel back.
void DConsole::setMinimised(bool minimised) {
    if (current_.isNone()) return;
    minimised_ = minimised;
    const auto& view = current_.get().view;
    for (const auto node :
         {Handle<SceneNode>(view->closeButton->node()), Handle<SceneNode>(view->commandGroups->node()),
          Handle<SceneNode>(view->commands->node()), view->logPanel}) {
        node->setActive(!minimised);
    }
}

void DConsole::showGroup(const std::string& group) {
    if (current_.isNone()) return;
    // A copy of the handle, so the rest of the method does not depend on `current_` staying as it
    // is.
    const auto view = current_.get().view;
    view->commandGroupLabel->setText(group);
    const auto holder = view->commands->holder;
    for (const auto& child : holder->children()) kestrum::destroy(child);
    // The nodes behind these handles have just been destroyed, and the command filter reads this
    // list through its callback, so it must hold only the new buttons.
    commandButtons_.clear();
    // A copy: a command's press may change its group.
    const auto list = commands_.find(group) ? *commands_.find(group) : std::vector<Command>();
    // Each button shares ownership of its action, so the action lives as long as the button's
    // handler does, even if the table drops the command.
    for (const auto& command : list) {
        commandButtons_.push_back(
            makeButton(view->buttonTemplate, holder, command.name, [run = command.run] { (*run)(); }));
    }
}

// `buttons` is a function rather than a list because `showGroup` replaces the command buttons
// while the filter stays subscribed; each run asks for the current ones.
void DConsole::setupList(const Option<std::string>& unlockCode, DebugConsoleListBinding& list,
                         std::function<std::vector<Handle<ButtonBinding>>()> buttons) {
    const auto update = [unlockCode, buttons](const std::string& typed) {
        std::string query = typed;
        // The whole text must equal the word, ignoring case: with "abc" as the word, "ABC" unlocks
        // and "abcd" does not. The query is then emptied, or the word itself would filter the
        // groups and probably hide them all.
        if (unlockCode.isSome() && equalsIgnoreCase(query, unlockCode.get())) {
            unlocked = true;
            query.clear();
        }
        // Without a word the list is never locked. With one, text typed before unlocking changes
        // nothing visible, as every button stays inactive.
        const bool mayShow = unlockCode.isNone() || unlocked;
        for (const auto& button : buttons()) {
            if (button) button->node().setActive(mayShow && containsIgnoreCase(button->text->text(), query));
        }
    };
    // The handlers outlive this call, so they keep a handle to the input, tested before use,
    // instead of the `list` reference.
    const auto input = Handle(list.filterInput);
    (void)KestrumEventExts::subscribe(list.clearFilterButton->onClick, [input] {
        if (input) input->setText("");
    });
    (void)KestrumEventExts::subscribe(list.filterInput->onValueChanged, update);
    // Buttons are made active, so this first run is what hides them when a word is still needed.
    update("");
}

void DConsole::destroy() {
    if (current_.isNone()) return;
    // `current_` is emptied before the teardown, so a nested call to `destroy` returns at once and
    // `setMinimised`, `showGroup` and `clearVisibleLog` find no panel.
    const Instance instance = std::exchange(current_, None).get();
    // Cleared before the listener is removed: a callback already running on another thread can
    // then see that its panel has closed.
    openPanel_ = 0;
    Debug::removeLogListener(instance.logCallback);
    // The layout that shows the rows goes before the pool that made them, and the view that
    // contains both goes last.
    instance.dynamicVerticalLayout->Dispose();
    instance.pool->dispose([](const Handle<VerticalLayoutLogEntry>& row) {
        if (row) kestrum::destroy(row);
    });
    if (instance.view) kestrum::destroy(Handle<SceneNode>(instance.view->node()));
    commandButtons_.clear();
    groupButtons_.clear();
}

void DConsole::clearVisibleLog() {
    if (current_.isSome()) current_.get().dynamicVerticalLayout->clearLayoutData();
}

// The tracker never ends, so these commands stay as long as the console. The two self-tests cover
// both ways a press can report: a value ready at once, and a future that completes a second later.
void DConsole::registerBuiltIns() {
    auto r = registrarFor("DConsole", NeverDisposeDisposableTracker::instance());
    // There is no collector: give the freed heap back to the system.
    (void)r.register_("Run GC", [] { malloc_trim(0); });
    (void)r.register_("Self-test", [] { return std::string("self-test"); });
    (void)r.register_("Future Self-test",
                      [] { return Futures::delay(Duration::fromSeconds(1), std::string("after 1 s")); });
    (void)r.register_("Clear visible log", [this] { clearVisibleLog(); });
    (void)r.register_("Clear saved log", [this] {
        // Both are cleared, as the rows on screen are separate from the saved lines. The press
        // logs its own "done" line afterwards, so that line comes after the clearing.
        clearSavedLog();
        clearVisibleLog();
    });
}

} // namespace vrk
