/*
 * Parses the friend service's settings from a JSON object, reading the port first and then the
 * ping period.
 */
#include "online/records/config/friend_service_config.h"

#include "progression/metagame/parsing.h"

namespace online {

const ConfigParser<FriendServiceConfig>& FriendServiceConfig::parser() {
    return objectParser([](const Config& c) {
        const auto port = c.get("port", ServerPort::parser());
        return FriendServiceConfig{port, c.get("pingPeriod", qel::lib::Duration::configParser())};
    });
}

} // namespace online
