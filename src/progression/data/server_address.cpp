/*
 * Builds the config parser of a port and the binary form of an address, each once on first use.
 */
#include "progression/data/server_address.h"

#include "core/binary/serialized_rw.h"
#include "core/json/config.h"

namespace game {

const ConfigParser<ServerPort>& ServerPort::parser() {
    static const auto& parser = immortal(Config::ushortParser().mapTo<ServerPort>());
    return parser;
}

const ISerializedRW<ServerHostAndPort>& ServerHostAndPort::rw() {
    // Host first, port second: the builder's parameters and the two getters must keep the same
    // order, or reading would not match writing.
    static const auto& rw = immortal(SerializedRW::and_(
        SerializedRW::str(), SerializedRW::uShort(),
        [](std::string host, std::uint16_t port) {
            return ServerHostAndPort{{std::move(host)}, {port}};
        },
        [](const ServerHostAndPort& address) { return address.host.host; },
        [](const ServerHostAndPort& address) { return address.port.port; }));
    return rw;
}

} // namespace game
