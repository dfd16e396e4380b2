/*
 * Plays rewarded videos through an ads agent and logs the start and end of a mobile show to
 * analytics. The factory keeps one instance, made for the first user: an editor version that
 * succeeds at once, or a mobile version over an agent. The mobile version moves the agent's
 * notifications to the main thread, where they update the availability and complete the future of
 * a show. The fake agent raises the same notifications from a timed card. Replaced makers and
 * changed settings take effect only if set before the instance is made.
 */
#include "online/session/rewarded_ads.h"

#include "online/session/initializer.h"
#include "platform/engine/input/input.h"
#include "platform/engine/loop/time.h"
#include "platform/engine/system/application.h"
#include "platform/engine/ui/controls/gui.h"
#include "platform/engine/window/screen.h"
#include "reactive/log/loggers.h"
#include "reactive/threads/on_main_thread.h"
#include "toolkit/async/async.h"

namespace online {

// Only the application key can be overridden; without the argument the default key stays.
RewardedAdsSettings RewardedAdsSettings::fromCommandLine() {
    RewardedAdsSettings settings;
    if (const auto key = GlobalSession::getCommandLineArgument(ARGUMENT_APPLICATION_KEY))
        settings.applicationKey = key.get();
    return settings;
}

// The reference is mutable, but `IronSourceMobile::create` reads the settings once, so later
// changes do not reach a running agent.
RewardedAdsSettings& rewardedAdsSettings() {
    static RewardedAdsSettings settings = RewardedAdsSettings::fromCommandLine();
    return settings;
}

// --- AdsAgentHandlers

IAdsAgent::HandlerId AdsAgentHandlers::addAvailability(std::function<void(bool)> handler) {
    // Both lists draw from one counter, so an id names a single handler across them: an
    // availability handler may get 1 and the next closed handler 2. That lets `remove` work
    // without being told the list.
    const std::scoped_lock guard(lock_);
    availability_.emplace_back(next_, std::move(handler));
    return next_++;
}

IAdsAgent::HandlerId AdsAgentHandlers::addClosed(std::function<void()> handler) {
    const std::scoped_lock guard(lock_);
    closed_.emplace_back(next_, std::move(handler));
    return next_++;
}

// An unknown id changes nothing. A notification already under way has its own copy of the list, so
// it may still call a handler removed here.
void AdsAgentHandlers::remove(IAdsAgent::HandlerId id) {
    const std::scoped_lock guard(lock_);
    std::erase_if(availability_, [id](const auto& entry) { return entry.first == id; });
    std::erase_if(closed_, [id](const auto& entry) { return entry.first == id; });
}

void AdsAgentHandlers::availabilityChanged(bool available) const {
    std::vector<std::function<void(bool)>> handlers;
    {
        const std::scoped_lock guard(lock_);
        for (const auto& entry : availability_) handlers.push_back(entry.second);
    }
    // The mutex is not recursive: calling these under the lock would deadlock as soon as a handler
    // called `remove`.
    for (const auto& handler : handlers) handler(available);
}

void AdsAgentHandlers::closed() const {
    std::vector<std::function<void()>> handlers;
    {
        const std::scoped_lock guard(lock_);
        for (const auto& entry : closed_) handlers.push_back(entry.second);
    }
    for (const auto& handler : handlers) handler();
}

std::size_t AdsAgentHandlers::closedHandlers() const {
    const std::scoped_lock guard(lock_);
    return closed_.size();
}

// --- FakeAdsAgent

FakeAdsAgent::FakeAdsAgent(float videoSeconds) : videoSeconds_(videoSeconds) {}

// The frame routine captures `this`, so it must not run again after the destructor.
FakeAdsAgent::~FakeAdsAgent() {
    if (routine_) routine_->stop();
}

void FakeAdsAgent::setUserId(const std::string& userId) { calls_.push_back({"setUserId", userId}); }
void FakeAdsAgent::onApplicationPause(bool paused) {
    calls_.push_back({"onApplicationPause", paused ? "true" : "false"});
}
void FakeAdsAgent::shouldTrackNetworkState(bool track) {
    calls_.push_back({"shouldTrackNetworkState", track ? "true" : "false"});
}

// The units are joined with commas: key "k" with units "a" and "b" is recorded as "k a,b".
void FakeAdsAgent::init(const std::string& applicationKey, const std::vector<std::string>& adUnits) {
    std::string units;
    for (const auto& unit : adUnits) units += (units.empty() ? "" : ",") + unit;
    calls_.push_back({"init", applicationKey + " " + units});
    initialised_ = true;
    handlers_.availabilityChanged(true);
}

void FakeAdsAgent::showRewardedVideo() {
    calls_.push_back({"showRewardedVideo", ""});
    // A second request during a card is recorded but starts nothing; the end of the running card
    // then notifies the closed handlers of both requests.
    if (playing_) return;
    playing_ = true;
    startedAt_ = Time::realtimeSinceStartup();
    handlers_.availabilityChanged(false);
    // The routine goes on while it returns true. The first test ends it when `finish` was called
    // from outside between two frames.
    routine_ = vrk::ASync::EveryFrame([this] {
        if (!playing_) return false;
        const float elapsed = Time::realtimeSinceStartup() - startedAt_;
        // Tested before the input, so a click in the very frame in which the time runs out still
        // counts as rewarded.
        if (elapsed >= videoSeconds_) {
            finish(true);
            return false;
        }
        if (Input::getKeyDown(KeyCode::Escape) || Input::getMouseButtonDown(0)) {
            finish(false);
            return false;
        }
        drawCard();
        return true;
    });
}

void FakeAdsAgent::drawCard() {
    // Clamped at zero because the clock is read again after the test in the routine. The label
    // rounds up: 0.4 s into a 3 s video, 2.6 s remain and it shows 3.
    const float remaining = std::max(0.0f, videoSeconds_ - (Time::realtimeSinceStartup() - startedAt_));
    const Rect screen(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    Gui::setColor(Color::white);
    (void)Gui::window(
        0x5ad5, screen,
        [&] {
            // A fourteenth of the screen height, but at least 18: a height of 1400 gives 100, and
            // 200 gives 18.
            const float fontSize = std::max(18.0f, screen.height / 14);
            Gui::label(Rect(0, screen.height * 0.35f, screen.width, fontSize * 1.5f), "Rewarded video",
                       GuiStyle{Color::white, Alignment::Center, fontSize});
            Gui::label(Rect(0, screen.height * 0.55f, screen.width, fontSize),
                       format("Reward in {0} s. Click or Escape to close.", static_cast<int>(std::ceil(remaining))),
                       GuiStyle{Color(0.8f, 0.8f, 0.8f, 1), Alignment::Center, fontSize * 0.6f});
        },
        "Ad");
}

// The guard makes each card report its end once. `playing_` is cleared before the handlers run, so
// they find the card already over. The outcome goes only into `lastRewarded_`, as the closed
// notification carries no value.
void FakeAdsAgent::finish(bool rewarded) {
    if (!playing_) return;
    playing_ = false;
    lastRewarded_ = Option(rewarded);
    Log::d().info(rewarded ? "The rewarded video ran to its end." : "The rewarded video was closed early.");
    handlers_.closed();
    handlers_.availabilityChanged(true);
}

void FakeAdsAgent::validateIntegration() { calls_.push_back({"validateIntegration", ""}); }

// `IronSourceMobile::create` adds its listener after `init`, when the first announcement has
// already gone out. Without the immediate call its availability would stay false.
IAdsAgent::HandlerId FakeAdsAgent::onRewardedVideoAvailabilityChanged(std::function<void(bool)> handler) {
    // A listener that comes after the start hears how things stand.
    if (initialised_) handler(!playing_);
    return handlers_.addAvailability(std::move(handler));
}
IAdsAgent::HandlerId FakeAdsAgent::onRewardedVideoClosed(std::function<void()> handler) {
    return handlers_.addClosed(std::move(handler));
}
void FakeAdsAgent::removeHandler(HandlerId id) { handlers_.remove(id); }

AdsAgents::Factory& AdsAgents::factory() {
    static Factory factory = [] { return std::make_shared<FakeAdsAgent>(); };
    return factory;
}

// --- IronSourceMobile

IronSourceMobile::IronSourceMobile(IGameAnalytics& analytics, std::shared_ptr<IAdsAgent> agent)
    : agent_(std::move(agent)), analytics_(&analytics) {}

std::shared_ptr<IronSourceMobile> IronSourceMobile::create(const UserId& userId, IGameAnalytics& analytics,
                                                           std::shared_ptr<IAdsAgent> agent) {
    // The constructor is private, so `std::make_shared` cannot reach it. A shared pointer must own
    // the object for `weak_from_this` to work in `showRewardedVideo`.
    std::shared_ptr<IronSourceMobile> ads(new IronSourceMobile(analytics, std::move(agent)));
    auto& agentRef = *ads->agent_;
    // The user id is handed over before `init`, so the agent knows it when it starts.
    agentRef.setUserId(userId.asString());
    // The agent lives with the process's instance, so these are never ended.
    (void)vrk::ASync::onAppPause().subscribe(NeverDisposeDisposableTracker::instance(),
                                             [agent = ads->agent_](bool paused) { agent->onApplicationPause(paused); });
    agentRef.shouldTrackNetworkState(true);
    agentRef.init(rewardedAdsSettings().applicationKey, {rewardedAdsSettings().adUnit});
    (void)agentRef.onRewardedVideoAvailabilityChanged([availability = ads->availability_](bool available) {
        // Captures the availability and not the instance: the instance owns the agent, which keeps
        // this handler, so capturing the instance would form an ownership cycle.
        OnMainThread::run([availability, available] { availability.setValue(available); });
    });
    return ads;
}

Future<Unit> IronSourceMobile::showRewardedVideo(const std::string& placement) {
    Promise<Unit> promise;
    const auto future = Future<Unit>::async(promise);
    // The handler needs its own id to remove itself, but the id exists only once the handler has
    // been added. The shared cell is filled in right after; `AdsAgentHandlers` never gives out the
    // initial 0.
    auto handlerId = std::make_shared<IAdsAgent::HandlerId>(0);
    *handlerId = agent_->onRewardedVideoClosed([self = weak_from_this(), promise, placement, handlerId] {
        OnMainThread::run([self, promise, placement, handlerId] {
            // Completed before the instance is looked up, so the caller gets an answer even if the
            // instance is gone. If two closed notifications are queued before the main thread
            // runs, the first logs "finished" and the second, finding the promise completed,
            // "finishedError".
            const bool completed = promise.tryComplete(Unit());
            const auto ads = self.lock();
            if (!ads) return;
            ads->analytics_->logEvent(
                GameEvent(GameEvent::RewardedAd{completed ? "finished" : "finishedError", placement}));
            // Left in place, the handler would run again at the end of every later show and log
            // "finishedError" each time.
            ads->agent_->removeHandler(*handlerId);
        });
    });
    // Logged before the agent is asked, so "started" precedes the end even if the agent closes the
    // video at once.
    analytics_->logEvent(GameEvent(GameEvent::RewardedAd{"started", placement}));
    agent_->showRewardedVideo();
    return future;
}

void IronSourceMobile::verifyIntegration() {
    if (Log::d().isInfo()) Log::d().info(format("[{0}] {1}()", "IronSourceMobile", "verifyIntegration"));
    agent_->validateIntegration();
}

// --- EditorIronSource

Future<Unit> EditorIronSource::showRewardedVideo(const std::string& placement) {
    // The level is tested first so that the text is not built when info logging is off.
    if (Log::d().isInfo()) {
        Log::d().info(format("[{0}] {1}({2})", "EditorIronSource", "showRewardedVideo", placement));
    }
    // Callers continue as after a real video, but no analytics event is logged.
    return Future<Unit>::successful(Unit());
}

void EditorIronSource::verifyIntegration() {
    if (Log::d().isInfo()) Log::d().info(format("[{0}] {1}()", "EditorIronSource", "verifyIntegration"));
}

// --- IronSourceFactory

namespace {
struct FactoryState {
    std::shared_ptr<IIronSource> instance;
    Option<UserId> userId;
};
FactoryState& factoryState() {
    static FactoryState state;
    return state;
}
} // namespace

IronSourceFactory::Maker& IronSourceFactory::maker() {
    // The return type is spelled out because the two branches return pointers to different
    // classes.
    static Maker maker = [](const UserId& userId, IGameAnalytics& analytics) -> std::shared_ptr<IIronSource> {
        if (Application::isEditor()) return std::make_shared<EditorIronSource>();
        return IronSourceMobile::create(userId, analytics, AdsAgents::factory()());
    };
    return maker;
}

// A maker that returns null leaves no instance, so the next call tries again. `IronSourceMobile`
// keeps a plain pointer to `analytics`, which must outlive it; the argument of later calls is not
// used.
std::shared_ptr<IIronSource> IronSourceFactory::init(const UserId& userId, IGameAnalytics& analytics) {
    auto& state = factoryState();
    if (!state.instance) {
        state.userId = Option(userId);
        state.instance = maker()(userId, analytics);
    } else if (state.userId.get() != userId) {
        Log::d().error(format("{0} already initialized with different user id! ", "IronSourceFactory") +
                       format("old={0}, new={1}!", state.userId.get(), userId));
    }
    // The same player's further logins keep the instance, which follows the service already.
    return state.instance;
}

// Null until `init` has made an instance.
const std::shared_ptr<IIronSource>& IronSourceFactory::instance() { return factoryState().instance; }
Option<UserId> IronSourceFactory::userId() { return factoryState().userId; }

// Drops only the factory's own reference; others who hold the instance keep it alive.
void IronSourceFactory::reset() { factoryState() = {}; }

} // namespace online
