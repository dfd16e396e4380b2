/*
 * Disposes where an exception must not escape, as in a destructor, and logs its text instead.
 */
#include "core/pools/disposable.h"

#include "core/log_hook.h"

namespace qel::lib::detail {

void disposeAndLogErrors(IDisposable<>& disposable) noexcept {
    try {
        disposable.Dispose();
    } catch (...) {
        logLine(LogSeverity::Error, exceptionText(std::current_exception()));
    }
}

} // namespace qel::lib::detail
