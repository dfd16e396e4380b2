#pragma once

#include <cstdint>

#include "core/text/to_text.h"
#include "platform/relay/base.h"

namespace corvex {

enum class DisconnectCause : std::int32_t {
    /// The other side stopped answering, or never did.
    Timeout = 0,
    ClientLeft = 1,
    ServerStopped = 2,
    UnknownHost = 3,
    InvalidRegion = 4,
    IncompatibleProtocol = 5,
    InvalidMessage = 6,
    TooMuchTraffic = 7,
    /// Messages piled up faster than they were taken.
    TooSlow = 8,
    /// The relay's host refused a datagram: nothing listens at its port.
    Refused = 9,
    /// The relay knows nothing of the connection, as after a restart.
    UnknownConnection = 10,
    MaxCcuReached = 32757,
};
QEL_ENUM_NAMES(DisconnectCause, Timeout, ClientLeft, ServerStopped, UnknownHost, InvalidRegion, IncompatibleProtocol,
               InvalidMessage, TooMuchTraffic, TooSlow, Refused, UnknownConnection, MaxCcuReached)

} // namespace corvex
