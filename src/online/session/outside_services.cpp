#include "online/session/outside_services.h"

#include "reactive/log/loggers.h"

namespace online {

FriendServiceManagers::Factory& FriendServiceManagers::factory() {
    static Factory factory = [](FriendServiceManager::Args args) {
        return FriendServiceManager::create(std::move(args));
    };
    return factory;
}

const std::shared_ptr<NoAds>& NoAds::instance() {
    static const auto ads = std::make_shared<NoAds>();
    return ads;
}

void NoAds::verifyIntegration() { Log::d().info("verifyIntegration: this build shows no ads"); }

IronSourceFactory::Factory& IronSourceFactory::factory() {
    static Factory factory = [](const UserId&, IGameAnalytics&) -> std::shared_ptr<IRewardedVideoAds> {
        return NoAds::instance();
    };
    return factory;
}

std::shared_ptr<IRewardedVideoAds> IronSourceFactory::init(const UserId& userId, IGameAnalytics& analytics) {
    return factory()(userId, analytics);
}

} // namespace online
