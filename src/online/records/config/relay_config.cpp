/*
 * Parses the relay's settings, either as a required object or as a value that may be null.
 */
#include "online/records/config/relay_config.h"

#include "core/json/config.h"
#include "progression/metagame/parsing.h"

namespace online {

const ConfigParser<RelayConfig>& RelayConfig::parser() {
    return objectParser([](const Config& c) { return RelayConfig{c.get("port", ServerPort::parser())}; });
}

const ConfigParser<Option<RelayConfig>>& RelayConfig::optParser() {
    // Wraps the plain parser once and keeps the result for later calls.
    static const auto& parser = immortal(Config::opt(RelayConfig::parser()));
    return parser;
}

} // namespace online
