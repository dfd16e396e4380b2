#pragma once

#include <map>

#include "core/time/date_time.h"
#include "online/base.h"
#include "reactive/futures/future.h"
#include "reactive/log/log_entry.h"
#include "reactive/streams/storing_subjects.h"

// Push messaging with crash reporting, and the local notifications of the phone.

namespace online {

struct TokenReceivedEvent {
    std::string token;
    /// Never shows the token.
    std::string ToString() const { return "TokenReceivedEvent(#####)"; }
};

struct MessageReceivedEvent {
    std::string from, to, error, rawData, messageType;
    bool notificationOpened = false;
    std::map<std::string, std::string> data;
};

/// The carrier of a log entry to crash reporting.
struct FirebaseLog {
    std::string Message, StackTrace;
};

/// The cloud service that a phone build links: it checks its own dependencies, raises token and message events, and
/// takes crash reports.
class ICloudMessagingService {
public:
    enum class DependencyStatus { Available, UnavailableDisabled, UnavailableMissing, UnavailableOther };

    virtual ~ICloudMessagingService() = default;

    /// `onStatus` may run on another thread.
    virtual void checkAndFixDependencies(std::function<void(DependencyStatus)> onStatus) = 0;
    virtual void onTokenReceived(std::function<void(TokenReceivedEvent)> handler) = 0;
    virtual void onMessageReceived(std::function<void(MessageReceivedEvent)> handler) = 0;
    virtual void recordNonFatal(const FirebaseLog& error) = 0;
    virtual void setUserId(const std::string& id) = 0;
};
QEL_ENUM_NAMES(ICloudMessagingService::DependencyStatus, Available, UnavailableDisabled, UnavailableMissing,
               UnavailableOther)

/// A service that is ready at once, raises no events and drops its reports: for tests and for builds without one.
class OfflineCloudMessaging final : public ICloudMessagingService {
public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> onStatus) override {
        onStatus(DependencyStatus::Available);
    }
    void onTokenReceived(std::function<void(TokenReceivedEvent)>) override {}
    void onMessageReceived(std::function<void(MessageReceivedEvent)>) override {}
    void recordNonFatal(const FirebaseLog&) override {}
    void setUserId(const std::string&) override {}
};

/// Push messaging and crash reporting on phone platforms. Tokens and messages that arrive before anybody listens are
/// kept for the first subscriber.
class FirebaseInit {
public:
    /// The service the build links; none in this build unless a port or a test sets it before `firebase`.
    static std::shared_ptr<ICloudMessagingService>& service();
    /// Made at the first call; completes once the service is ready, and never off a phone platform.
    static const Future<std::shared_ptr<FirebaseInit>>& firebase();
    /// For tests: the next `firebase` starts afresh.
    static void resetForTests();

    /// The crash report of an entry: its message, and the backtrace below a separator line when it has one.
    static FirebaseLog crashReportOf(const LogEntry& entry);

    explicit FirebaseInit(std::shared_ptr<ICloudMessagingService> firebaseApp);

    Observable<TokenReceivedEvent> tokenReceived() const { return tokenReceived_; }
    Observable<MessageReceivedEvent> messageReceived() const { return messageReceived_; }
    const std::shared_ptr<ICloudMessagingService>& firebaseApp() const { return firebaseApp_; }

private:
    std::shared_ptr<ICloudMessagingService> firebaseApp_;
    CacheSubject<TokenReceivedEvent> tokenReceived_;
    CacheSubject<MessageReceivedEvent> messageReceived_;
};

/// The phone's local notifications: channels, scheduling and cancelling by id.
class ILocalNotifications {
public:
    enum class Importance { Low, Default, High };
    struct Channel {
        std::string id, name, description;
        Importance importance = Importance::Default;
        bool canShowBadge = true, enableVibration = true;
    };
    struct Notification {
        std::string title, text;
        DateTime fireTime;
        bool shouldAutoCancel = true;
        std::string smallIcon, largeIcon;
    };

    virtual ~ILocalNotifications() = default;

    virtual void registerChannel(const Channel& channel) = 0;
    virtual void send(const Notification& notification, const std::string& channelId, std::int32_t id) = 0;
    virtual void cancel(std::int32_t id) = 0;
    /// `handler` gets the id of each notification as it is delivered.
    virtual void onNotificationReceived(std::function<void(std::int32_t id)> handler) = 0;
};

/// The reminders that the menus schedule, on Android's notification channels.
class GameNotifications {
public:
    static constexpr std::string_view channelIdChests = "chest_Refresh",
                                      channelIdDailyQuestRefresh = "dailyQuestRefresh",
                                      channelIdFreeOffer = "freeOffer", channelIdPartyInvitations = "partyInvitations";

    /// The phone's notifications; by default a stand-in that keeps what is scheduled in memory.
    static std::shared_ptr<ILocalNotifications>& platform();
    static GameNotifications& instance();
    static void resetForTests();

    GameNotifications();

    void showNotification(std::int32_t id, const std::string& text, const DateTime& dateTime,
                          std::string_view channelId) const;
    void cancelNotification(std::int32_t id) const;

private:
    void init();
    /// Made through the Java bridge: the channel needs a sound and a vibration pattern of its own.
    static void createPartyInvitationsChannel();

    std::shared_ptr<ILocalNotifications> platform_;
    std::shared_ptr<bool> paused_ = std::make_shared<bool>(false);
};

/// What the stand-in keeps.
class InMemoryLocalNotifications final : public ILocalNotifications {
public:
    struct Scheduled {
        Notification notification;
        std::string channelId;
        std::int32_t id = 0;
    };

    void registerChannel(const Channel& channel) override { channels.push_back(channel); }
    void send(const Notification& notification, const std::string& channelId, std::int32_t id) override;
    void cancel(std::int32_t id) override;
    void onNotificationReceived(std::function<void(std::int32_t)> handler) override {
        receivedHandlers.push_back(std::move(handler));
    }
    /// Tells the handlers that notification `id` is shown.
    void deliver(std::int32_t id) const;

    std::vector<Channel> channels;
    std::vector<Scheduled> scheduled;
    std::vector<std::function<void(std::int32_t)>> receivedHandlers;
};

} // namespace online
