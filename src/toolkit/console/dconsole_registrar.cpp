/*
 * Implements the registrar's non-template helpers, which build families of commands over a getter
 * and setter or a `Ref`. Each helper ends in `register_`, whose press wrapper logs the returned
 * text, and from there in `registerCommand`, the one place that hands a command to the console.
 */
#include "toolkit/console/dconsole_registrar.h"

#include "toolkit/console/dconsole.h"

namespace vrk {

// The function object is allocated once and deliberately not deleted, so the reference stays valid
// even while statics are destroyed at exit.
const HasObjFunc<Unit>& DConsoleRegistrar::unitSomeFn() {
    static const auto& fn = *new HasObjFunc<Unit>([] { return Option<Unit>(Unit()); });
    return fn;
}

// The order here is the order of the buttons: none, false, true.
const std::array<Option<bool>, 3>& DConsoleRegistrar::OPT_BOOLS() {
    static constexpr std::array<Option<bool>, 3> values{Option<bool>(), Option<bool>(false), Option<bool>(true)};
    return values;
}

// For the group "DConsole" and the name "Run GC" this gives "[DC|DConsole]> Run GC".
std::string DConsoleRegistrar::prefixedName(std::string_view name) const {
    return format("[DC|{0}]> {1}", commandGroup, name);
}

SubscriptionPtr DConsoleRegistrar::registerCommand(std::string name, std::function<void()> press) {
    return console->register_(*tracker, DConsole::Command::a(commandGroup, std::move(name), std::move(press)));
}

void DConsoleRegistrar::registerToggle(const std::string& name, Ref<bool> r, Option<std::string> comment) {
    registerToggle(
        name, [r] { return r.value(); }, [r](bool value) { r.setValue(value); }, std::move(comment));
}

void DConsoleRegistrar::registerToggle(const std::string& name, std::function<bool()> getter,
                                       std::function<void(bool)> setter, Option<std::string> comment) {
    (void)register_(format("{0}?", name), getter);
    (void)register_(format("Toggle {0}", name), [getter, setter, comment] {
        // The getter is read again after the setter, so the log shows the value really in force,
        // even if the setter refused or changed it.
        setter(!getter());
        return comment.isSome() ? format("{0}: value={1}", comment.get(), getter()) : toText(getter());
    });
}

void DConsoleRegistrar::registerToggleOpt(const std::string& name, Ref<Option<bool>> r, Option<std::string> comment) {
    (void)register_(format("{0}?", name), [r] { return r.value(); });
    (void)register_(format("Clear {0}", name), [r] {
        r.setValue(None);
        return Option<bool>();
    });
    (void)register_(format("Toggle {0}", name), [r, comment] {
        // No value counts as false, so the first toggle from none stores true and later ones
        // alternate. Only "Clear" leads back to none.
        r.setValue(Option<bool>(!r.value().getOrElse(false)));
        return comment.isSome() ? format("{0}: value={1}", comment.get(), r.value()) : toText(r.value());
    });
}

void DConsoleRegistrar::registerCountdown(const std::string& name, std::uint32_t count, std::function<void()> act) {
    (void)register_(name, [name, count, act, counter = std::make_shared<std::uint32_t>(count)] {
        // The counter is shared, so it persists between presses and across copies of the action.
        // With a count of 3 the presses see 3, 2 and 1: the first two report 2 and 1 presses left,
        // and the third runs `act` and restores 3.
        const std::uint32_t before = (*counter)--;
        if (before == 1) {
            act();
            *counter = count;
            return format("{0} EXECUTED.", name);
        }
        return format("Press me {0} more times to execute.", *counter);
    });
}

void DConsoleRegistrar::registerBools(const std::string& name, Ref<bool> reference, Option<std::string> comment) {
    registerEnum(name, std::move(reference), BOOLS, std::move(comment));
}

void DConsoleRegistrar::registerBools(const std::string& name, Ref<Option<bool>> reference,
                                      Option<std::string> comment) {
    registerEnum(name, std::move(reference), OPT_BOOLS(), std::move(comment));
}

std::string DConsoleRegistrar::ToString() const {
    // The console is printed as a fixed word and the tracker as an address, so neither needs a
    // text form.
    return format("DConsoleRegistrar(console: {0}, commandGroup: {1}, tracker: {2})", "DConsole", commandGroup,
                  static_cast<const void*>(tracker));
}

} // namespace vrk
