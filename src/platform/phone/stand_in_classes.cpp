#include <algorithm>
#include <chrono>

#include "platform/phone/stand_in_runtime.h"

namespace phone {
namespace {

using Call = StandInRuntime::Call;
using Member = StandInRuntime::Member;
using std::string;

constexpr auto make = [](string className, std::map<string, JValue, std::less<>> fields = {}, JArgs items = {}) {
    return StandInRuntime::make(std::move(className), std::move(fields), std::move(items));
};

Device& device() { return StandInRuntime::instance().device; }

/// Defines the members of one class.
class Class {
public:
    Class(StandInRuntime& runtime, string name) : runtime_(runtime), name_(std::move(name)) {}

    const Class& extends(const string& base) const {
        runtime_.defineBase(name_, base);
        return *this;
    }

    /// `body` takes the call, and may return nothing.
    template <class Body>
    const Class& on(const string& member, Body body) const {
        runtime_.define(name_, member, [body](const Call& call) -> JValue {
            if constexpr (std::is_void_v<decltype(body(call))>) {
                body(call);
                return {};
            } else {
                return body(call);
            }
        });
        return *this;
    }

    const Class& gives(const string& member, const JValue& value) const {
        return on(member, [value](const Call&) { return value; });
    }
    template <class T>
    const Class& reports(const string& member, T Device::*setting) const {
        return on(member, [setting](const Call&) { return device().*setting; });
    }
    const Class& getter(const string& member, const string& field) const {
        return on(member, [field](const Call& call) { return call.state().fields[field]; });
    }
    const Class& accepts(std::initializer_list<const char*> members) const {
        for (const char* member : members) gives(member, {});
        return *this;
    }
    const Class& chains(std::initializer_list<const char*> members) const {
        for (const char* member : members) on(member, [](const Call& call) { return call.self; });
        return *this;
    }
    /// A constructor that keeps its arguments in these fields.
    const Class& constructedWith(std::vector<string> fields) const {
        return on("<init>", [fields](const Call& call) {
            for (int i = 0; i < std::ssize(fields); ++i) call.state().fields[fields[i]] = call.arg(i);
        });
    }

private:
    StandInRuntime& runtime_;
    string name_;
};

bool has(const std::vector<string>& list, const string& name) { return std::ranges::find(list, name) != list.end(); }

void putField(const Call& call) { call.state().fields[call.arg<string>(0)] = call.arg(1); }

JValue boxed(const Call& call) { return make(call.state().className, {{"value", call.arg(0)}}); }

std::function<void()> runnable(const JValue& proxy) {
    return [target = proxy.as<JavaObject>().duplicate()] { target.call("run"); };
}

/// A box or text stands for its value, any other object for itself.
string identity(const JValue& value) {
    const auto* object = std::get_if<JavaObject>(&value.variant());
    if (!object) return value.ToString();
    const auto& instance = StandInRuntime::instanceOf(*object);
    const auto held = instance.fields.find("value");
    return held != instance.fields.end() ? held->second.ToString()
                                         : format("{0}@{1:x}", instance.className, hashOf(&instance));
}

JValue putInMap(StandInRuntime::Instance& map, const JValue& key, const JValue& value) {
    return std::exchange(map.fields[identity(key)], value);
}

void defineLanguage(StandInRuntime& r) {
    Class(r, "java.lang.Object")
        .extends("")
        .on("toString", [](const Call& c) { return identity(c.self); })
        .on("hashCode", [](const Call& c) { return hashOf(identity(c.self)); })
        .on("equals", [](const Call& c) { return identity(c.self) == identity(c.arg(0)); });
    Class(r, "java.lang.String")
        .on("<init>",
            [](const Call& c) {
                const auto bytes = c.arg<std::vector<std::int8_t>>(0);
                c.state().fields["value"] = string(bytes.begin(), bytes.end());
            })
        .on("getBytes",
            [](const Call& c) {
                const auto text = c.state().fields["value"].as<string>();
                return std::vector<std::int8_t>(text.begin(), text.end());
            })
        .getter("toString", "value");
    Class(r, "java.lang.Boolean").on("valueOf", boxed);
    Class(r, "java.lang.Integer").on("valueOf", boxed);
    Class(r, "java.nio.charset.Charset").on("forName", boxed);
    Class(r, "java.lang.System").on("getProperty", [](const Call& c) {
        return c.arg<string>(0) == "os.name" ? some("Linux") : None;
    });
    Class(r, "java.lang.Thread")
        .constructedWith({"target"})
        .on("start", [&r](const Call& c) { r.startThread(runnable(c.state().fields["target"])); })
        .on("sleep",
            [](const Call& c) { std::this_thread::sleep_for(std::chrono::milliseconds(c.arg<std::int64_t>(0))); })
        .accepts({"stop"});
    Class(r, "java.lang.reflect.Array")
        .on("newInstance", [](const Call& c) { return make("java.lang.reflect.Array", {}, JArgs(c.arg<int>(1))); })
        .on("set", [](const Call& c) {
            JArgs& items = StandInRuntime::instanceOf(c.arg<JavaObject>(0)).items;
            items[checkIndex(c.arg<int>(1), items.size())] = c.arg(2);
        });
    Class(r, "java.io.File").getter("getPath", "path");
}

string stackTraceOf(const JavaObject& throwable) {
    return format("java.lang.Throwable: {0}\n", throwable.call<string>("getMessage"));
}

void defineThrowables(StandInRuntime& r) {
    Class(r, "java.lang.Throwable")
        .constructedWith({"message"})
        .getter("getMessage", "message")
        .gives("getStackTrace", JArgs())
        .on("printStackTrace",
            [](const Call& c) { c.arg<JavaObject>(0).get<JavaObject>("out").call("write", stackTraceOf(c.self)); });
    Class(r, "java.lang.StackTraceElement").constructedWith({"declaringClass", "methodName", "fileName", "lineNumber"});
    Class(r, "java.io.PrintWriter").constructedWith({"out"});
    Class(r, "java.io.StringWriter")
        .on("<init>", [](const Call& c) { c.state().fields["text"] = ""; })
        .on("write", [](const Call& c) { c.state().fields["text"] = c.self.get<string>("text") + c.arg<string>(0); })
        .getter("toString", "text");
    const Class log(r, "android.util.Log");
    for (const char* method : {"v", "d", "i", "w", "e", "wtf", "println"}) log.gives(method, 0);
    log.on("isLoggable", [](const Call& c) { return c.arg<int>(1) >= 4; }).on("getStackTraceString", [](const Call& c) {
        return stackTraceOf(c.arg<JavaObject>(0));
    });
}

void defineCollections(StandInRuntime& r) {
    Class(r, "java.util.ArrayList")
        .accepts({"<init>"})
        .on("add",
            [](const Call& c) {
                JArgs& items = c.state().items;
                items.insert(
                    c.args.size() == 1 ? items.end() : items.begin() + checkIndex(c.arg<int>(0), items.size() + 1),
                    c.args.back());
                return true;
            })
        .on("iterator", [](const Call& c) {
            return make("java.util.Iterator", {}, JArgs(c.state().items.rbegin(), c.state().items.rend()));
        });
    Class(r, "java.util.Iterator")
        .on("hasNext", [](const Call& c) { return !c.state().items.empty(); })
        .on("next", [](const Call& c) {
            JArgs& left = c.state().items;
            if (left.empty()) fail<JavaException>("java.util.NoSuchElementException: the iterator is at its end");
            const JValue next = left.back();
            left.pop_back();
            return next;
        });
    Class(r, "java.util.HashMap").accepts({"<init>"}).on("put", [](const Call& c) {
        return putInMap(c.state(), c.arg(0), c.arg(1));
    });
    Class(r, "com.quillmoor.vrklib.util.GCFreeHashMap").on("<init>", [](const Call& c) {
        const JavaObject map = make("java.util.HashMap");
        const auto keys = c.arg<JArgs>(0), values = c.arg<JArgs>(1);
        for (std::size_t i = 0; i < keys.size(); ++i) putInMap(StandInRuntime::instanceOf(map), keys[i], values.at(i));
        c.state().fields["map"] = map;
    });

    const Class bundle(r, "android.os.Bundle");
    for (const string kind : {"Boolean", "Byte", "Char", "Double", "Float", "Int", "Long", "Short", "String"}) {
        bundle.on("put" + kind, putField).on("put" + kind + "Array", putField);
    }
    bundle.accepts({"<init>"})
        .on("remove", [](const Call& c) { c.state().fields.erase(c.arg<string>(0)); })
        .on("size", [](const Call& c) { return static_cast<int>(c.state().fields.size()); })
        .on("isEmpty", [](const Call& c) { return c.state().fields.empty(); });
}

void defineActivity(StandInRuntime& r) {
    const auto one = [](const char* className) { return [className](const Call&) { return make(className); }; };
    Class(r, string(playerClassName)).on("currentActivity", one("android.app.Activity"));
    Class(r, "android.content.Context")
        .on("getApplicationContext", one("android.app.Application"))
        .on("getPackageManager", one("android.content.pm.PackageManager"))
        .on("getContentResolver", one("android.content.ContentResolver"))
        .reports("getPackageName", &Device::packageName)
        .on("getSystemService",
            [](const Call& c) {
                const auto name = c.arg<string>(0);
                return name == "vibrator"       ? make("android.os.Vibrator")
                       : name == "phone"        ? make("android.telephony.TelephonyManager")
                       : name == "notification" ? make("android.app.NotificationManager")
                                                : JavaObject();
            })
        .on("startActivity", [](const Call& c) {
            auto& intent = StandInRuntime::instanceOf(c.arg<JavaObject>(0));
            const auto* action = std::get_if<string>(&intent.fields["action"].variant());
            const auto* address = std::get_if<string>(&intent.fields["data"].variant());
            if (action && *action == "android.intent.action.VIEW" && address && device().browser) {
                device().browser(*address);
            }
        });
    Class(r, "android.app.Application").extends("android.content.Context");
    Class(r, "android.app.Activity")
        .extends("android.content.Context")
        .on("getApplication", one("android.app.Application"))
        .on("getIntent",
            [](const Call&) {
                return make("android.content.Intent",
                            {{"action", device().launchAction}, {"data", device().launchData}});
            })
        .on("runOnUiThread", [&r](const Call& c) { r.runOnUiThread(runnable(c.arg(0))); })
        .on("getWindow", one("android.view.Window"))
        .on("getWindowManager", one("android.view.WindowManager"));
    Class(r, "android.content.Intent")
        .on("<init>",
            [](const Call& c) {
                c.state().fields["action"] = c.args.empty() ? JValue() : c.arg(0);
                // (action, uri) keeps the address as the data.
                if (c.args.size() > 1) c.state().fields["data"] = c.arg<JavaObject>(1).get<JValue>("value");
            })
        .getter("getAction", "action")
        .getter("getDataString", "data")
        .on("getData", [](const Call& c) {
            const JValue data = c.state().fields["data"];
            return data.isNull() ? JavaObject() : make("android.net.Uri", {{"value", data}});
        });
    Class(r, "android.net.Uri").on("parse", boxed).getter("toString", "value");
    Class(r, "android.view.Window")
        .on("getDecorView", one("android.view.View"))
        .on("setSustainedPerformanceMode", [](const Call& c) {
            device().sustainedPerformanceMode = c.arg<bool>(0);
            logLine(LogSeverity::Info,
                    format("Sustained performance mode {0}", device().sustainedPerformanceMode ? "on" : "off"));
        });
    Class(r, "android.view.View")
        .gives("SYSTEM_UI_FLAG_HIDE_NAVIGATION", 2)
        .gives("SYSTEM_UI_FLAG_FULLSCREEN", 4)
        .gives("SYSTEM_UI_FLAG_LAYOUT_STABLE", 256)
        .gives("SYSTEM_UI_FLAG_IMMERSIVE_STICKY", 4096)
        .accepts({"setSystemUiVisibility"});
    Class(r, "android.view.WindowManager").on("getDefaultDisplay", one("android.view.Display"));
    Class(r, "android.util.DisplayMetrics").accepts({"<init>"});
    Class(r, "android.view.Display").on("getMetrics", [](const Call& c) {
        StandInRuntime::instanceOf(c.arg<JavaObject>(0)).fields = {{"xdpi", device().dpi}, {"ydpi", device().dpi}};
    });
    Class(r, "android.app.AlertDialog$Builder")
        .accepts({"<init>"})
        .chains({"setTitle", "setMessage", "setCancelable", "setPositiveButton"})
        .on("create", one("android.app.AlertDialog"));
    Class(r, "android.app.AlertDialog").accepts({"show", "cancel"});
}

void definePreferences(StandInRuntime& r) {
    const auto files = std::make_shared<std::map<string, JavaObject>>();
    const auto open = [files](const string& name) {
        return files->try_emplace(name, make("android.content.SharedPreferences")).first->second;
    };
    const auto read = [](const Call& c) {
        const JValue stored = c.state().fields[c.arg<string>(0)];
        return stored.isNull() ? c.arg(1) : stored;
    };
    const auto stage = [](const Call& c) {
        c.state().fields[c.arg<string>(0)] = c.args.size() > 1 ? c.arg(1) : JValue();
        return c.self;
    };
    Class(r, "android.content.Context").on("getSharedPreferences", [open](const Call& c) {
        return open(c.arg<string>(0));
    });
    Class(r, "android.content.SharedPreferences")
        .on("getString", read)
        .on("getInt", read)
        .on("getBoolean", read)
        .on("edit",
            [](const Call& c) { return make("android.content.SharedPreferences$Editor", {}, {c.self.duplicate()}); });
    Class(r, "android.content.SharedPreferences$Editor")
        .on("putString", stage)
        .on("putInt", stage)
        .on("putBoolean", stage)
        .on("remove", stage)
        .on("commit", [](const Call& c) {
            auto& file = StandInRuntime::instanceOf(c.state().items.front().as<JavaObject>());
            for (const auto& [key, value] : std::exchange(c.state().fields, {})) file.fields[key] = value;
            return true;
        });
    Class(r, "com.quillmoor.vrklib.referrer.InstallReferrerReceiver")
        .reports("PREF_REFERRER", &Device::referrerKey)
        .on("getPrefs", [open](const Call&) { return open("install-referrer"); });
}

const Device::Package* findPackage(const string& name) {
    const auto found = std::ranges::find(device().packages, name, &Device::Package::name);
    return found == device().packages.end() ? nullptr : &*found;
}

JavaObject packageInfo(const Device::Package& package) {
    const auto& permissions = package.requestedPermissions;
    return make("android.content.pm.PackageInfo",
                {{"packageName", package.name},
                 {"versionCode", device().versionCode},
                 {"versionName", device().versionName},
                 {"requestedPermissions", permissions.empty() ? JValue() : permissions}});
}

[[noreturn]] void failNameNotFound(const string& name) {
    fail<JavaException>("android.content.pm.PackageManager$NameNotFoundException: {0}", name);
}

void definePackages(StandInRuntime& r) {
    Class(r, "android.content.pm.PackageManager")
        .on("hasSystemFeature", [](const Call& c) { return has(device().features, c.arg<string>(0)); })
        .on("getPackageInfo",
            [](const Call& c) {
                const auto* package = findPackage(c.arg<string>(0));
                if (!package) failNameNotFound(c.arg<string>(0));
                return packageInfo(*package);
            })
        .on("getPermissionInfo",
            [](const Call& c) {
                const auto known = device().knownPermissions.find(c.arg<string>(0));
                if (known == device().knownPermissions.end()) failNameNotFound(c.arg<string>(0));
                return make("android.content.pm.PermissionInfo", {{"protectionLevel", known->second}});
            })
        .on("getInstalledPackages",
            [](const Call&) {
                JArgs infos;
                for (const auto& package : device().packages) infos.push_back(packageInfo(package));
                return make("java.util.ArrayList", {}, infos);
            })
        .on("getLaunchIntentForPackage", [](const Call& c) {
            const auto* package = findPackage(c.arg<string>(0));
            return package && package->launchable ? make("android.content.Intent") : JavaObject();
        });
    Class(r, "android.support.v4.content.ContextCompat").on("checkSelfPermission", [](const Call& c) {
        return has(device().grantedPermissions, c.arg<string>(1)) ? 0 : -1;
    });
    Class(r, "android.support.v4.app.ActivityCompat")
        .gives("shouldShowRequestPermissionRationale", false)
        .accepts({"requestPermissions"});
}

JValue accounts(const Call& call) {
    JArgs found;
    for (const auto& [name, type] : device().accounts) {
        if (!call.args.empty() && call.arg<string>(0) != type) continue;
        found.push_back(make("android.accounts.Account", {{"name", name}, {"type", type}}));
    }
    return found;
}

void defineSystemServices(StandInRuntime& r) {
    Class(r, "android.os.Build").reports("MANUFACTURER", &Device::manufacturer).reports("DEVICE", &Device::model);
    Class(r, "android.os.Build$VERSION").reports("SDK_INT", &Device::apiLevel).on("SDK", [](const Call&) {
        return toText(device().apiLevel);
    });
    Class(r, "android.os.Environment")
        .gives("DIRECTORY_DOWNLOADS", "Download")
        .on("getExternalStoragePublicDirectory", [](const Call& c) {
            return make("java.io.File", {{"path", "/sdcard/" + c.arg<string>(0)}});
        });
    Class(r, "android.os.Vibrator").gives("hasVibrator", false).accepts({"vibrate", "cancel"});
    Class(r, "android.provider.Settings$Secure").on("getString", [](const Call& c) {
        return c.arg<string>(1) == "android_id" ? some(device().deviceId) : None;
    });
    Class(r, "android.telephony.TelephonyManager")
        .reports("getPhoneType", &Device::phoneType)
        .reports("getSimCountryIso", &Device::simCountry)
        .reports("getNetworkCountryIso", &Device::networkCountry);
    Class(r, "android.accounts.AccountManager")
        .chains({"get"})
        .on("getAccounts", accounts)
        .on("getAccountsByType", accounts);
    Class(r, "android.app.NotificationChannel")
        .constructedWith({"id", "name", "importance"})
        .accepts({"setDescription", "enableLights", "enableVibration", "setBypassDnd", "setShowBadge",
                  "setVibrationPattern", "setLockscreenVisibility", "setSound"});
    Class(r, "android.app.NotificationManager").accepts({"createNotificationChannel"});
    Class(r, "android.media.AudioAttributes$Builder")
        .accepts({"<init>"})
        .chains({"setUsage", "setContentType"})
        .gives("build", make("android.media.AudioAttributes"));
}

/// The maker's classes, and the outside services, which send nothing anywhere.
void defineLibraries(StandInRuntime& r) {
    Class(r, "com.quillmoor.vrklib.Bridge")
        .reports("isTablet", &Device::isTablet)
        .reports("countryCodeFromLastKnownLocation", &Device::locationCountry)
        .accepts({"sharePNG"});
    Class(r, "com.quillmoor.vrklib.video_player.VideoPlayerBridge")
        .accepts({"<init>"})
        .on("playFromStreamingAssets", [&r](const Call& c) {
            r.runOnUiThread([listener = c.arg<JavaObject>(2).duplicate()] { listener.call("onVideoComplete"); });
        });
    const auto withdraw = [](std::int32_t id) {
        std::erase_if(device().notifications, [&](auto& n) { return n.id == id; });
    };
    Class(r, "com.quillmoor.vrklib.notifications.LocalNotifications")
        .on("schedule",
            [withdraw](const Call& c) {
                const auto id = c.arg<std::int32_t>(1);
                withdraw(id);
                device().notifications.push_back({id, c.arg<string>(2), c.arg<string>(3), c.arg<string>(4),
                                                  c.arg<std::int64_t>(5), c.arg<bool>(6), c.arg<string>(7),
                                                  c.arg<string>(8)});
            })
        .on("cancel", [withdraw](const Call& c) { withdraw(c.arg<std::int32_t>(1)); });
    Class(r, "com.google.firebase.analytics.FirebaseAnalytics")
        .chains({"getInstance"})
        .accepts({"logEvent", "setMinimumSessionDuration", "setSessionTimeoutDuration", "setUserId"});
    Class(r, "com.google.firebase.iid.FirebaseInstanceId")
        .chains({"getInstance"})
        .reports("getToken", &Device::deviceId);
    Class(r, "com.google.android.gms.ads.identifier.AdvertisingIdClient")
        .chains({"getAdvertisingIdInfo"})
        .reports("getId", &Device::advertisingId)
        .gives("isLimitAdTrackingEnabled", true);
}

} // namespace

void StandInRuntime::defineClasses() {
    for (const auto define : {defineLanguage, defineThrowables, defineCollections, defineActivity, definePreferences,
                              definePackages, defineSystemServices, defineLibraries}) {
        define(*this);
    }
}

} // namespace phone
