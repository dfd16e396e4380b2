#include <thread>

#include "platform/phone/stand_in_runtime.h"
#include "reactive/values/rx_ref.h"
#include "toolkit/android/java/collections.h"
#include "toolkit/android/services/ads.h"
#include "toolkit/android/services/advertising_id.h"
#include "toolkit/android/services/analytics.h"
#include "toolkit/android/services/browser.h"
#include "toolkit/android/services/local_notifications.h"
#include "toolkit/android/services/platform_package_manager.h"
#include "toolkit/android/services/video_player.h"
#include "toolkit/android/services/vrk_bridge.h"
#include "toolkit/android/system/accounts.h"
#include "toolkit/android/system/alert_dialog.h"
#include "toolkit/android/system/android_log.h"
#include "toolkit/android/system/bundle.h"
#include "toolkit/android/system/permissions.h"
#include "toolkit/prefs/pref_val_storage.h"
#include "toolkit/support/toolkit_test.h"

namespace vrk::android {
namespace {

using phone::StandInRuntime;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::IsSupersetOf;

class Android : public ToolkitTest {
protected:
    // The runtime is one instance shared by the tests, so it is reset before recording starts, and
    // again afterwards so that no redefined member outlives its test.
    Android() {
        java.reset();
        java.startRecording();
    }
    ~Android() override { java.reset(); }

    /// Lets the Java threads finish, then the main thread hear of it.
    void settle() {
        // Joining comes first: a result that a Java thread hands over after the step would have to
        // wait for another one.
        java.joinThreads();
        step();
    }

    // Makes the Java member throw a `SecurityException`, which C++ callers meet as a
    // `JavaException`. Defined on `android.content.Context`, it also catches calls made through
    // `Activity`, which inherits the member.
    void throwFrom(const std::string& className, const std::string& member) {
        java.define(className, member,
                    [](const auto&) -> JValue { fail<JavaException>("java.lang.SecurityException: no"); });
    }

    StandInRuntime& java = StandInRuntime::instance();
    const Activity& activity = AndroidActivity::current();
};

// The record spells out Java types, a long as `40L` and a short as `(short)3`, so an argument
// passed in the wrong width fails here even when its number is right.
TEST_F(Android, WrappersMakeTheirCallsWithTheRightWidths) {
    activity.vibrator().vibrate(40);
    activity.vibrator().vibrate({0, 25}, -1);
    const NotificationChannel channel("chests", "Chests", NotificationChannel::Importance::High);
    channel.setLockscreenVisibility(NotificationChannel::LockScreenVisibility::Secret);
    channel.setSound(net::Uri::parse("sound://ding"), NotificationChannel::createAudioAttributes());
    const Bundle bundle;
    bundle.putShort("s", 3);
    bundle.putBooleanArray("b", {true, false});
    EXPECT_EQ(bundle.size(), 2);
    // An event without parameters must pass null for its bundle, while the next one builds a
    // bundle with `putLong`.
    FirebaseAnalytics::instance().logEvent(FirebaseEvent::a("bare").rightOrThrow());
    FirebaseAnalytics::instance().logEvent(
        FirebaseEvent::a("won", {{"kills", FirebaseEvent::param(std::int64_t{7})}}).rightOrThrow());
    // WARN must arrive as Android's priority 5. The stack line after it has to become a class
    // name: the five characters of `a::b (int)` that are not letters each turn into `$`, which
    // gives `a$$b$$int$`.
    util::Log::println(util::Log::fromLoggerLevel(Log::Level::WARN), "tag", "text");
    (void)StackTraceElementExts::asAndroid({"a::b (int)"});
    VRKBridge::sharePNG("shot.png", "Title", "Look");

    // Order does not matter and further calls are allowed, since the wrappers also make calls that
    // are not listed.
    EXPECT_THAT(java.takeRecord(), IsSupersetOf({
                                       "android.os.Vibrator.vibrate(40L)",
                                       "android.os.Vibrator.vibrate([0L, 25L], -1)",
                                       R"(android.app.NotificationChannel.<init>("chests", "Chests", 4))",
                                       "android.app.NotificationChannel.setLockscreenVisibility(-1)",
                                       "android.media.AudioAttributes$Builder.setUsage(5)",
                                       R"(android.os.Bundle.putShort("s", (short)3))",
                                       R"(android.os.Bundle.putBooleanArray("b", [true, false]))",
                                       R"(com.google.firebase.analytics.FirebaseAnalytics.logEvent("bare", null))",
                                       R"(android.os.Bundle.putLong("kills", 7L))",
                                       R"(android.util.Log.println(5, "tag", "text"))",
                                       R"(java.lang.StackTraceElement.<init>("a$$b$$int$", "_", null, -1))",
                                       R"(com.quillmoor.vrklib.Bridge.sharePNG("shot.png", "Title", "Look"))",
                                   }));
}

TEST_F(Android, ValuesComeBackFromJava) {
    java.device.launchData = some("stravelle://replay");
    java.device.accounts = {{"ada", "com.google"}, {"bob", "other"}};
    EXPECT_EQ(toText(activity.getIntent().getData()), "Some(stravelle://replay)");
    // Two accounts are set, but only the one of type `com.google` counts.
    EXPECT_EQ(AccountManager::getGoogleAccounts().size(), 1);
    EXPECT_EQ(AndroidActivity::versionName(), java.device.versionName);
    EXPECT_EQ(AndroidActivity::rateURL(), "market://details?id=" + java.device.packageName);
    EXPECT_EQ(Settings::Secure::getAndroidId(), java.device.deviceId);
    EXPECT_EQ(Environment::getExternalStoragePublicDirectoryDownloads().getPath(), "/sdcard/Download");
    EXPECT_EQ(AdvertisingIdClient().getAdvertisingIdInfoForCurrentActivity().unsafeGet().id, java.device.advertisingId);
    EXPECT_THAT(Throwable("boom").stacktraceString(), HasSubstr("boom"));
    // The first letter is outside ASCII, so a conversion that treats bytes as characters on the
    // way to Java or back would show.
    EXPECT_EQ(AndroidExts::asString(lang::String("žalia")), some("žalia"));

    // The edit is kept open on purpose: the referrer must read as None until `commit` stores it.
    const auto editor = InstallReferrerReceiver::preferences(activity).edit().putString(java.device.referrerKey, "ad");
    EXPECT_EQ(AndroidActivity::installReferrer(), None);
    editor.commit();
    EXPECT_EQ(AndroidActivity::installReferrer(), some("ad"));

    const auto filled = GCFreeHashMap::a(Dictionary<std::string, int>{{"k", 1}}, [](int n) { return Integer(n); });
    // Java's `put` returns the value it replaces, hence 1 and not the 2 just stored.
    EXPECT_EQ(Binding(filled.map.put(lang::String("k"), Integer(2)).get()), Integer(1));
    const JavaObject integers = Droid::ToArrayJava({Integer(1), Integer(2)}, "java/lang/Integer");
    const auto& array = StandInRuntime::instanceOf(integers);
    ASSERT_EQ(array.items.size(), 2u);
    EXPECT_EQ(Binding(array.items[0].as<JavaObject>()), Integer(1));
    EXPECT_EQ(Binding(array.items[1].as<JavaObject>()), Integer(2));
    EXPECT_THROW(Droid::jc("no.Such"), JavaException);
}

TEST_F(Android, PackagesAreListedAndOpenedOrSayWhyNot) {
    // Given out of order, to show that the names come back sorted. The `false` marks a package
    // that is listed but cannot be opened.
    java.device.packages = {{"b.app"}, {"a.service", {}, false}};
    // 17 is 16 + 1: the base level is 1, dangerous, and 16 is a flag on top. A plain comparison of
    // the whole number with 1 would miss it.
    java.device.knownPermissions = {{"camera", 17}};
    const AndroidPlatformPackageManager apps;
    EXPECT_THAT(std::vector(apps.packageNames().begin(), apps.packageNames().end()), ElementsAre("a.service", "b.app"));
    // `openApp` returns the error, so None means that the app was launched.
    EXPECT_EQ(apps.openApp("b.app"), None);
    EXPECT_TRUE(apps.hasAppInstalled("b.app"));
    EXPECT_FALSE(apps.hasAppInstalled("c.app"));
    EXPECT_EQ(apps.openApp("a.service").get().s, "Unknown bundle identifier 'a.service'");
    throwFrom("android.content.Context", "startActivity");
    EXPECT_THAT(apps.openApp("b.app").get().s, testing::StartsWith("Error while launching app 'b.app': "));

    const PackageManager& manager = AndroidActivity::packageManager();
    EXPECT_TRUE(
        manager.getPermissionInfo("camera").get().isProtectionLevel(PermissionInfo::ProtectionLevel::Dangerous));
    // A permission that nobody knows is an ordinary answer, None; a different exception, as below,
    // goes through to the caller.
    EXPECT_TRUE(manager.getPermissionInfo("unknown").isNone());
    throwFrom("android.content.pm.PackageManager", "getPermissionInfo");
    EXPECT_THROW((void)manager.getPermissionInfo("camera"), JavaException);
    EXPECT_EQ(AndroidActivity::versionCode(), 0);
    // Exactly one error line may be left by the whole test, so the failures that `openApp`
    // returned as values must not have been logged as errors too.
    EXPECT_THAT(takeErrors(), ElementsAre(HasSubstr("NameNotFoundException")));
}

TEST_F(Android, PermissionsAreCheckedAskedForAndRememberedAsAsked) {
    java.device.grantedPermissions = {"android.permission.VIBRATE"};
    EXPECT_TRUE(ContextCompat::checkSelfPermission("android.permission.VIBRATE"));
    EXPECT_FALSE(ContextCompat::checkSelfPermission("android.permission.CAMERA"));

    const std::string camera = "android.permission.CAMERA";
    // The system says no both before the first request and after a final refusal. The second call
    // tells these apart by remembering what was asked: never asked gives true.
    EXPECT_FALSE(ActivityCompat::shouldShowRequestPermissionRationale(camera));
    EXPECT_TRUE(ActivityCompat::shouldShowRequestPermissionRationaleIncludingFirstTime(camera)) << "never asked";
    ActivityCompat::requestPermissions({camera, "android.permission.RECORD_AUDIO"}, activity, 7);
    // Now asked, and the system still says no, so the answer turns false. Once the system is
    // redefined to say yes, it is true again although the permission was asked for before.
    EXPECT_FALSE(ActivityCompat::shouldShowRequestPermissionRationaleIncludingFirstTime(camera));
    java.define("android.support.v4.app.ActivityCompat", "shouldShowRequestPermissionRationale",
                [](const auto&) -> JValue { return true; });
    EXPECT_TRUE(ActivityCompat::shouldShowRequestPermissionRationaleIncludingFirstTime(camera));

    // Reads the stored set under its key, as a later run would; each permission of a request has
    // to be in it, not just the first.
    const auto asked = PrefValStorage::player().hashSet("VRKLib_Android_ActivityCompat_PermissionsRequestedBefore",
                                                        SerializedRW::str());
    EXPECT_TRUE(asked.value().contains("android.permission.RECORD_AUDIO"));
    // The first argument is a Java object whose text is not fixed, so the patterns match the
    // call's name and its remaining arguments separately.
    EXPECT_THAT(
        java.takeRecord(),
        IsSupersetOf(
            {testing::AllOf(HasSubstr("ContextCompat.checkSelfPermission("),
                            HasSubstr(R"(, "android.permission.VIBRATE"))")),
             testing::AllOf(HasSubstr("ActivityCompat.requestPermissions("),
                            HasSubstr(R"(["android.permission.CAMERA", "android.permission.RECORD_AUDIO"], 7))"))}));
}

TEST_F(Android, AnAddressGoesAsOneValueThroughThePhoneToTheDesktopsOpener) {
    std::vector<std::string> opened;
    kestrum::Application::setLinkOpener([&](const std::string& url) { opened.push_back(url); });
    java.device.browser = [](const std::string& address) { kestrum::Application::openURL(address); };
    // A space, quotes, `&` and `$(d)` would be split or expanded by a shell; the address must come
    // out of the opener unchanged.
    const std::string address = "https://x.test/a b?c=$(d)&e='f'";
    EXPECT_TRUE(Browser::open(address));
    // Neither a file nor something that an opener could read as an option counts as a link; both
    // are refused with a warning.
    EXPECT_FALSE(Browser::open("file:///etc/passwd"));
    EXPECT_FALSE(Browser::open("--help"));
    EXPECT_THAT(java.takeRecord(), testing::Contains(testing::StartsWith("android.app.Activity.startActivity(")));
    throwFrom("android.content.Context", "startActivity");
    EXPECT_FALSE(Browser::open(address));

    // `startActivity` still throws, so success here shows that off Android the address goes to the
    // opener without passing through Java.
    kestrum::Application::flags().platform = RuntimePlatform::LinuxPlayer;
    EXPECT_TRUE(Browser::open("mailto:a@x.test"));
    kestrum::Application::flags().platform = RuntimePlatform::Android;
    // The first address appears once: its second opening threw before it reached the opener.
    EXPECT_THAT(opened, ElementsAre(address, "mailto:a@x.test"));
    EXPECT_THAT(takeWarnings(),
                ElementsAre(HasSubstr("not a link"), HasSubstr("not a link"), HasSubstr("SecurityException")));
}

TEST_F(Android, ANotificationSentAgainUnderItsIdReplacesTheOldOneAndACancelWithdrawsIt) {
    using Sent = phone::Device::Notification;
    const auto sent = [&] {
        std::vector<std::string> lines;
        for (const Sent& n : java.device.notifications) {
            lines.push_back(
                format("{0} {1} {2} {3} {4} {5}", n.id, n.channelId, n.title, n.text, n.fireAtMillis, n.autoCancel));
        }
        return lines;
    };
    // Past 32 bits, so the time has to travel as a Java long.
    LocalNotifications::schedule(1, "chest_Refresh", {"Game", "Tokens", 5'000'000'000'000, true, "icon", "big"});
    LocalNotifications::schedule(4, "freeOffer", {"Game", "Free", 7'000, false});
    // Reuses id 1, so the old entry goes and the new one lands behind id 4. It leaves out the
    // auto-cancel flag, which then reads True.
    LocalNotifications::schedule(1, "chest_Refresh", {"Game", "Tokens again", 6'000'000'000'000});
    EXPECT_THAT(sent(), ElementsAre("4 freeOffer Game Free 7000 False",
                                    "1 chest_Refresh Game Tokens again 6000000000000 True"));
    LocalNotifications::cancel(4);
    // Nothing has id 9; cancelling it must change nothing.
    LocalNotifications::cancel(9);
    EXPECT_THAT(sent(), ElementsAre("1 chest_Refresh Game Tokens again 6000000000000 True"));
    EXPECT_THAT(java.takeRecord(), testing::Contains(testing::HasSubstr("LocalNotifications.schedule(")));
}

TEST_F(Android, TheCountryFallsBackOnTheNetworkExceptForCdma) {
    java.device.networkCountry = some("LT");
    // With the SIM's country failing, the network's `LT` is used, in lower case.
    throwFrom("android.telephony.TelephonyManager", "getSimCountryIso");
    EXPECT_EQ(activity.telephonyManager().phoneCountryIso(), some("lt"));
    // On CDMA the network's country is not reliable, so no country is better than that one.
    java.device.phoneType = static_cast<int>(PhoneType::CDMA);
    EXPECT_EQ(activity.telephonyManager().phoneCountryIso(), None);
}

TEST_F(Android, WorkRunsOnJavaThreadsAndItsResultsReachTheMainThread) {
    // Makes a callback for any number of values that checks its thread and notes its label
    // followed by their text. It holds `this` and `what` by value, because it runs after this call
    // has returned.
    const auto onMain = [this](const char* what) {
        return [this, what](const auto&... value) {
            EXPECT_TRUE(OnMainThread::isMainThread()) << what;
            note((what + ... + toText(value)));
        };
    };
    // Android's UI thread is not the main thread of this program, so the check that runs there
    // says false.
    EXPECT_FALSE(AndroidActivity::runOnUIBlocking(OnMainThread::isMainThread));
    // An exception thrown on the UI thread must come back to the waiting caller with its own type.
    EXPECT_THROW(AndroidActivity::runOnUIBlocking([] { fail<OverflowException>("ui"); }), OverflowException);

    java.device.locationCountry = some("SE");
    AndroidView::hideNavigationBar(true).onComplete(onMain("bar "));
    VRKBridge::countryCodeFromLastKnownLocation().onComplete(onMain("country "));
    VideoPlayer::create(onMain("video starts"), onMain("video ends"))->playFromStreamingAssets("a.mp4", Url("u"));
    const AlertDialog::OnClickListener button(onMain("clicked"));
    // The click comes from a Java thread, with -1 for the positive button. The thread holds its
    // own copy of the listener, and the test never cancels the dialog itself, so the `cancel()`
    // expected below must follow from the click.
    JThread([button] { button.java().call("onClick", AlertDialog::Builder().create(), -1); }).start();
    settle();

    // The events come from several threads, so each is looked for anywhere in the text, not in a
    // fixed order.
    const std::string all = heard();
    for (const char* event : {"bar True", "country Right(Some(se))", "video starts", "video ends", "clicked"}) {
        EXPECT_THAT(all, HasSubstr(event));
    }
    const auto record = java.takeRecord();
    EXPECT_THAT(record,
                IsSupersetOf({"android.view.View.setSystemUiVisibility(4358)", "android.app.AlertDialog.cancel()"}));
    // The pattern stops before the last argument, an object whose text is not fixed.
    EXPECT_THAT(record,
                testing::Contains(testing::StartsWith(
                    R"(com.quillmoor.vrklib.video_player.VideoPlayerBridge.playFromStreamingAssets("a.mp4", "u", )")));

    // A Java exception on the worker thread must complete the future with a Left that names the
    // call; otherwise the caller would wait for ever.
    throwFrom("com.quillmoor.vrklib.Bridge", "countryCodeFromLastKnownLocation");
    VRKBridge::countryCodeFromLastKnownLocation().onComplete(onMain("failed "));
    settle();
    EXPECT_THAT(heard(), HasSubstr("failed Left(Error in VRKBridge.countryCodeFromLastKnownLocation: "));
}

TEST_F(Android, TheSustainedPerformanceModeIsTheWindowsAndIsLeftAloneOffAndroid) {
    AndroidDevice::setSustainedPerformanceMode(true);
    settle();
    EXPECT_TRUE(java.device.sustainedPerformanceMode);
    EXPECT_THAT(java.takeRecord(), testing::Contains("android.view.Window.setSustainedPerformanceMode(true)"));

    // From here on the same call must do nothing: the mode stays true although false is asked for,
    // and the record, emptied by the check above, stays empty.
    kestrum::Application::flags().platform = RuntimePlatform::LinuxPlayer;
    AndroidDevice::setSustainedPerformanceMode(false);
    settle();
    EXPECT_TRUE(java.device.sustainedPerformanceMode);
    EXPECT_THAT(java.takeRecord(), IsEmpty());
}

TEST_F(Android, BannersFollowTheApplicationAndTheFirstWithAnAdIsShown) {
    // A banner whose ad the test can switch on through `loaded`, in place of one filled by an ad
    // network.
    struct Banner : StandardBanner, IStandardBannerKnowsState {
        using StandardBanner::StandardBanner;
        RxVal<bool> hasAd() const override { return loaded; }
        RxRef<bool> loaded;
    };
    const auto make = [&](const std::string& name) {
        // The Java classes `First` and `Second` are made up here, so the methods that the banner
        // calls have to be defined on them; they do nothing and are only recorded.
        for (const char* method : {"setVisibility", "onPause", "destroy"})
            java.define(name, method, [](const auto&) { return JValue(); });
        return std::make_shared<Banner>(StandInRuntime::make(name));
    };
    const auto first = make("First"), second = make("Second");
    StandardBannerAggregator banners({first, second});
    // No banner has an ad yet, so there is nothing to play.
    EXPECT_FALSE(banners.play());
    second->loaded.setValue(true);
    EXPECT_TRUE(banners.hasAd().value());

    // Drops the calls made so far, so that the exact list below starts from here.
    java.takeRecord();
    banners.setVisibility(true);
    banners.setVisibility(false);
    first->destroy();
    kestrum::Application::setPaused(true);
    // `First` stands earlier in the list but has no ad, so it gets no visibility call. After its
    // `destroy` it hears nothing of the pause, while `Second` does even though it is hidden.
    EXPECT_THAT(java.takeRecord(), ElementsAre("Second.setVisibility(true)", "Second.setVisibility(false)",
                                               "First.destroy()", "Second.onPause()"));
}

TEST(FirebaseEvent, ListsEveryBrokenRule) {
    // One character over the limit of 36 for a value.
    const std::string tooLong(37, 'x');
    // Checking goes on after a broken rule, so one event reports them all, in order: `1 a` alone
    // accounts for three, by its first character, its space and its value. The empty name gives
    // only the length error.
    EXPECT_THAT(
        FirebaseEvent::a("error", {{"1 a", FirebaseEvent::param(tooLong, FirebaseEvent::Trim::None)}, {"", 1.0}})
            .leftOrThrow(),
        ElementsAre("Event name is reserved: 'error'", "Parameter name must start with alphabetic char: '1 a'",
                    "Parameter name must only contain alphanumeric chars or underscores: '1 a'",
                    "Parameter '1 a' value is too long (37 > 36): " + tooLong,
                    "Parameter name length must be from 1 to 24 chars, but it was 0 chars long: ''"));
    // 1 + 35 + 1 makes 37 characters, again one too many. Trimming keeps the right side, so the
    // cut falls at the front and the final `z` survives.
    EXPECT_EQ(
        FirebaseEvent::param('a' + tooLong.substr(2) + 'z', FirebaseEvent::Trim::KeepRightSide).unsafeGetA().back(),
        'z');
    EXPECT_TRUE(FirebaseUserId::create(some(tooLong)).isLeft());
    EXPECT_THAT(FirebaseEvent::a("firebase_x").leftOrThrow(),
                ElementsAre("Event name can't start with 'firebase_': 'firebase_x'"));
    FirebaseEvent::Params most;
    // Fills the event up to the limit, which must still pass; the one added afterwards is the 26th
    // and breaks it.
    for (int i = 0; i < FirebaseEvent::MAX_PARAM_COUNT; ++i) most.add("p" + toText(i), 1.0);
    EXPECT_TRUE(FirebaseEvent::a("most", most).isRight());
    most.add("over", 1.0);
    EXPECT_THAT(FirebaseEvent::a("most", most).leftOrThrow(),
                ElementsAre(testing::StartsWith("Event 'most' has more than 25 parameters: p0, p1, ")));
}

} // namespace
} // namespace vrk::android
