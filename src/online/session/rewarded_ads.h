#pragma once

#include <cstdint>
#include <mutex>

#include "online/session/outside_services.h"
#include "toolkit/async/frame_routine.h"

// Rewarded videos over the platform's ads service. The service's agent may report on a thread of its own; what it
// reports is acted upon on the main thread.

namespace online {

/// The placements that label the shows in analytics; the service never sees them.
namespace IronSourcePlacements {
inline constexpr std::string_view SPIN_WHEEL = "SpinWheel";
inline constexpr std::string_view GET_BATTLE_TOKENS = "GetBattleTokens";
inline constexpr std::string_view DOUBLE_WHEEL_REWARD = "DoubleWheelReward";
inline constexpr std::string_view DCONSOLE = "DConsole";
} // namespace IronSourcePlacements

/// How this build talks to the ads service.
struct RewardedAdsSettings {
    /// The command-line argument that sets the application key of the deployment.
    static constexpr std::string_view ARGUMENT_APPLICATION_KEY = "-adsApplicationKey";

    /// The service's application key: 8 lower-case hexadecimal digits.
    std::string applicationKey = "7c1d5b03";
    /// The only ad unit asked for.
    std::string adUnit = "rewardedvideo";

    /// The defaults with what the command line says.
    static RewardedAdsSettings fromCommandLine();
};
/// Read from the command line at first use.
RewardedAdsSettings& rewardedAdsSettings();

/// What the platform's ads service offers. Its notifications may arrive on any thread.
class IAdsAgent {
public:
    using HandlerId = std::uint64_t;

    virtual ~IAdsAgent() = default;

    virtual void setUserId(const std::string& userId) = 0;
    virtual void onApplicationPause(bool paused) = 0;
    virtual void shouldTrackNetworkState(bool track) = 0;
    virtual void init(const std::string& applicationKey, const std::vector<std::string>& adUnits) = 0;
    virtual void showRewardedVideo() = 0;
    virtual void validateIntegration() = 0;

    virtual HandlerId onRewardedVideoAvailabilityChanged(std::function<void(bool)> handler) = 0;
    virtual HandlerId onRewardedVideoClosed(std::function<void()> handler) = 0;
    virtual void removeHandler(HandlerId id) = 0;
};

/// The notification lists of an agent; they may be called from any thread.
class AdsAgentHandlers {
public:
    IAdsAgent::HandlerId addAvailability(std::function<void(bool)> handler);
    IAdsAgent::HandlerId addClosed(std::function<void()> handler);
    void remove(IAdsAgent::HandlerId id);

    /// Each handler of that moment, outside the lock, so that a handler may remove itself.
    void availabilityChanged(bool available) const;
    void closed() const;
    std::size_t closedHandlers() const;

private:
    mutable std::mutex lock_;
    IAdsAgent::HandlerId next_ = 1;
    std::vector<std::pair<IAdsAgent::HandlerId, std::function<void(bool)>>> availability_;
    std::vector<std::pair<IAdsAgent::HandlerId, std::function<void()>>> closed_;
};

/// The phone stand-in's service: a video is a full-screen card of `videoSeconds` that reports rewarded when it runs
/// out and closed when it is clicked or escaped first. It has a video from its `init` on.
class FakeAdsAgent final : public IAdsAgent {
public:
    struct Call {
        std::string name, argument;
        QEL_RECORD(Call, name, argument)
    };

    explicit FakeAdsAgent(float videoSeconds = 3);
    ~FakeAdsAgent() override;

    void setUserId(const std::string& userId) override;
    void onApplicationPause(bool paused) override;
    void shouldTrackNetworkState(bool track) override;
    void init(const std::string& applicationKey, const std::vector<std::string>& adUnits) override;
    void showRewardedVideo() override;
    void validateIntegration() override;

    HandlerId onRewardedVideoAvailabilityChanged(std::function<void(bool)> handler) override;
    HandlerId onRewardedVideoClosed(std::function<void()> handler) override;
    void removeHandler(HandlerId id) override;

    /// The card on screen, and how it ended: true when it ran out.
    bool playing() const { return playing_; }
    Option<bool> lastRewarded() const { return lastRewarded_; }
    /// Ends the card at once, as running out or as a click would.
    void finish(bool rewarded);
    /// Reports a change of availability, as the service does.
    void setAvailable(bool available) { handlers_.availabilityChanged(available); }
    void reportClosed() { handlers_.closed(); }
    const std::vector<Call>& calls() const { return calls_; }
    const AdsAgentHandlers& handlers() const { return handlers_; }

private:
    void drawCard();

    float videoSeconds_;
    AdsAgentHandlers handlers_;
    std::vector<Call> calls_;
    bool initialised_ = false, playing_ = false;
    float startedAt_ = 0;
    Option<bool> lastRewarded_;
    FrameRoutinePtr routine_;
};

/// The agent of the platform's ads service; the phone stand-in's `FakeAdsAgent` unless replaced.
namespace AdsAgents {
using Factory = std::function<std::shared_ptr<IAdsAgent>()>;
Factory& factory();
} // namespace AdsAgents

/// Shows the videos of the platform's ads service and reports each show to analytics.
class IronSourceMobile final : public IIronSource, public std::enable_shared_from_this<IronSourceMobile> {
public:
    static std::shared_ptr<IronSourceMobile> create(const UserId& userId, IGameAnalytics& analytics,
                                                    std::shared_ptr<IAdsAgent> agent);

    RxVal<bool> rewardedVideoAvailable() const override { return availability_; }
    /// Completes at the service's next closed notification, whether or not it rewarded.
    Future<Unit> showRewardedVideo(const std::string& placement) override;
    void verifyIntegration() override;

    const std::shared_ptr<IAdsAgent>& agent() const { return agent_; }

private:
    IronSourceMobile(IGameAnalytics& analytics, std::shared_ptr<IAdsAgent> agent);

    RxRef<bool> availability_{false};
    std::shared_ptr<IAdsAgent> agent_;
    IGameAnalytics* analytics_;
};

/// In the editor: always has a video, and every show completes at once.
class EditorIronSource final : public IIronSource {
public:
    RxVal<bool> rewardedVideoAvailable() const override { return RxVal<bool>::constant(true); }
    Future<Unit> showRewardedVideo(const std::string& placement) override;
    void verifyIntegration() override;
};

} // namespace online

namespace online {

/// The process's one ads instance, made at the first `init` and kept.
namespace IronSourceFactory {
using Maker = std::function<std::shared_ptr<IIronSource>(const UserId&, IGameAnalytics&)>;
/// Makes the instance: in the editor `EditorIronSource`, else `IronSourceMobile` over the platform's agent.
Maker& maker();
/// The kept instance: made for the first user id, and returned as it is for the same or, with an error, another.
std::shared_ptr<IIronSource> init(const UserId& userId, IGameAnalytics& analytics);
const std::shared_ptr<IIronSource>& instance();
Option<UserId> userId();
/// Forgets the instance, for tests.
void reset();
} // namespace IronSourceFactory

} // namespace online
