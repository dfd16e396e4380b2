/*
 * Turns callables of several shapes into console commands that log their outcome. Every
 * `register_` call is reduced to one form, a function from an object to a future, which
 * `registerCore` wraps in a press handler and passes to the console under this group and tracker.
 * The toggle, numeric and enum helpers only compose several such commands around a shared `Ref`.
 * The press handlers copy what they need, so a registrar may be a short-lived local, but the
 * console and tracker it points to must exist while it registers.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/collections/immutable_set.h"
#include "core/data/numeric.h"
#include "core/data/ref.h"
#include "core/exts/dictionary_exts.h"
#include "core/text/sequence_text.h"
#include "platform/engine/system/debug.h"
#include "reactive/futures/future.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/base.h"

namespace vrk {

// A declaration is enough, as this header only stores a pointer. dconsole.h includes this header
// after its own class, so code that calls into the console belongs in the .cpp file.
class DConsole;

/// The object that a command needs, or none when it is absent at the press.
template <class Obj>
using HasObjFunc = std::function<Option<Obj>()>;

/// Adds commands to one group of the console on behalf of a tracker, which removes them when it ends. A press writes
/// its progress and result to the engine's log, so they show in the console.
class DConsoleRegistrar {
public:
    // Neither pointer is owned. Copies of a registrar add to the same group and tracker.
    DConsole* console = nullptr;
    std::string commandGroup;
    IDisposableTracker* tracker = nullptr;

    DConsoleRegistrar(DConsole& console, std::string commandGroup, IDisposableTracker& tracker)
        : console(&console), commandGroup(std::move(commandGroup)), tracker(&tracker) {}

    static const HasObjFunc<Unit>& unitSomeFn();
    static constexpr std::array<bool, 2> BOOLS{true, false};
    static const std::array<Option<bool>, 3>& OPT_BOOLS();

    /// "[DC|group]> name", as the log lines of a press begin.
    std::string prefixedName(std::string_view name) const;

    /// `run` returns nothing, a value or a future of one.
    template <class F>
    requires std::invocable<F&> SubscriptionPtr register_(std::string name, F run) {
        // A command that needs no object is given a `Unit` that is present at each press, so it
        // shares the path below and never logs "not running".
        return register_(std::move(name), unitSomeFn(), [run = std::move(run)](const Unit&) mutable { return run(); });
    }

    /// `run` takes the object; with none at the press the command logs that and does nothing.
    template <class Obj, class F>
    SubscriptionPtr register_(std::string name, HasObjFunc<Obj> objOpt, F run) {
        using R = std::invoke_result_t<F&, const Obj&>;
        // The result type picks the branch at compile time. Nothing becomes a finished future of
        // `Unit`, a future is passed through, and a plain value is wrapped in a finished future,
        // so `registerCore` has just one case to handle.
        if constexpr (std::is_void_v<R>) {
            return registerCore<Obj, Unit>(std::move(name), std::move(objOpt),
                                           [run = std::move(run)](const Obj& obj) mutable {
                                               run(obj);
                                               // Already complete, so a command that returns
                                               // nothing still logs "done" in the same press.
                                               return Future<Unit>::successful(Unit());
                                           });
        } else if constexpr (isFuture<R>) {
            using A = typename R::Value;
            return registerCore<Obj, A>(std::move(name), std::move(objOpt), std::function<Future<A>(const Obj&)>(run));
        } else {
            return registerCore<Obj, R>(
                std::move(name), std::move(objOpt),
                [run = std::move(run)](const Obj& obj) mutable { return Future<R>::successful(run(obj)); });
        }
    }

    void registerToggle(const std::string& name, Ref<bool> r, Option<std::string> comment = None);
    void registerToggle(const std::string& name, std::function<bool()> getter, std::function<void(bool)> setter,
                        Option<std::string> comment = None);
    void registerToggleOpt(const std::string& name, Ref<Option<bool>> r, Option<std::string> comment = None);

    /// "name?", "name += step", "name -= step" and "name = v" for each quick value.
    template <class A>
    void registerNumeric(const std::string& name, Ref<A> a, const Numeric<A>& num, std::type_identity_t<A> step,
                         std::vector<std::type_identity_t<A>> quickSetValues = {}) {
        (void)register_(format("{0}?", name), [a] { return a.value(); });
        (void)register_(format("{0} += {1}", name, step), [a, num, step] {
            // Reads the value back after storing it, so the log shows what the `Ref` now holds.
            // From 5 with a step of 2, "+=" logs 7 and "-=" then logs 5.
            a.setValue(num.add(a.value(), step));
            return a.value();
        });
        (void)register_(format("{0} -= {1}", name, step), [a, num, step] {
            a.setValue(num.subtract(a.value(), step));
            return a.value();
        });
        // Each command captures its own copy of the value, since the list ends with this call
        // while the commands live on. An empty list adds no such commands.
        for (const A& value : quickSetValues) {
            (void)register_(format("{0} = {1}", name, value), [a, value] {
                a.setValue(value);
                return value;
            });
        }
    }
    /// With a step of 1.
    template <class A>
    void registerNumeric(const std::string& name, Ref<A> a, const Numeric<A>& num,
                         std::vector<std::type_identity_t<A>> quickSetValues = {}) {
        // The step comes from `num`, so a number type needs no conversion from `int` of its own.
        registerNumeric(name, std::move(a), num, num.fromInt(1), std::move(quickSetValues));
    }
    /// Shows `showOnNone` while there is no value; a step stores one.
    template <class A>
    void registerNumericOpt(const std::string& name, Ref<Option<A>> aOpt, std::type_identity_t<A> showOnNone,
                            const Numeric<A>& num, std::vector<std::type_identity_t<A>> quickSetValues = {}) {
        (void)register_(format("Clear {0}", name), [aOpt] {
            aOpt.setValue(None);
            return Option<A>();
        });
        (void)register_(format("{0} opt?", name), [aOpt] { return aOpt.value(); });
        // Presents the optional value as a plain one, so that `registerNumeric` can be reused.
        // Reading none yields `showOnNone` without storing it, while writing stores a real value.
        // With none and a `showOnNone` of 10, "name?" logs 10, "name opt?" still logs none, and
        // "name += 1" stores 11.
        const auto shown = Ref<>::a([aOpt, showOnNone] { return aOpt.value().getOrElse(showOnNone); },
                                    [aOpt](A value) { aOpt.setValue(Option<A>(std::move(value))); });
        // Adds its own "name?" command, which is why the raw query above is called "name opt?".
        registerNumeric(name, shown, num, num.fromInt(1), std::move(quickSetValues));
    }

    /// Runs `act` at every `count`-th press; the counter wraps below 0.
    void registerCountdown(const std::string& name, std::uint32_t count, std::function<void()> act);

    /// "name?" and "name=v" for each value of `enumerable`.
    template <class A, class Values>
    void registerEnum(const std::string& name, Ref<A> reference, const Values& enumerable,
                      Option<std::string> comment = None) {
        // With the comment "Speed" and the value 3 the text is "Speed: value=3"; without a comment
        // it is just the value.
        const auto describe = [comment](const A& value) {
            return comment.isSome() ? format("{0}: value={1}", comment.get(), value) : toText(value);
        };
        (void)register_(format("{0}?", name), [reference, describe] { return describe(reference.value()); });
        for (const A& value : enumerable) {
            (void)register_(format("{0}={1}", name, value), [reference, describe, value] {
                // Reports the value assigned, without reading the reference back as the toggles
                // do.
                reference.setValue(value);
                return describe(value);
            });
        }
    }

    void registerBools(const std::string& name, Ref<bool> reference, Option<std::string> comment = None);
    void registerBools(const std::string& name, Ref<Option<bool>> reference, Option<std::string> comment = None);

    std::string ToString() const;

private:
    SubscriptionPtr registerCommand(std::string name, std::function<void()> press);
    // Goes to the engine's log rather than straight to the panel, so the line reaches an open
    // console through its log listener.
    static void write(const std::string& line) { Debug::log(line); }

    template <class Obj, class A>
    SubscriptionPtr registerCore(std::string name, HasObjFunc<Obj> objOpt, std::function<Future<A>(const Obj&)> run) {
        // The prefix is built once at registration and copied into the handler, before `name` is
        // moved into the command below.
        auto press = [prefixed = prefixedName(name), objOpt = std::move(objOpt), run = std::move(run)] {
            // Asked at each press, not at registration, so a command can be registered before its
            // object exists and works again when the object returns.
            const Option<Obj> obj = objOpt();
            if (obj.isNone()) {
                write(format("{0} not running: {1} is None.", prefixed, typeid(Obj)));
                return;
            }
            // Runs inside the press, on the caller's thread; only the completion of an unfinished
            // future comes later.
            const Future<A> future = run(obj.get());
            // A future that is already complete logs a single line, such as "[DC|DConsole]>
            // Self-test done: self-test". Otherwise "starting." is logged first and "done" follows
            // on completion, so a future that never completes leaves only the first line.
            if (const Option<A> done = future.value(); done.isSome()) {
                write(format("{0} done: {1}", prefixed, done.get()));
            } else {
                write(format("{0} starting.", prefixed));
                // Captures just the prefix, so a result that arrives after the panel has closed or
                // the command has been removed is still logged.
                future.onComplete([prefixed](const A& value) { write(format("{0} done: {1}", prefixed, value)); });
            }
        };
        return registerCommand(std::move(name), std::move(press));
    }
};

} // namespace vrk
