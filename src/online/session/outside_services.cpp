/*
 * Supplies the session's default outside services: a friend-manager factory that callers can
 * replace through the returned reference, and an ad source that has no videos.
 */
#include "online/session/outside_services.h"

#include "reactive/log/loggers.h"

namespace online {

FriendServiceManagers::Factory& FriendServiceManagers::factory() {
    static Factory factory = [](FriendServiceManager::Args args) {
        return FriendServiceManager::create(std::move(args));
    };
    return factory;
}

const std::shared_ptr<NoOpIronSource>& NoOpIronSource::instance() {
    // Made at the first call; later callers share it.
    static const auto ads = std::make_shared<NoOpIronSource>();
    return ads;
}

void NoOpIronSource::verifyIntegration() {
    Log::d().info(format("[{0}] {1}()", "NoOpIronSource", "verifyIntegration"));
}

} // namespace online
