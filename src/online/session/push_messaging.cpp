/*
 * Connects the game to a cloud messaging service on phones and schedules local reminders through a
 * replaceable platform object. The first call of `firebase` starts a dependency check whose answer
 * is handled on the main thread: on success, logged errors start going to crash reports and the
 * kept future completes. Reminders go through a single lazily made instance, which takes the
 * platform object when it is constructed. A replacement for the service or the platform object
 * must therefore be in place before the first use of either.
 */
#include "online/session/push_messaging.h"

#include "platform/engine/system/application.h"
#include "progression/metagame/client_identity.h"
#include "reactive/trackers/disposable_tracker.h"
#include "toolkit/android/android_activity.h"
#include "toolkit/android/system/context.h"
#include "toolkit/android/system/notifications.h"
#include "toolkit/android/system/os.h"
#include "toolkit/async/async.h"
#include "toolkit/console/dconsole.h"
#include "toolkit/console/dconsole_registrar.h"
#include "toolkit/reporting/error_reporter.h"

namespace online {
namespace {

// The future is kept whatever becomes of it, so a check that failed is not repeated until
// `resetForTests`.
struct FirebaseState {
    Option<Future<std::shared_ptr<FirebaseInit>>> future;
};

FirebaseState& firebaseState() {
    static FirebaseState state;
    return state;
}

Future<std::shared_ptr<FirebaseInit>> startFirebase() {
    using Status = ICloudMessagingService::DependencyStatus;
    return Future<std::shared_ptr<FirebaseInit>>::async([](const Promise<std::shared_ptr<FirebaseInit>>& promise) {
        // Returning here leaves the future pending for good: whoever waits on it gets neither a
        // value nor an error. A failed check below ends the same way, apart from its log line.
        if (!ClientPlatform::current().isMobile()) return;
        const std::shared_ptr<ICloudMessagingService> service = FirebaseInit::service();
        const auto onStatus = [promise, service](Status status) {
            // The status may arrive on another thread; the registration and the completion belong
            // on the main one.
            ASync::OnMainThread([promise, service, status] {
                // A missing service also comes through here, as `UnavailableMissing`. The reporter
                // is registered only after this test, so a null service never gets into its
                // handler.
                if (status != Status::Available || !service) {
                    return Debug::logError(format("Could not resolve all Firebase dependencies: {0}", status));
                }
                (void)ErrorReporter::registerDefault(
                    [service](const LogEvent& event) {
                        service->recordNonFatal(FirebaseInit::crashReportOf(event.entry));
                    },
                    NeverDisposeDisposableTracker::instance(), LogLevel::ERROR);
                // Completing comes after the registration, so errors logged by code that waited
                // for this future are already reported.
                promise.complete(std::make_shared<FirebaseInit>(service));
            });
        };
        if (!service) return onStatus(Status::UnavailableMissing);
        service->checkAndFixDependencies(onStatus);
    });
}

} // namespace

std::shared_ptr<ICloudMessagingService>& FirebaseInit::service() {
    static std::shared_ptr<ICloudMessagingService> service;
    return service;
}

const Future<std::shared_ptr<FirebaseInit>>& FirebaseInit::firebase() {
    FirebaseState& state = firebaseState();
    // Later calls return the same future, so the check runs once and the error reporter is
    // registered at most once between resets.
    if (!state.future) state.future = some(startFirebase());
    return state.future.get();
}

// The service is cleared along with the future, so a test has to set its own again before calling
// `firebase`.
void FirebaseInit::resetForTests() {
    firebaseState() = {};
    service() = nullptr;
}

// The message "Boom" with frames "a" and "b" gives the lines "Boom", " --- ", "a" and "b". The
// trace goes into the message text, and `StackTrace` stays empty in both cases.
FirebaseLog FirebaseInit::crashReportOf(const LogEntry& entry) {
    if (!entry.backtrace) return {entry.message, ""};
    std::string text = entry.message + "\n --- \n";
    // The exchange yields the empty string for the first frame and a line break for each later
    // one, so the text has no trailing break.
    const char* separator = "";
    for (const auto& frame : entry.backtrace.get().elements)
        text.append(std::exchange(separator, "\n")).append(frame.asString());
    return {std::move(text), ""};
}

// The service must not be null, which `startFirebase` checks first. The handlers capture the
// subjects and not `this`, so an event that arrives after this object is gone touches none of its
// members.
FirebaseInit::FirebaseInit(std::shared_ptr<ICloudMessagingService> firebaseApp) : firebaseApp_(std::move(firebaseApp)) {
    // The service may raise its events on any thread; the subjects take them on the main thread.
    firebaseApp_->onTokenReceived([subject = tokenReceived_](TokenReceivedEvent event) {
        ASync::OnMainThread([subject, event = std::move(event)] { subject.push(event); });
    });
    firebaseApp_->onMessageReceived([subject = messageReceived_](MessageReceivedEvent event) {
        ASync::OnMainThread([subject, event = std::move(event)] { subject.push(event); });
    });
}

// Cancelling first keeps at most one entry per id: sending id 66 twice leaves only the second, at
// the end of the list.
void InMemoryLocalNotifications::send(const Notification& notification, const std::string& channelId, std::int32_t id) {
    cancel(id);
    scheduled.push_back({notification, channelId, id});
}

void InMemoryLocalNotifications::cancel(std::int32_t id) {
    std::erase_if(scheduled, [id](const Scheduled& each) { return each.id == id; });
}

// Calls the handlers in the order they were added, whether or not `id` is scheduled. A handler may
// cancel, since that changes only `scheduled`, but must not add a handler while this loop runs.
void InMemoryLocalNotifications::deliver(std::int32_t id) const {
    for (const auto& handler : receivedHandlers) handler(id);
}

// Returned by reference so that a port can assign its own. An existing `GameNotifications` keeps
// the object it was constructed with.
std::shared_ptr<ILocalNotifications>& GameNotifications::platform() {
    static std::shared_ptr<ILocalNotifications> platform = std::make_shared<InMemoryLocalNotifications>();
    return platform;
}

namespace {
std::unique_ptr<GameNotifications>& notificationsInstance() {
    static std::unique_ptr<GameNotifications> instance;
    return instance;
}
} // namespace

GameNotifications& GameNotifications::instance() {
    auto& instance = notificationsInstance();
    if (!instance) instance = std::make_unique<GameNotifications>();
    return *instance;
}

void GameNotifications::resetForTests() {
    notificationsInstance() = nullptr;
    platform() = std::make_shared<InMemoryLocalNotifications>();
}

GameNotifications::GameNotifications() : platform_(platform()) { init(); }

// The subscriptions made here outlive this object, which is why they capture the shared flag and
// not `this`. An exception skips the remaining steps of the block but does not escape the
// constructor; the console commands are registered either way.
void GameNotifications::init() {
    try {
        using Channel = ILocalNotifications::Channel;
        using Importance = ILocalNotifications::Importance;
        for (const Channel& channel : {
                 Channel{std::string(channelIdChests), "Battle tokens storage filled up",
                         "Shows notifications when your battle tokens storage is filled up", Importance::Default},
                 Channel{std::string(channelIdDailyQuestRefresh), "Daily Missions",
                         "Shows notifications when you get new daily missions", Importance::Default},
                 Channel{std::string(channelIdFreeOffer), "Free offer",
                         "Shows notifications when you get new free daily offer", Importance::Default},
             })
            platform_->registerChannel(channel);
        // Android has notification channels only from API level 26. The platform is tested first,
        // so the Java bridge is not asked for a version elsewhere.
        if (Application::platform() == RuntimePlatform::Android && android::Build::Version::SDK_INT() >= 26)
            createPartyInvitationsChannel();
        (void)ASync::onAppPause().subscribe(NeverDisposeDisposableTracker::instance(),
                                            [paused = paused_](bool isPaused) { *paused = isPaused; });
        // Notifications are for a game in the background only.
        // Weak: the platform keeps this handler.
        platform_->onNotificationReceived(
            [paused = paused_, weak = std::weak_ptr<ILocalNotifications>(platform_)](std::int32_t id) {
                const auto platform = weak.lock();
                if (platform && !*paused) platform->cancel(id);
            });
    } catch (...) {
        Log::d().error("Error initializing android notifications", std::current_exception());
    }
    (void)DConsole::instance().registrarOnShow(
        NeverDisposeDisposableTracker::instance(), "Notifications", [](DConsole&, DConsoleRegistrar& registrar) {
            // Both commands use id 66, so the second cancels what the first scheduled. To see the
            // notification, pause the game within the ten seconds; otherwise the handler above
            // cancels it on arrival.
            registrar.register_("Show notification after 10s", [] {
                GameNotifications::instance().showNotification(
                    66, "Test notification", DateTime::now() + TimeSpan::fromSeconds(10), channelIdChests);
            });
            registrar.register_("Cancel test notification",
                                [] { GameNotifications::instance().cancelNotification(66); });
        });
}

// Everything is set before the channel is created, because Android ignores later changes to a
// channel's sound, vibration and importance. An edit here does not reach phones that already have
// this channel id.
void GameNotifications::createPartyInvitationsChannel() {
    const android::NotificationChannel channel(channelIdPartyInvitations, "Party Invitations",
                                               android::NotificationChannel::Importance::High);
    channel.setLockscreenVisibility(android::NotificationChannel::LockScreenVisibility::Public);
    const auto sound = android::net::Uri::parse(
        format("android.resource://{0}/raw/invited_to_party", android::AndroidActivity::packageName()));
    channel.setSound(sound, android::NotificationChannel::createAudioAttributes());
    channel.enableVibration(true);
    // Milliseconds, alternating off and on: no wait, 400 of vibration, 200 of pause, 400 of
    // vibration, one second in all.
    channel.setVibrationPattern({0, 400, 200, 400});
    android::AndroidActivity::appContext().notificationManager().createNotificationChannel(channel);
}

// `channelId` should name a channel registered in `init`, as Android 8 and later show nothing for
// an unknown one.
void GameNotifications::showNotification(std::int32_t id, const std::string& text, const DateTime& dateTime,
                                         std::string_view channelId) const {
    platform_->send({.title = "Stravelle",
                     .text = text,
                     .fireTime = dateTime,
                     .shouldAutoCancel = true,
                     .smallIcon = "icon_0",
                     .largeIcon = "large_icon_0"},
                    std::string(channelId), id);
}

void GameNotifications::cancelNotification(std::int32_t id) const { platform_->cancel(id); }

} // namespace online
