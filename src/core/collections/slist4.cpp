#include "core/collections/slist4.h"

#include "core/log_hook.h"

namespace qel::lib::detail {

void failSList4Index(int index, int size) {
    fail<ArgumentOutOfRangeException>("index {0} is out of bounds (size: {1})", index, size);
}

void logFallbackCreated() {
    if (willLog(LogSeverity::Verbose))
        logLine(LogSeverity::Verbose, format("Creating fallback list for {0}", "SList4"));
}

} // namespace qel::lib::detail
