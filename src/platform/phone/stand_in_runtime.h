#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

#include "platform/phone/java.h"

namespace phone {

/// What the stand-in phone says about itself.
struct Device {
    struct Package {
        std::string name;
        std::vector<std::string> requestedPermissions;
        bool launchable = true;
    };
    struct Account {
        std::string name, type;
    };
    struct Notification {
        std::int32_t id = 0;
        std::string channelId, title, text;
        /// Milliseconds since 1970, UTC.
        std::int64_t fireAtMillis = 0;
        bool autoCancel = true;
        std::string smallIcon, largeIcon;
    };

    std::string packageName = "com.quillmoor.stravelle";
    std::string versionName = "0.1.0";
    std::int32_t versionCode = 1;
    std::int32_t apiLevel = 28;
    std::string manufacturer = "Quillmoor";
    std::string model = "desktop";
    std::string deviceId = "0000000000000000";
    std::string advertisingId = "00000000-0000-0000-0000-000000000000";
    std::string referrerKey = "referrer";
    float dpi = 96;
    bool isTablet = false;
    std::vector<std::string> features = {"android.hardware.touchscreen"};
    std::vector<Package> packages = {{packageName}};
    /// Protection levels by permission name.
    std::map<std::string, std::int32_t> knownPermissions;
    std::vector<std::string> grantedPermissions;
    std::vector<Account> accounts;
    Option<std::string> launchAction = some("android.intent.action.MAIN");
    Option<std::string> launchData;
    Option<std::string> simCountry, networkCountry, locationCountry;
    std::int32_t phoneType = 0;
    /// The local notifications scheduled or shown, in the order they were sent; one sent again under its id moves last.
    std::vector<Notification> notifications;
    /// The window's sustained-performance mode: a clock that the device can keep up without overheating, in place of
    /// its highest. The stand-in remembers and logs it; the desktop's clock is left alone.
    bool sustainedPerformanceMode = false;
    /// Shows the address of each view intent that is started, as the phone's browser would; by default nothing does.
    std::function<void(const std::string& address)> browser;
};

/// A phone runtime inside this process: a table of members that answer from a `Device`, with a real second thread as
/// its UI thread.
class StandInRuntime final : public IJavaRuntime {
public:
    /// An object, or a class with its static fields.
    struct Instance : JavaReference {
        std::string className;
        std::map<std::string, JValue, std::less<>> fields;
        JArgs items;
        ProxyFunction proxy;
    };

    struct Call {
        /// For a static member, the class.
        JavaObject self;
        const JArgs& args;

        Instance& state() const { return instanceOf(self); }
        template <class T = JValue>
        T arg(int index) const {
            return args[checkIndex(index, args.size())].as<T>();
        }
    };
    /// A method, a constructor ("<init>") or the value of a static field. Members run one at a time.
    using Member = std::function<JValue(const Call&)>;

    static StandInRuntime& instance();
    static Instance& instanceOf(const JavaObject& object);
    /// An object that no constructor has seen.
    static JavaObject make(std::string className, std::map<std::string, JValue, std::less<>> fields = {},
                           JArgs items = {});

    /// Set it before other threads use the runtime.
    Device device;

    void define(const std::string& className, const std::string& member, Member implementation);
    void defineBase(const std::string& className, const std::string& baseName);

    void runOnUiThread(std::function<void()> action);
    void startThread(std::function<void()> action);
    /// Lets the UI thread finish its queue and waits for every thread. It also runs at exit.
    void joinThreads();
    /// Joins the threads and restores the device and the members.
    void reset();

    /// From now on keeps a line for every call, such as `android.os.Vibrator.vibrate(40L)`.
    void startRecording();
    std::vector<std::string> takeRecord();

    JavaObject findClass(std::string_view name) override;
    JavaObject construct(std::string_view className, const JArgs& args) override;
    JValue call(const JavaObject& object, std::string_view method, const JArgs& args) override;
    JValue callStatic(const JavaObject& classOrObject, std::string_view method, const JArgs& args) override;
    JValue field(const JavaObject& object, std::string_view name) override;
    JValue staticField(const JavaObject& classOrObject, std::string_view name) override;
    JavaObject makeProxy(std::string_view interfaceName, ProxyFunction invoke) override;

private:
    struct Class {
        std::string baseName = "java.lang.Object";
        std::map<std::string, Member, std::less<>> members;
    };

    StandInRuntime();
    /// In stand_in_classes.cpp.
    void defineClasses();
    JValue invoke(const JavaObject& self, std::string_view member, const JArgs& args);
    void serveUiQueue();

    std::recursive_mutex tableMutex_;
    std::map<std::string, Class, std::less<>> classes_;
    bool recording_ = false;
    std::vector<std::string> record_;

    std::mutex threadsMutex_;
    std::vector<std::thread> threads_;
    std::deque<std::function<void()>> uiQueue_;
    std::condition_variable uiWake_;
    bool uiRunning_ = false;
    bool joining_ = false;
};

} // namespace phone
