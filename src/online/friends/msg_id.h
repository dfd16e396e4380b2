#pragma once

#include "core/data/forward.h"
#include "online/base.h"
#include "sim/values/qguid.h"

// 128-bit ids that travel as 22 characters of Base64.

namespace online {

/// The id of a request that waits for the service's confirmation.
struct MsgId {
    QGuid id;

    /// From the cryptographic random source.
    static MsgId random();
    /// The 16 bytes, most significant half first, in Base64 without the trailing "==".
    std::string asString() const;
    static const ConfigParser<MsgId>& parser();

    bool operator==(const MsgId&) const = default;
    std::int32_t GetHashCode() const { return id.GetHashCode(); }
    std::string ToString() const { return "MsgId(id: " + id.asString() + ")"; }
};

struct PartyId {
    QGuid id;

    std::string asString() const;
    static const ConfigParser<PartyId>& parser();

    bool operator==(const PartyId&) const = default;
    std::int32_t GetHashCode() const { return id.GetHashCode(); }
    std::string ToString() const { return "PartyId(id: " + id.asString() + ")"; }
};

} // namespace online

template <>
struct std::hash<online::MsgId> {
    std::size_t operator()(const online::MsgId& id) const { return static_cast<std::size_t>(id.GetHashCode()); }
};
