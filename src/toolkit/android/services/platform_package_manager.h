#pragma once

#include <array>

#include "core/collections/immutable_set.h"
#include "platform/engine/system/application.h"
#include "reactive/log/error_msg.h"
#include "toolkit/base.h"

namespace vrk {

/// The other applications on the device.
class IPlatformPackageManager {
public:
    virtual ~IPlatformPackageManager() = default;

    virtual const ImmutableSortedSet<std::string>& packageNames() const = 0;
    bool hasAppInstalled(const std::string& bundleIdentifier) const {
        return packageNames().contains(bundleIdentifier);
    }
    /// None on success.
    virtual Option<ErrorMsg> openApp(const std::string& bundleIdentifier) const = 0;
};

/// Knows the applications that were installed when it was made.
class AndroidPlatformPackageManager final : public IPlatformPackageManager {
public:
    AndroidPlatformPackageManager();

    const ImmutableSortedSet<std::string>& packageNames() const override { return packageNames_; }
    Option<ErrorMsg> openApp(const std::string& bundleIdentifier) const override;

private:
    ImmutableSortedSet<std::string> packageNames_;
};

class NoOpPlatformPackageManager final : public IPlatformPackageManager {
public:
    const ImmutableSortedSet<std::string>& packageNames() const override { return none_; }
    Option<ErrorMsg> openApp(const std::string&) const override { return None; }

private:
    ImmutableSortedSet<std::string> none_;
};

namespace PlatformPackageManager {
const IPlatformPackageManager& packageManager();
} // namespace PlatformPackageManager

namespace RuntimePlatform2 {
inline constexpr auto all = [] {
    using enum kestrum::RuntimePlatform;
    return std::array{WindowsEditor,  WindowsPlayer, OSXEditor,   OSXPlayer,      LinuxPlayer,
                      Android,        IPhonePlayer,  WebGLPlayer, StorePlayerX86, StorePlayerX64,
                      StorePlayerARM, Vita,          PS4,         XboxOne,        tvOS};
}();
} // namespace RuntimePlatform2

} // namespace vrk
