#pragma once

#include "core/collections/immutable_list.h"
#include "reactive/log/error_msg.h"
#include "toolkit/android/system/context.h"

namespace vrk::android {

struct PackageInfo : Binding {
    std::string packageName;

    PackageInfo() = default;
    explicit PackageInfo(const JavaObject& info) : Binding(info), packageName(info.get<std::string>("packageName")) {}

    std::vector<std::string> requestedPermissions() const {
        return java().get<std::vector<std::string>>("requestedPermissions");
    }
};

struct PermissionInfo : Binding {
    enum class ProtectionLevel { Normal = 0, Dangerous = 1, Signature = 2, FlagSystem = 16, FlagDevelopment = 32 };

    std::string name;
    std::int32_t level = 0;

    PermissionInfo() = default;
    PermissionInfo(const JavaObject& info, std::string name)
        : Binding(info), name(std::move(name)), level(info.get<std::int32_t>("protectionLevel")) {}

    /// Whether all its bits are set, so always true for `Normal`.
    bool isProtectionLevel(ProtectionLevel wanted) const { return (static_cast<std::int32_t>(wanted) & ~level) == 0; }
};

struct PackageManager : Binding {
    using Binding::Binding;

    enum GetPackageInfoFlags : std::int32_t {
        GET_ACTIVITIES = 1,
        GET_RECEIVERS = 2,
        GET_SERVICES = 4,
        GET_PROVIDERS = 8,
        GET_INSTRUMENTATION = 16,
        GET_INTENT_FILTERS = 32,
        GET_SIGNATURES = 64,
        GET_META_DATA = 128,
        GET_GIDS = 256,
        MATCH_DISABLED_COMPONENTS = 512,
        GET_SHARED_LIBRARY_FILES = 1024,
        GET_URI_PERMISSION_PATTERNS = 2048,
        GET_PERMISSIONS = 4096,
        MATCH_UNINSTALLED_PACKAGES = 8192,
        GET_CONFIGURATIONS = 16384,
        MATCH_DISABLED_UNTIL_USED_COMPONENTS = 32768,
    };

    /// Always true off Android.
    bool hasSystemFeature(std::string_view feature) const;
    Try<PackageInfo> getPackageInfo(std::string_view packageName, std::int32_t flags) const;
    /// None for a permission that the system does not know.
    Option<PermissionInfo> getPermissionInfo(const std::string& permission, bool withMetaData = false) const;
    ImmutableList<PackageInfo> getInstalledPackages(std::int32_t flags) const;
    Option<Intent> getLaunchIntentForPackage(std::string_view packageName) const;
    /// Starts it from `context`, or else from the current activity. None on success.
    Option<ErrorMsg> openApp(std::string_view packageName, const Option<Context>& context = None) const;
};

} // namespace vrk::android
