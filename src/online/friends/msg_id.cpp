/*
 * Creates random message ids and converts message and party ids to and from the short text used in
 * JSON; both share one format but are separate types, so one can't be passed for the other.
 */
#include "online/friends/msg_id.h"

#include "core/json/config.h"
#include "game/binding/conversions.h"
#include "online/wire/parsers_u.h"

namespace online {

MsgId MsgId::random() { return MsgId{QGuid::random()}; }

std::string MsgId::asString() const { return Conversions::toShortUUIDString(id); }

const ConfigParser<MsgId>& MsgId::parser() {
    static const auto& parser = immortal(ParsersU::qGuidShort().map([](QGuid id) { return MsgId{id}; }));
    return parser;
}

std::string PartyId::asString() const { return Conversions::toShortUUIDString(id); }

const ConfigParser<PartyId>& PartyId::parser() {
    static const auto& parser = immortal(ParsersU::qGuidShort().map([](QGuid id) { return PartyId{id}; }));
    return parser;
}

} // namespace online
