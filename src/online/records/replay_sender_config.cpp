/*
 * Reads the port for sending replays from JSON, either as a required object or, through a wrapper
 * built once on first use, as an optional one.
 */
#include "online/records/replay_sender_config.h"

#include "core/json/config.h"
#include "progression/metagame/parsing.h"

namespace online {

const ConfigParser<ReplaySenderConfig>& ReplaySenderConfig::parser() {
    return objectParser([](const Config& c) { return ReplaySenderConfig{c.get("port", ServerPort::parser())}; });
}

const ConfigParser<Option<ReplaySenderConfig>>& ReplaySenderConfig::optParser() {
    static const auto& parser = immortal(Config::opt(ReplaySenderConfig::parser()));
    return parser;
}

} // namespace online
