#pragma once

#include "core/errors.h"
#include "core/text/format.h"
#include "platform/lockstep/base.h"

namespace lockstep {

/// For a field read from a stranger's bytes: throws `FormatException` naming `what` unless it is `valid`.
inline void requireInRange(bool valid, std::string_view what) {
    if (!valid) fail<FormatException>("{0} is out of range.", what);
}

} // namespace lockstep
