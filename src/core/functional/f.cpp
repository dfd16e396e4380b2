/*
 * Backs the non-template helpers of `F`: a shared disposable that does nothing, and failure
 * helpers that throw or log an unknown value with the same text.
 */
#include "core/functional/f.h"

#include "core/log_hook.h"

namespace qel::lib::F {
namespace {

constexpr std::string_view unknownValue = "Unknown {0} value: '{1}'";

class EmptyDisposable final : public IDisposable<> {
public:
    void Dispose() override {}
};

} // namespace

const DisposablePtr& emptyDisposable() {
    // Never deleted, so the reference stays valid even during static destruction.
    static const auto* const instance = new DisposablePtr(std::make_shared<EmptyDisposable>());
    return *instance;
}

void doThrow(const std::exception_ptr& ex) {
    // `std::rethrow_exception` has undefined behaviour for null, so null gets its own exception.
    if (!ex) throw NullReferenceException("There is no exception to throw.");
    std::rethrow_exception(ex);
}

void match::throwUnknown(std::string_view paramName, std::string_view value) {
    fail<ArgumentOutOfRangeException>(unknownValue, paramName, value);
}

void match::logUnknown(std::string_view paramName, std::string_view value) {
    logLine(LogSeverity::Error, format(unknownValue, paramName, value));
}

std::function<void()> andThenSys(std::function<void()> first, std::function<void()> second) {
    return andThen(std::move(first), std::move(second));
}

} // namespace qel::lib::F
