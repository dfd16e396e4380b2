#pragma once

#include "core/data/duration.h"
#include "game/analytics/game_analytics.h"
#include "game/networking/corvex/region_pings.h"
#include "game/networking/server_address.h"
#include "online/base.h"
#include "online/matchmaking/region_pings_manager.h"
#include "online/records/match/matchmaking_values.h"
#include "reactive/trackers/disposable_tracker.h"
#include "reactive/values/rx_ref.h"

// What the logged-in session opens but does not build: the friend-service connection and the rewarded-video ads, each
// an interface with a plain stand-in, which the parts that build them replace. The region pings are matchmaking's.

namespace online {

/// A live friend-service connection, logged in.
class IFriendServiceConnection {
public:
    virtual ~IFriendServiceConnection() = default;

    /// Whether the player's state holds a party rather than the open-party setting.
    virtual bool inParty() const = 0;
    /// Sends the update-regions message; nothing confirms it.
    virtual void updateRegions(const Regions& regions) = 0;
};
using FriendServiceConnectionPtr = std::shared_ptr<IFriendServiceConnection>;

/// Owns the friend-service connection. Disposing it closes the connection.
class IFriendServiceManager : public IDisposable<> {
public:
    struct PingSettings {
        /// 10: a line feed, which the service reads as an empty line.
        std::uint8_t pingByte = 10;
        qel::lib::Duration period;
        QEL_RECORD(PingSettings, pingByte, period)
    };
    struct Args {
        ServerHost hostname;
        ServerPort port;
        Option<PingSettings> ping;
        /// Never shown in the text form.
        std::string sessionToken;
        UserId userId;
        std::string ToString() const {
            return format("FriendServiceManager.Args({0}:{1}, {2})", hostname, port, userId);
        }
    };

    /// False closes the live connection and keeps it closed; true opens a new one.
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    /// The live connection while it is connected and logged in.
    virtual RxVal<Option<FriendServiceConnectionPtr>> connectedAndLoggedInRx() const = 0;
};

/// Keeps the switch and its log lines, and never connects.
class OfflineFriendServiceManager final : public IFriendServiceManager {
public:
    explicit OfflineFriendServiceManager(Args args);

    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    RxVal<Option<FriendServiceConnectionPtr>> connectedAndLoggedInRx() const override { return connected_; }
    void Dispose() override { setEnabled(false); }

    const Args& args() const { return args_; }

private:
    Args args_;
    bool enabled_ = true;
    RxRef<Option<FriendServiceConnectionPtr>> connected_{None};
};

namespace FriendServiceManagers {
using Factory = std::function<std::shared_ptr<IFriendServiceManager>(IFriendServiceManager::Args)>;
/// What the session opens; by default an `OfflineFriendServiceManager`.
Factory& factory();
} // namespace FriendServiceManagers

/// The player's rewarded videos.
class IRewardedVideoAds {
public:
    virtual ~IRewardedVideoAds() = default;

    virtual RxVal<bool> rewardedVideoAvailable() const = 0;
    /// Completes when the video is done.
    virtual Future<Unit> showRewardedVideo(const std::string& placement) = 0;
    virtual void verifyIntegration() = 0;
};

/// Never has an ad.
class NoAds final : public IRewardedVideoAds {
public:
    static const std::shared_ptr<NoAds>& instance();

    RxVal<bool> rewardedVideoAvailable() const override { return RxVal<bool>::constant(false); }
    Future<Unit> showRewardedVideo(const std::string&) override { return Future<Unit>::successful(Unit()); }
    void verifyIntegration() override;
};

namespace IronSourceFactory {
using Factory = std::function<std::shared_ptr<IRewardedVideoAds>(const UserId&, IGameAnalytics&)>;
/// The ads service of a build that shows ads; by default `NoAds`.
Factory& factory();
std::shared_ptr<IRewardedVideoAds> init(const UserId& userId, IGameAnalytics& analytics);
} // namespace IronSourceFactory

} // namespace online
