#include "online/session/push_messaging.h"

#include <gmock/gmock.h>

#include "platform/engine/system/application.h"
#include "toolkit/support/toolkit_test.h"

namespace online {
namespace {

// Stores the callbacks it is given instead of calling them, so a test decides when the dependency
// check answers, on which thread, and when a token arrives.
class HeldCloudMessaging final : public ICloudMessagingService {
public:
    void checkAndFixDependencies(std::function<void(DependencyStatus)> onStatus) override {
        pendingCheck = std::move(onStatus);
    }
    void onTokenReceived(std::function<void(TokenReceivedEvent)> handler) override { tokens = std::move(handler); }
    void onMessageReceived(std::function<void(MessageReceivedEvent)>) override {}
    void recordNonFatal(const FirebaseLog& error) override { reports.push_back(error.Message); }
    void setUserId(const std::string&) override {}

    std::function<void(DependencyStatus)> pendingCheck;
    std::function<void(TokenReceivedEvent)> tokens;
    std::vector<std::string> reports;
};

class PushMessagingTest : public ToolkitTest {
protected:
    PushMessagingTest() { FirebaseInit::resetForTests(); }
    ~PushMessagingTest() override {
        FirebaseInit::resetForTests();
        GameNotifications::resetForTests();
    }
};

TEST_F(PushMessagingTest, ATokenBeforeAnySubscriberReachesTheFirst) {
    const auto service = std::make_shared<HeldCloudMessaging>();
    // Must precede firebase(), which starts the dependency check on the service it finds here.
    FirebaseInit::service() = service;
    const auto& firebase = FirebaseInit::firebase();
    ASSERT_TRUE(service->pendingCheck);
    EXPECT_FALSE(firebase.isCompleted());
    // Answers from another thread, as a real service may. The join makes sure the answer is in
    // before the step that completes the future on the main thread.
    std::thread([check = service->pendingCheck] { check(ICloudMessagingService::DependencyStatus::Available); }).join();
    step();
    ASSERT_TRUE(firebase.isCompleted()) << "completed on the main thread";

    // Nobody has subscribed yet, so the token is held back; the subscription below hears it at
    // once, without a further step.
    service->tokens({"device-token"});
    step();
    std::vector<std::string> heard;
    (void)firebase.value().get()->tokenReceived().subscribe(
        tracker, [&](const TokenReceivedEvent& event) { heard.push_back(event.token); });
    EXPECT_THAT(heard, testing::ElementsAre("device-token"));
    EXPECT_EQ(toText(TokenReceivedEvent{"device-token"}), "TokenReceivedEvent(#####)");

    // Crash reporting takes errors, not warnings.
    Log::d().warn("only a warning");
    Log::d().error("an error");
    EXPECT_THAT(service->reports, testing::ElementsAre("an error"));
    (void)takeErrors();
}

TEST_F(PushMessagingTest, MissingDependenciesLogOneErrorAndNeverComplete) {
    // No service has been assigned since the fixture's reset, and the check then ends as
    // UnavailableMissing. The future stays pending, so the log is where the failure shows.
    const auto& firebase = FirebaseInit::firebase();
    step();
    EXPECT_FALSE(firebase.isCompleted());
    EXPECT_THAT(takeErrors(), testing::ElementsAre("Could not resolve all Firebase dependencies: UnavailableMissing"));
}

TEST_F(PushMessagingTest, ACrashReportHoldsTheBacktraceBelowASeparator) {
    EXPECT_EQ(FirebaseInit::crashReportOf(LogEntry::simple("plain")).Message, "plain");
    // Two frames give "a\nb", placed after the message and the separator line; the entry above has
    // no trace and so gets no separator.
    const auto trace = Backtrace::of({{.method = "a"}, {.method = "b"}});
    EXPECT_EQ(FirebaseInit::crashReportOf(LogEntry::simple("broken", true, trace)).Message, "broken\n --- \na\nb");
}

TEST_F(PushMessagingTest, NotificationsOnlyStayWhileTheGameIsInTheBackground) {
    const auto platform = std::make_shared<InMemoryLocalNotifications>();
    // Set before the constructor below runs, as that registers the channels with this platform.
    GameNotifications::platform() = platform;
    GameNotifications notifications;
    // Stops the test here if the count is off, since the lines below index into the channels.
    ASSERT_EQ(platform->channels.size(), 3u);
    EXPECT_EQ(platform->channels[0].id, "chest_Refresh");
    EXPECT_EQ(platform->channels[2].name, "Free offer");
    notifications.showNotification(7, "Keys are full", DateTime::now(), GameNotifications::channelIdChests);
    ASSERT_EQ(platform->scheduled.size(), 1u);
    EXPECT_EQ(platform->scheduled[0].notification.title, "Stravelle");
    EXPECT_EQ(platform->scheduled[0].notification.smallIcon, "icon_0");
    // Delivery is triggered by id, and the game is not paused at this point, so it counts as being
    // in the foreground.
    platform->deliver(7);
    EXPECT_TRUE(platform->scheduled.empty()) << "shown in the foreground: removed at once";

    // Pausing stands for going to the background. Notification 7 is already gone, so the one left
    // at the end is 8, and resuming does not remove it.
    kestrum::Application::setPaused(true);
    notifications.showNotification(8, "Keys are full", DateTime::now(), GameNotifications::channelIdChests);
    platform->deliver(8);
    kestrum::Application::setPaused(false);
    EXPECT_EQ(platform->scheduled.size(), 1u) << "shown in the background: it stays";
}

} // namespace
} // namespace online
