/*
 * Wraps guids in separate types, so that a function can ask for a user's id or a replay's id and
 * not get the other by accident.
 */
#pragma once

#include "core/data/forward.h"
#include "progression/base.h"
#include "sim/values/qguid.h"

namespace game {

struct UserId {
    QGuid id;

    static const ConfigParser<UserId>& parser();
    static const ConfigParser<Option<UserId>>& optParser();

    // Lets a user id go wherever a plain guid is expected. The way back must be spelled out, as in
    // `UserId{guid}`.
    operator QGuid() const { return id; }
    std::string asString() const { return id.asString(); }
    /// Four characters that tell players of one name apart.
    std::string discriminator() const;

    bool operator==(const UserId&) const = default;
    // Equality and hash both rest on `id` alone, as a hashed key needs.
    std::int32_t GetHashCode() const { return id.GetHashCode(); }
    std::string ToString() const { return format("{0}({1})", "UserId", id); }
};

struct ReplayId {
    QGuid id;
    QEL_RECORD(ReplayId, id)

    static ReplayId random() { return {QGuid::random()}; }
    static const ConfigParser<ReplayId>& parser();

    std::string asString() const { return id.asString(); }
};

} // namespace game
