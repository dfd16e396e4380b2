#pragma once

#include "core/data/duration.h"
#include "game/analytics/game_analytics.h"
#include "game/networking/corvex/region_pings.h"
#include "online/base.h"
#include "online/friends/friend_service_manager.h"
#include "online/matchmaking/region_pings_manager.h"
#include "online/records/match/matchmaking_values.h"
#include "progression/data/server_address.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"

// What the logged-in session opens but does not build here: the friend-service manager is online/friends', the region
// pings are matchmaking's, and the rewarded-video ads' services are in rewarded_ads.h.

namespace online {

namespace FriendServiceManagers {
using Factory = std::function<std::shared_ptr<FriendServiceManager>(FriendServiceManager::Args)>;
/// What the session opens; by default a manager over real clients.
Factory& factory();
} // namespace FriendServiceManagers

/// The player's rewarded videos.
class IIronSource {
public:
    virtual ~IIronSource() = default;

    virtual RxVal<bool> rewardedVideoAvailable() const = 0;
    /// Completes when the video is done.
    virtual Future<Unit> showRewardedVideo(const std::string& placement) = 0;
    virtual void verifyIntegration() = 0;
};

/// Never has an ad.
class NoOpIronSource final : public IIronSource {
public:
    static const std::shared_ptr<NoOpIronSource>& instance();

    RxVal<bool> rewardedVideoAvailable() const override { return RxVal<bool>::constant(false); }
    Future<Unit> showRewardedVideo(const std::string&) override { return Future<Unit>::successful(Unit()); }
    void verifyIntegration() override;
};

} // namespace online
