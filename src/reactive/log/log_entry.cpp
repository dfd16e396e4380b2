/*
 * Builds log entries and renders them as text. `fromException` flattens an exception and its chain
 * of inner ones into one message and one backtrace, with `describe` unpacking a link at a time.
 * The `with` methods change a copy and leave the original entry as it was.
 */
#include "reactive/log/log_entry.h"

#include "reactive/log/indented_list.h"

namespace vrk {
namespace {

// One link of an exception chain; `inner` is null at the end.
struct Cause {
    std::string text;
    std::exception_ptr inner;
};

Cause describe(const std::exception_ptr& exception) {
    // A null exception gives empty text and ends the chain.
    if (!exception) return {};
    try {
        // Rethrowing recovers the type. Only `Exception` supplies an inner exception, so the chain
        // ends at the first link of another type.
        std::rethrow_exception(exception);
    } catch (const Exception& error) {
        return {format("[{0}] {1}", error.typeName(), error.message()), error.inner()};
    } catch (const std::exception& error) {
        return {format("[{0}] {1}", typeid(error), error.what()), nullptr};
    } catch (...) {
        return {exceptionText(exception), nullptr};
    }
}

} // namespace

LogEntry LogEntry::simple(std::string message, bool report, Option<Backtrace> backtrace, LogContext context) {
    // These initializers follow the field order of `LogEntry`. Tags and extras share a type, so
    // swapping them would still compile.
    return {std::move(message), {}, {}, report, std::move(backtrace), std::move(context)};
}

LogEntry LogEntry::tags_(std::string message, LogFields tags, bool report, Option<Backtrace> backtrace,
                         LogContext context) {
    return {std::move(message), std::move(tags), {}, report, std::move(backtrace), std::move(context)};
}

LogEntry LogEntry::extras_(std::string message, LogFields extras, bool report, Option<Backtrace> backtrace,
                           LogContext context) {
    return {std::move(message), {}, std::move(extras), report, std::move(backtrace), std::move(context)};
}

LogEntry LogEntry::fromException(std::string_view message, const std::exception_ptr& exception, bool report,
                                 LogContext context) {
    Cause cause = describe(exception);
    std::string text = std::string(message) + ": " + cause.text;
    std::vector<BacktraceElem> elements = Backtrace::fromException(exception).unsafeGet().elements;

    // Inner exceptions are numbered from 0: A wrapping B wrapping C gives A's text, then "Caused
    // by [0]" for B and "Caused by [1]" for C. `inner` is a copy, which keeps the exception alive
    // while `cause` is overwritten.
    for (int count = 0; const std::exception_ptr inner = cause.inner; ++count) {
        cause = describe(inner);
        text += format("\nCaused by [{0}]: {1}", count, cause.text);
        for (const Backtrace& trace : Backtrace::fromException(inner)) {
            // The heading is an element with only a method, which marks where the next trace
            // starts in the flat list. An inner exception without a trace gets no heading.
            elements.push_back({format("### Backtrace for [{0}] ###", count)});
            elements.insert(elements.end(), trace.elements.begin(), trace.elements.end());
        }
    }
    return simple(std::move(text), report, Backtrace::of(std::move(elements)), std::move(context));
}

LogEntry LogEntry::withMessage(std::string newMessage) const {
    LogEntry copy = *this;
    copy.message = std::move(newMessage);
    return copy;
}

LogEntry LogEntry::withExtras(LogFields newExtras) const {
    LogEntry copy = *this;
    copy.extras = std::move(newExtras);
    return copy;
}

std::string LogEntry::ToString() const {
    std::string text = message;
    if (maybeContext.isPresent()) text += format(" (ctx={0})", maybeContext);
    if (!tags.empty()) text += format("\n{0}={1}", "tags", indentedList(tags));
    if (!extras.empty()) text += format("\n{0}={1}", "extras", indentedList(extras));
    if (backtrace) text += format("\n{0}", backtrace.get());
    return text;
}

} // namespace vrk
